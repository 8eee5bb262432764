#include "instance.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QProcess>
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

TEST(SingleInstance, OnlyOneCopyHoldsTheLock) {
    const QString name = "suite-instance-test-" + QString::number(QCoreApplication::applicationPid());
    SingleInstance first(name);
    ASSERT_TRUE(first.acquire());
    EXPECT_TRUE(first.acquire());  // asking again keeps it
    SingleInstance second(name);
    EXPECT_FALSE(second.acquire());
}

TEST(SingleInstance, ALockLeftByACrashedCopyIsTakenOver) {
    const QString name = "suite-instance-stale-" + QString::number(QCoreApplication::applicationPid());
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        SingleInstance crashed(name);
        // _exit skips the destructor, leaving the lock file as a crash would.
        ::_exit(crashed.acquire() ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    SingleInstance next(name);
    EXPECT_TRUE(next.acquire());
}

TEST(SingleInstance, AFileNobodyLocksIsTakenAndRemovedWhenLetGo) {
    const QString name = "suite-instance-left-" + QString::number(QCoreApplication::applicationPid());
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty()) folder = QDir::tempPath();
    const QString path = folder + "/" + name + "-" + QString::number(getuid()) + ".lock";
    {
        // What an earlier copy's lock file held: its pid, name and host.
        QFile left(path);
        ASSERT_TRUE(left.open(QIODevice::WriteOnly));
        left.write("1\nmenu\nhost\n");
    }
    {
        SingleInstance copy(name);
        EXPECT_TRUE(copy.acquire());
        SingleInstance second(name);
        EXPECT_FALSE(second.acquire());
    }
    EXPECT_FALSE(QFile::exists(path));
    SingleInstance after(name);
    EXPECT_TRUE(after.acquire());
}
