// A private folder for the targets that must go through a real file.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <string_view>
#include <unistd.h>

// Removed when the run ends.
inline const std::string& fuzzFolder() {
    static const std::string folder = [] {
        // In memory where possible: the saves flush to disk, which would
        // make every input cost a disk round trip.
        const char* base = ::access("/dev/shm", W_OK) == 0 ? "/dev/shm"
                           : std::getenv("TMPDIR")          ? std::getenv("TMPDIR")
                                                            : "/tmp";
        std::string t = base + std::string("/fuzz-XXXXXX");
        if (!::mkdtemp(t.data())) std::abort();
        static std::string removeAtExit;
        removeAtExit = t;
        std::atexit([] { std::filesystem::remove_all(removeAtExit); });
        return t;
    }();
    return folder;
}

inline void putFile(const std::string& path, std::string_view bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) std::abort();
    ::close(fd);
}
