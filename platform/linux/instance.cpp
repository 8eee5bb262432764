#include "instance.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

SingleInstance::SingleInstance(const QString& programName) {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty()) folder = QDir::tempPath();
    // The user id keeps two users of one machine apart when the runtime
    // folder falls back to a shared one.
    path_ = QFile::encodeName(folder + "/" + programName + "-" + QString::number(getuid()) + ".lock");
}

SingleInstance::~SingleInstance() {
    if (fd_ < 0) return;
    // Removed while still locked: a copy that opened this file meanwhile
    // finds, once it has the lock, that the name no longer leads to it.
    ::unlink(path_.constData());
    ::close(fd_);
}

bool SingleInstance::acquire() {
    if (fd_ >= 0) return true;
    // A holder that ends between our open and our lock removes the file we
    // opened; the lock is then taken again on the file the name now names.
    for (int attempt = 0; attempt < 8; ++attempt) {
        const int fd = ::open(path_.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0) return false;
        int locked;
        while ((locked = ::flock(fd, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
        }
        if (locked != 0) {
            ::close(fd);
            return false;   // another copy holds it
        }
        struct stat held{}, named{};
        if (::fstat(fd, &held) == 0 && ::stat(path_.constData(), &named) == 0 && held.st_dev == named.st_dev &&
            held.st_ino == named.st_ino) {
            fd_ = fd;
            return true;
        }
        ::close(fd);
    }
    return false;
}
