#include "safefile.h"
#include "scratch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <vector>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

class SafeFile : public ::testing::Test {
protected:
    ScratchFolder scratch;
    fs::path dir = scratch.path();
};

TEST_F(SafeFile, OldFileBecomesTheBackupAndNothingIsLeftBehind) {
    auto book = dir / "key.bok", backup = dir / "key.bak";
    ASSERT_TRUE(replaceFile(book, "first", backup.string()).ok());
    EXPECT_EQ(slurp(book), "first");
    EXPECT_FALSE(fs::exists(backup));  // nothing to back up yet
    ASSERT_TRUE(replaceFile(book, "second", backup.string()).ok());
    ASSERT_TRUE(replaceFile(book, "third", backup.string()).ok());
    EXPECT_EQ(slurp(book), "third");
    EXPECT_EQ(slurp(backup), "second");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator{}), 2);
}

TEST_F(SafeFile, AFailedSaveKeepsTheOldFileAndTheOldBackup) {
    if (::geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
    auto book = dir / "key.bok", backup = dir / "key.bak";
    ASSERT_TRUE(replaceFile(book, "old", backup.string()).ok());
    ASSERT_TRUE(replaceFile(book, "current", backup.string()).ok());
    fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
    const Status error = replaceFile(book, "new", backup.string());
    EXPECT_FALSE(error.ok());
    EXPECT_EQ(error.code(), EACCES);
    EXPECT_NE(error.text().find("Permission denied"), std::string::npos);
    EXPECT_EQ(slurp(book), "current");
    EXPECT_EQ(slurp(backup), "old");
}

TEST_F(SafeFile, AWriteThatRunsOutOfRoomKeepsTheOldFileAndBackup) {
    auto book = dir / "a.bok", backup = dir / "a.BAK";
    ASSERT_TRUE(replaceFile(book, "old", backup.string()).ok());
    ASSERT_TRUE(replaceFile(book, "current", backup.string()).ok());
    // A file-size limit makes the write fail part-way, as a full disk does,
    // also for root; its signal must not kill the saving program.
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::signal(SIGXFSZ, SIG_DFL);
        struct rlimit limit {16, 16};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        const Status error = replaceFile(book, std::string(4096, 'n'), backup.string());
        ::_exit(!error.ok() && error.code() == EFBIG ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << (WIFSIGNALED(status) ? strsignal(WTERMSIG(status)) : "the save did not fail with EFBIG");
    EXPECT_EQ(slurp(book), "current");
    EXPECT_EQ(slurp(backup), "old");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator{}), 2);
}

TEST_F(SafeFile, ABackupThatCannotBeReplacedStopsTheSave) {
    auto book = dir / "key.bok", backup = dir / "key.bak";
    ASSERT_TRUE(replaceFile(book, "current", backup.string()).ok());
    fs::create_directories(backup / "inside");  // a folder where the backup should go
    const Status error = replaceFile(book, "new", backup.string());
    EXPECT_FALSE(error.ok());
    EXPECT_NE(error.text().find("backup"), std::string::npos);
    EXPECT_EQ(slurp(book), "current");
    EXPECT_TRUE(fs::is_directory(backup / "inside"));
}

TEST_F(SafeFile, KeepsTheModeOfTheFileItReplaces) {
    auto book = dir / "a.bok";
    ASSERT_TRUE(replaceFile(book, "x", {}, 0600).ok());
    struct stat st {};
    ::stat(book.c_str(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ::chmod(book.c_str(), 0640);
    ASSERT_TRUE(replaceFile(book, "y", {}, 0600).ok());
    ::stat(book.c_str(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST_F(SafeFile, SavesKilledAtRandomMomentsLeaveCompleteFilesAndNoTemporaries) {
    const auto book = dir / "big.bok", backup = dir / "big.BAK";
    // Generations big enough that most kills land in the middle of a write.
    std::vector<std::string> generations;
    for (char g = 'a'; g < 'e'; ++g) generations.push_back(std::string(3 << 20, g));
    ASSERT_TRUE(replaceFile(book, generations[0], backup.string()).ok());
    ASSERT_TRUE(replaceFile(book, generations[1], backup.string()).ok());
    const auto complete = [&](const fs::path& p) {
        return std::find(generations.begin(), generations.end(), slurp(p)) != generations.end();
    };
    const auto temporaries = [&] {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir))
            if (e.path() != book && e.path() != backup) names.push_back(e.path().filename());
        return names;
    };

    std::mt19937 rng(std::random_device{}());
    for (int round = 0; round < 40; ++round) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0)
            for (std::size_t i = round;; ++i)
                (void)replaceFile(book, generations[i % generations.size()], backup.string());
        ::usleep(rng() % 30000);
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(complete(book)) << "round " << round;
        ASSERT_TRUE(complete(backup)) << "round " << round;
        // At most the names of one save caught between naming and renaming.
        EXPECT_LE(temporaries().size(), 2u) << "round " << round;
    }
    ASSERT_TRUE(replaceFile(book, generations[0], backup.string()).ok());
    EXPECT_EQ(temporaries(), std::vector<std::string>{});
    EXPECT_EQ(slurp(book), generations[0]);
    EXPECT_TRUE(complete(backup));
}
