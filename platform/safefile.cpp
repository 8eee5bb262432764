#include "safefile.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <ctime>
#include <optional>
#include <string>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A temporary is a hidden name of its own beside its file: ".new-" and ten
// random characters. It never derives from the file's name, so it fits the
// name limit however long that is.
constexpr std::string_view kTempMark = ".new-";
constexpr std::size_t kTempRandom = 10;

Status fail(const std::string& step, int code) { return Status::failure(code, step + ": " + std::strerror(code)); }

std::string folderOf(const std::string& path) {
    auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string nameOf(const std::string& path) {
    auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A path the save can own: one file's name, and the whole of it reaches the
// system (a NUL would cut it there, so two paths that differ could name one
// file, or a file could be its own temporary).
bool isFileName(const std::string& path) {
    const std::string name = nameOf(path);
    return path.find('\0') == std::string::npos && !name.empty() && name != "." && name != "..";
}

std::string tempName(const std::string& path) {
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    unsigned char random[kTempRandom] = {};
    if (::getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random)) {
        static unsigned long counter = 0;
        const unsigned long seed = (static_cast<unsigned long>(::getpid()) * 2654435761u) ^
                                   static_cast<unsigned long>(::time(nullptr)) ^ (++counter * 40503u);
        for (std::size_t i = 0; i < kTempRandom; ++i) random[i] = static_cast<unsigned char>(seed >> (i * 5));
    }
    const std::string folder = folderOf(path);
    std::string name = (folder == "/" ? std::string() : folder) + "/" + std::string(kTempMark);
    for (unsigned char r : random) name += kLetters[r % (sizeof kLetters - 1)];
    return name;
}

// A file-size limit (RLIMIT_FSIZE) would otherwise kill the program in the
// middle of a save; ignored, the write fails with EFBIG like a full disk.
void ignoreFileSizeSignal() {
    struct sigaction current {};
    if (::sigaction(SIGXFSZ, nullptr, &current) == 0 && current.sa_handler == SIG_DFL)
        ::signal(SIGXFSZ, SIG_IGN);
}

bool writeAll(int fd, std::string_view content) {
    const char* p = content.data();
    std::size_t left = content.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

void syncFolder(const std::string& folder) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// Makes a fresh temporary name beside `path` by `make` (name) -> 0, or -1
// with errno; a name already taken is never touched, another is tried. The
// name is the save's own only once `make` has succeeded.
template <class Make>
std::optional<std::string> makeTemporary(const std::string& path, Make make) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = tempName(path);
        if (make(name) == 0) return name;
        if (errno != EEXIST) return std::nullopt;
    }
    return std::nullopt;
}

// The new content in a file that has no name until it is complete (or, where
// the file system has no O_TMPFILE, a temporary name of its own).
struct NewFile {
    int fd = -1;
    std::string name;  // set once this save has made a name for it
    ~NewFile() {
        if (!name.empty()) ::unlink(name.c_str());
        if (fd >= 0) ::close(fd);
    }
};

bool createUnnamed(const std::string& path, NewFile* file) {
    // An unnamed file is named later through /proc/self/fd.
    if (::access("/proc/self/fd", X_OK) == 0) {
        file->fd = ::open(folderOf(path).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
        if (file->fd >= 0) return true;
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != ENOENT && errno != EINVAL) return false;
    }
    // No unnamed files here: a named one, made new (O_EXCL).
    auto name = makeTemporary(path, [&](const std::string& candidate) {
        file->fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        return file->fd < 0 ? -1 : 0;
    });
    if (!name) return false;
    file->name = std::move(*name);
    return true;
}

bool giveName(const std::string& path, NewFile* file) {
    if (!file->name.empty()) return true;
    const std::string self = "/proc/self/fd/" + std::to_string(file->fd);
    auto name = makeTemporary(path, [&](const std::string& candidate) {
        return ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, candidate.c_str(), AT_SYMLINK_FOLLOW);
    });
    if (!name) return false;
    file->name = std::move(*name);
    return true;
}

const char* notAFile(mode_t mode) {
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a named pipe";
    if (S_ISSOCK(mode)) return "a socket";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    return "a special file";
}

}  // namespace

Status replaceFile(const std::string& path, std::string_view content, const std::string& backupPath,
                   unsigned newFileMode, unsigned maxMode) {
    return replaceFileWith(
        path, [content](const ContentWriter& write) { return write(content) ? 0 : EIO; }, backupPath, newFileMode,
        maxMode);
}

Status replaceFileWith(const std::string& path, const std::function<int(const ContentWriter& write)>& produce,
                       const std::string& backupPath, unsigned newFileMode, unsigned maxMode) {
    ignoreFileSizeSignal();
    if (!isFileName(path)) return fail("Cannot save " + std::string(path.c_str()), EINVAL);
    if (!backupPath.empty() && !isFileName(backupPath))
        return fail("Cannot make the backup " + std::string(backupPath.c_str()), EINVAL);
    const std::string folder = folderOf(path);
    const bool withBackup = !backupPath.empty() && backupPath != path;

    NewFile file;
    if (!createUnnamed(path, &file)) {
        const int code = errno;
        return fail("Cannot create a file in " + folder, code);
    }

    // The new file keeps the mode of the one it replaces; never more open
    // than that, even while it is being written.
    struct stat old {};
    const bool hadOld = ::stat(path.c_str(), &old) == 0;
    ::fchmod(file.fd, (hadOld ? (old.st_mode & 07777) : newFileMode) & maxMode);

    int writeError = 0;  // the first failure of a write
    // The disk starts on what is written while the rest is still being
    // made, so the fsync below waits only for the last of it.
    constexpr off_t kStartWriteback = 1 << 20;
    off_t written = 0, handedOn = 0;
    const ContentWriter write = [&](std::string_view piece) {
        if (writeError == 0 && !writeAll(file.fd, piece)) writeError = errno;
        written += static_cast<off_t>(piece.size());
        if (writeError == 0 && written - handedOn >= kStartWriteback) {
            ::sync_file_range(file.fd, handedOn, written - handedOn, SYNC_FILE_RANGE_WRITE);
            handedOn = written;
        }
        return writeError == 0;
    };
    const int made = produce(write);
    if (writeError == 0) writeError = made;
    if (writeError == 0 && ::fsync(file.fd) != 0) writeError = errno;
    if (writeError != 0) return fail("Cannot write " + path, writeError);

    // A save killed between its two renames leaves the backup and the file
    // one and the same: the backup already holds the old content (and
    // renaming a link onto its own file would leave the link's name behind).
    struct stat oldBackup {};
    const bool backupIsOld = withBackup && ::stat(backupPath.c_str(), &oldBackup) == 0 &&
                             hadOld && oldBackup.st_dev == old.st_dev && oldBackup.st_ino == old.st_ino;
    if (hadOld && withBackup && !backupIsOld) {
        // A hard link keeps `path` in place until the final rename.
        const std::optional<std::string> link = makeTemporary(backupPath, [&](const std::string& name) {
            return ::link(path.c_str(), name.c_str());
        });
        bool done = false;
        int code = errno;
        if (link) {
            done = ::rename(link->c_str(), backupPath.c_str()) == 0;
            code = errno;
            if (!done) ::unlink(link->c_str());
        } else if (code == EPERM || code == EXDEV || code == EMLINK || code == EOPNOTSUPP) {
            // No hard links on this file system: the backup is a copy,
            // itself replaced safely.
            std::string oldContent;
            Status copied = readFile(path, oldContent);
            if (copied.ok()) copied = replaceFile(backupPath, oldContent, {}, old.st_mode & 07777);
            if (!copied.ok()) return copied;
            done = true;
        }
        if (!done) return fail("Cannot make the backup " + backupPath, code);
    }

    // Named only now, so that a save killed on the way leaves a name behind
    // for no longer than the rename below takes (replacing the backup can
    // take a while: the old backup's blocks are freed).
    if (!giveName(path, &file)) {
        const int code = errno;
        return fail("Cannot write " + path, code);
    }
    if (::rename(file.name.c_str(), path.c_str()) != 0) {
        const int code = errno;
        return fail("Cannot replace " + path, code);
    }
    file.name.clear();  // it is the file now
    syncFolder(folder);
    return {};
}

unsigned umaskFileMode() {
    // Read from /proc, since setting the umask to learn it races with other
    // threads creating files.
    std::string status;
    mode_t mask = 022;
    if (readFile("/proc/self/status", status).ok()) {
        const auto at = status.find("\nUmask:");
        if (at != std::string::npos) mask = static_cast<mode_t>(std::strtoul(status.c_str() + at + 7, nullptr, 8));
    }
    return 0666 & ~mask;
}

Status readFile(const std::string& path, const std::function<char*(std::size_t)>& room, std::size_t& size,
                const PartsRunner& sideBySide) {
    size = 0;
    // Without O_NONBLOCK a named pipe would hold the program in open()
    // until some writer came; only a regular file is read.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        const int code = errno;  // before building the message, which may allocate
        return fail("Cannot open " + path, code);
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        const int code = errno;
        ::close(fd);
        return fail("Cannot open " + path, code);
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        return Status::failure(S_ISDIR(st.st_mode) ? EISDIR : EINVAL,
                               "Cannot open " + path + ": it is " + notAFile(st.st_mode) + ", not a file");
    }
    // Read straight into place; a byte more than the size shows the end
    // without another call, and a file that grows meanwhile is read whole.
    constexpr std::size_t kMore = 65536;
    std::size_t capacity = static_cast<std::size_t>(st.st_size) + 1;
    char* place = nullptr;
    try {
        place = room(capacity);
        constexpr std::size_t kPartBytes = 1u << 20, kMostParts = 64;
        const auto known = static_cast<std::size_t>(st.st_size);
        if (sideBySide && known >= 2 * kPartBytes) {
            const std::size_t parts = std::min(kMostParts, known / kPartBytes);
            std::atomic<int> failed{0};
            std::atomic<bool> ended{false};  // the file was shorter than it said
            sideBySide(parts, [&](std::size_t part) {
                const std::size_t to = known / parts * (part + 1) + (part + 1 == parts ? known % parts : 0);
                for (std::size_t at = known / parts * part; at < to;) {
                    const ssize_t n = ::pread(fd, place + at, to - at, static_cast<off_t>(at));
                    if (n < 0 && errno == EINTR) continue;
                    if (n < 0) failed = errno;
                    if (n == 0) ended = true;
                    if (n <= 0) return;
                    at += static_cast<std::size_t>(n);
                }
            });
            if (failed != 0) {
                const int code = failed;
                ::close(fd);
                return fail("Cannot read " + path, code);
            }
            // The parts read what the file held when it was opened; what it
            // gained since is read below. One that shrank is read again whole.
            if (!ended && ::lseek(fd, static_cast<off_t>(known), SEEK_SET) == static_cast<off_t>(known)) size = known;
        }
        for (;;) {
            if (size == capacity) {
                capacity += std::max(capacity, kMore);
                place = room(capacity);
            }
            const ssize_t n = ::read(fd, place + size, capacity - size);
            if (n < 0) {
                if (errno == EINTR) continue;
                const int code = errno;
                ::close(fd);
                return fail("Cannot read " + path, code);
            }
            if (n == 0) break;
            size += static_cast<std::size_t>(n);
        }
    } catch (...) {
        ::close(fd);
        throw;
    }
    ::close(fd);
    return {};
}

Status readFile(const std::string& path, std::string& content) {
    content.clear();
    std::size_t size = 0;
    const Status status = readFile(path, [&](std::size_t bytes) {
        content.resize(bytes);
        return content.data();
    }, size);
    content.resize(status.ok() ? size : 0);
    return status;
}
