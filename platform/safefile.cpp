#include "safefile.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <ctime>
#include <string>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A temporary is "<file>.new-" and six random characters, beside its file.
constexpr std::string_view kTempMark = ".new-";
constexpr std::size_t kTempRandom = 6;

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

std::string tempName(const std::string& path) {
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    unsigned char random[kTempRandom] = {};
    if (::getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random)) {
        const unsigned long seed = static_cast<unsigned long>(::getpid()) * 2654435761u ^
                                   static_cast<unsigned long>(::time(nullptr));
        for (std::size_t i = 0; i < kTempRandom; ++i) random[i] = static_cast<unsigned char>(seed >> (i * 5));
    }
    std::string name = path + std::string(kTempMark);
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

// Removes the temporaries a killed save of `path` left behind. A save holds
// a shared lock on its temporary for as long as the name exists, so one that
// can be locked exclusively belongs to no running save.
void sweepStale(const std::string& path) {
    const std::string folder = folderOf(path);
    const std::string prefix = nameOf(path) + std::string(kTempMark);
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return;
    const int dirFd = ::dirfd(dir);
    while (const dirent* e = ::readdir(dir)) {
        const std::string_view name(e->d_name);
        if (name.size() != prefix.size() + kTempRandom || name.substr(0, prefix.size()) != prefix) continue;
        const int fd = ::openat(dirFd, e->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat st {};
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0)
            ::unlinkat(dirFd, e->d_name, 0);
        ::close(fd);
    }
    ::closedir(dir);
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

// Gives the file open as `fd` a fresh temporary name beside `path`, by
// `link` (from, to) -> 0 or -1 with errno; retries a name already taken.
template <class Link>
bool nameTemporary(const std::string& path, std::string* name, Link link) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        *name = tempName(path);
        if (link(*name) == 0) return true;
        if (errno != EEXIST) return false;
    }
    return false;
}

// The new content in a file that has no name until it is complete (or, where
// the file system has no O_TMPFILE, a locked temporary name). Shared-locked.
struct NewFile {
    int fd = -1;
    std::string name;  // set once the file has a name
    ~NewFile() {
        if (!name.empty()) ::unlink(name.c_str());
        if (fd >= 0) ::close(fd);
    }
};

bool createUnnamed(const std::string& path, NewFile* file) {
    // An unnamed file is named later through /proc/self/fd.
    if (::access("/proc/self/fd", X_OK) == 0) {
        file->fd = ::open(folderOf(path).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
        if (file->fd >= 0) {
            ::flock(file->fd, LOCK_SH);
            return true;
        }
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != ENOENT && errno != EINVAL) return false;
    }
    // No unnamed files here: a named one, locked at once.
    return nameTemporary(path, &file->name, [&](const std::string& name) {
        file->fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (file->fd < 0) return -1;
        ::flock(file->fd, LOCK_SH);
        return 0;
    });
}

bool giveName(const std::string& path, NewFile* file) {
    if (!file->name.empty()) return true;
    const std::string self = "/proc/self/fd/" + std::to_string(file->fd);
    return nameTemporary(path, &file->name, [&](const std::string& name) {
        return ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW);
    });
}

}  // namespace

Status replaceFile(const std::string& path, std::string_view content, const std::string& backupPath,
                   unsigned newFileMode) {
    ignoreFileSizeSignal();
    const std::string folder = folderOf(path);
    const bool withBackup = !backupPath.empty() && backupPath != path;
    sweepStale(path);
    if (withBackup) sweepStale(backupPath);

    NewFile file;
    if (!createUnnamed(path, &file)) {
        const int code = errno;
        return fail("Cannot create a file in " + folder, code);
    }

    // The new file keeps the mode of the one it replaces; never more open
    // than that, even while it is being written.
    struct stat old {};
    const bool hadOld = ::stat(path.c_str(), &old) == 0;
    ::fchmod(file.fd, hadOld ? (old.st_mode & 07777) : newFileMode);

    if (!writeAll(file.fd, content) || ::fsync(file.fd) != 0 || !giveName(path, &file)) {
        const int code = errno;
        return fail("Cannot write " + path, code);
    }

    // A save killed between its two renames leaves the backup and the file
    // one and the same: the backup already holds the old content (and
    // renaming a link onto its own file would leave the link's name behind).
    struct stat oldBackup {};
    const bool backupIsOld = withBackup && ::stat(backupPath.c_str(), &oldBackup) == 0 &&
                             hadOld && oldBackup.st_dev == old.st_dev && oldBackup.st_ino == old.st_ino;
    if (hadOld && withBackup && !backupIsOld) {
        // A hard link keeps `path` in place until the final rename. The old
        // file stays locked while the link has its temporary name.
        const int oldFd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (oldFd >= 0) ::flock(oldFd, LOCK_SH);
        std::string link;
        const bool linked = nameTemporary(backupPath, &link, [&](const std::string& name) {
            return ::link(path.c_str(), name.c_str());
        });
        bool done = false;
        int code = 0;
        if (linked) {
            done = ::rename(link.c_str(), backupPath.c_str()) == 0;
            code = errno;
            if (!done) ::unlink(link.c_str());
        } else if (errno == EPERM || errno == EXDEV || errno == EMLINK || errno == EOPNOTSUPP) {
            // No hard links on this file system: the backup is a copy,
            // itself replaced safely.
            std::string oldContent;
            Status copied = readFile(path, oldContent);
            if (copied.ok()) copied = replaceFile(backupPath, oldContent, {}, old.st_mode & 07777);
            if (!copied.ok()) {
                if (oldFd >= 0) ::close(oldFd);
                return copied;
            }
            done = true;
        } else {
            code = errno;
        }
        if (oldFd >= 0) ::close(oldFd);
        if (!done) return fail("Cannot make the backup " + backupPath, code);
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

Status readFile(const std::string& path, std::string& content) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        const int code = errno;  // before building the message, which may allocate
        return fail("Cannot open " + path, code);
    }
    content.clear();
    struct stat st {};
    if (::fstat(fd, &st) == 0 && st.st_size > 0) content.reserve(static_cast<std::size_t>(st.st_size));
    char buffer[65536];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            int code = errno;
            ::close(fd);
            return fail("Cannot read " + path, code);
        }
        if (n == 0) break;
        content.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return {};
}
