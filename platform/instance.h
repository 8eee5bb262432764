// One running copy per program and user: a lock file in $XDG_RUNTIME_DIR.
// A lock left by a crashed copy is taken over (QLockFile checks the pid).
#pragma once

#include <QString>
#include <memory>

class QLockFile;

class SingleInstance {
public:
    explicit SingleInstance(const QString& programName);
    ~SingleInstance();
    // True when this process is the only copy (keeps the lock until destroyed).
    bool acquire();

private:
    std::unique_ptr<QLockFile> lock_;
};
