#include "filecoding.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace filecoding {


void writeInt16(std::string& bytes, std::size_t at, std::int16_t value) {
    const auto u = static_cast<std::uint16_t>(value);
    bytes[at] = static_cast<char>(u & 0xFF);
    bytes[at + 1] = static_cast<char>(u >> 8);
}

std::string backupPath(std::string_view path, std::string_view extension) {
    const std::size_t slash = path.rfind('/');
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const bool threeLetterExtension = name.size() >= 4 && name[name.size() - 4] == '.';
    const std::string_view stem = threeLetterExtension ? path.substr(0, path.size() - 4) : path;
    return std::string(stem) + std::string(extension);
}

Status createIfMissing(const std::string& path, unsigned mode) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd >= 0) {
        ::close(fd);
        return {};
    }
    if (errno == EEXIST) return {};
    const int code = errno;
    return Status::failure(code, "Cannot create " + path + ": " + std::strerror(code));
}

}  // namespace filecoding
