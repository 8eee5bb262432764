// One running copy per program and user: a lock on a file in
// $XDG_RUNTIME_DIR. The kernel lets the lock go when its holder ends, so a
// crashed copy leaves nothing that stops the next one, and taking the lock
// writes nothing to the disk (a start waits for no sync).
#pragma once

#include <QString>

class SingleInstance {
public:
    explicit SingleInstance(const QString& programName);
    ~SingleInstance();   // lets the lock go and removes its file
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // True when this process is the only copy (keeps the lock until destroyed).
    bool acquire();

private:
    QByteArray path_;
    int fd_ = -1;   // open, and locked, while this copy holds the lock
};
