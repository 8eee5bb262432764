#include "safefile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

Status fail(const std::string& step, int code) { return Status::failure(code, step + ": " + std::strerror(code)); }

std::string folderOf(const std::string& path) {
    auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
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

}  // namespace

Status replaceFile(const std::string& path, std::string_view content, const std::string& backupPath,
                   unsigned newFileMode) {
    const std::string folder = folderOf(path);
    std::string temp = path + ".new-XXXXXX";
    int fd = ::mkstemp(temp.data());
    if (fd < 0) return fail("Cannot create a file in " + folder, errno);

    // The new file keeps the mode of the one it replaces.
    struct stat old {};
    const bool hadOld = ::stat(path.c_str(), &old) == 0;
    ::fchmod(fd, hadOld ? (old.st_mode & 07777) : newFileMode);

    if (!writeAll(fd, content) || ::fsync(fd) != 0) {
        int code = errno;
        ::close(fd);
        ::unlink(temp.c_str());
        return fail("Cannot write " + path, code);
    }
    if (::close(fd) != 0) {
        int code = errno;
        ::unlink(temp.c_str());
        return fail("Cannot write " + path, code);
    }

    if (hadOld && !backupPath.empty() && backupPath != path) {
        // A hard link keeps `path` in place until the final rename; where the
        // file system has no hard links, fall back to copying.
        std::string link = backupPath + ".new-XXXXXX";
        int lfd = ::mkstemp(link.data());
        if (lfd < 0) {
            int code = errno;
            ::unlink(temp.c_str());
            return fail("Cannot create the backup " + backupPath, code);
        }
        ::close(lfd);
        ::unlink(link.c_str());
        bool linked = ::link(path.c_str(), link.c_str()) == 0;
        if (!linked) {
            std::string oldContent;
            if (const Status read = readFile(path, oldContent); !read.ok()) {
                ::unlink(temp.c_str());
                return fail("Cannot read " + path + " for its backup", read.code());
            }
            // The copy itself needs no backup of its own.
            if (Status copied = replaceFile(link, oldContent, {}, old.st_mode & 07777); !copied.ok()) {
                ::unlink(temp.c_str());
                return copied;
            }
        }
        if (::rename(link.c_str(), backupPath.c_str()) != 0) {
            int code = errno;
            ::unlink(link.c_str());
            ::unlink(temp.c_str());
            return fail("Cannot make the backup " + backupPath, code);
        }
    }

    if (::rename(temp.c_str(), path.c_str()) != 0) {
        int code = errno;
        ::unlink(temp.c_str());
        return fail("Cannot replace " + path, code);
    }
    syncFolder(folder);
    return {};
}

Status readFile(const std::string& path, std::string& content) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return fail("Cannot open " + path, errno);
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
