#include "instance.h"

#include <QDir>
#include <QLockFile>
#include <QStandardPaths>

#include <unistd.h>

SingleInstance::SingleInstance(const QString& programName) {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty()) folder = QDir::tempPath();
    // The user id keeps two users of one machine apart when the runtime
    // folder falls back to a shared one.
    lock_ = std::make_unique<QLockFile>(folder + "/" + programName + "-" + QString::number(getuid()) + ".lock");
    lock_->setStaleLockTime(0);  // a lock held by a dead process is taken over at once
}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::acquire() { return lock_->isLocked() || lock_->tryLock(0); }
