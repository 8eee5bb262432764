#include "safefile.h"
#include "scratch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <functional>
#include <thread>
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

TEST_F(SafeFile, SavesKilledAtRandomMomentsLeaveOnlyCompleteFiles) {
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
    std::size_t left = 0;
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
        // At most the names of one save caught between naming and renaming,
        // each a complete generation; later saves leave them alone.
        EXPECT_LE(temporaries().size(), left + 2) << "round " << round;
        left = temporaries().size();
        for (const std::string& name : temporaries()) EXPECT_TRUE(complete(dir / name)) << name;
    }
    ASSERT_TRUE(replaceFile(book, generations[0], backup.string()).ok());
    EXPECT_EQ(slurp(book), generations[0]);
    EXPECT_TRUE(complete(backup));
}

// Paths that make two names meet: the save must either refuse or write the
// file asked for, and every other file in the folder keeps its bytes.
TEST_F(SafeFile, PathsThatCollideNeverCostAnotherFile) {
    const std::string folder = dir.string();
    const std::string book = folder + "/home.bok";
    const std::string longName = folder + "/" + std::string(251, 'n') + ".bok";
    using namespace std::string_literals;
    struct Case {
        const char* what;
        std::string path, backup;
        bool saves;  // false: refused with EINVAL
    };
    const Case cases[] = {
        {"a NUL after the name", book + "\0junk"s, folder + "/home.BAK", false},
        {"a NUL in the backup", book, folder + "/home.BAK\0x"s, false},
        {"a NUL in both", book + "\0x"s, book + "\0x.BAK"s, false},
        {"a trailing slash", book + "/", folder + "/home.BAK", false},
        {"a folder with a slash", folder + "/sub/", folder + "/sub.BAK", false},
        {"the folder itself", folder + "/.", folder + "/home.BAK", false},
        {"its parent", folder + "/..", folder + "/home.BAK", false},
        {"an empty path", "", folder + "/home.BAK", false},
        {"a name of the temporary's pattern", folder + "/.new-aaaaaaaaaa", folder + "/.new-aaaaaaaaaa.BAK", true},
        {"a name of the old temporary's pattern", book + ".new-abcdef", folder + "/home.BAK", true},
        {"the book by another spelling", folder + "/./home.bok", book, true},
        {"a name at the length limit", longName, folder + "/" + std::string(251, 'n') + ".BAK", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto& e : fs::directory_iterator(dir)) fs::remove_all(e.path());
        // The files already there, two of them named as temporaries are.
        const std::map<std::string, std::string> before = {
            {book, "the book"}, {folder + "/home.BAK", "its backup"},
            {folder + "/.new-bbbbbbbbbb", "someone's file"}, {book + ".new-abcdef", "another file"},
            {folder + "/.new-aaaaaaaaaa", "old"}, {longName, "old"}};
        fs::create_directory(dir / "sub");
        for (const auto& [name, bytes] : before) spit(name, bytes);

        const Status saved = replaceFile(c.path, "new", c.backup);
        EXPECT_EQ(saved.ok(), c.saves) << saved.text();
        if (!c.saves) {
            EXPECT_EQ(saved.code(), EINVAL);
        }
        const std::string written = c.saves ? fs::path(c.path).lexically_normal().string() : "";
        const std::string backedUp = c.saves ? fs::path(c.backup).lexically_normal().string() : "";
        if (c.saves) {
            EXPECT_EQ(slurp(written), "new");
        }
        for (const auto& [name, bytes] : before) {
            if (name != written && name != backedUp) {
                EXPECT_EQ(slurp(name), bytes) << name;
            }
        }
        EXPECT_TRUE(fs::is_directory(dir / "sub"));
    }
}

TEST_F(SafeFile, AFileNamedToTheLimitIsSavedWithItsBackup) {
    const auto book = dir / (std::string(251, 'x') + ".bok"), backup = dir / (std::string(251, 'x') + ".BAK");
    ASSERT_EQ(book.filename().string().size(), 255u);
    ASSERT_TRUE(replaceFile(book, "first", backup.string()).ok());
    const Status second = replaceFile(book, "second", backup.string());
    ASSERT_TRUE(second.ok()) << second.text();
    EXPECT_EQ(slurp(book), "second");
    EXPECT_EQ(slurp(backup), "first");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator{}), 2);
}

TEST_F(SafeFile, ReadsOnlyRegularFilesAndNeverWaitsForAWriter) {
    const std::string fifo = (dir / "key.bok").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::string content;
    // Without O_NONBLOCK this open would wait for a writer for ever.
    Status read = readFile(fifo, content);
    EXPECT_EQ(read.code(), EINVAL);
    EXPECT_NE(read.text().find("named pipe"), std::string::npos) << read.text();
    read = readFile(dir.string(), content);
    EXPECT_EQ(read.code(), EISDIR);
    EXPECT_NE(read.text().find("folder"), std::string::npos) << read.text();
    read = readFile("/dev/null", content);
    EXPECT_NE(read.text().find("device"), std::string::npos) << read.text();
}

// A big file read in parts side by side comes out as a plain read would,
// also when the file grows or shrinks as the parts are read.
TEST_F(SafeFile, ABigFileReadInPartsIsTheFileWhateverHappensToIt) {
    const std::string path = (dir / "big.bok").string();
    std::mt19937 rng(5);
    std::string bytes(5u << 20, '\0');
    for (char& c : bytes) c = static_cast<char>(rng());
    struct Case {
        const char* what;
        std::function<void()> meanwhile;  // done as the parts start
        std::size_t expected;             // bytes of `bytes` (and then "tail") read
        bool tail;
    } cases[] = {
        {"left alone", [] {}, bytes.size(), false},
        {"grown", [&] { std::ofstream(path, std::ios::app | std::ios::binary) << "tail"; }, bytes.size(), true},
        {"shrunk", [&] { ASSERT_EQ(::truncate(path.c_str(), 3u << 20), 0); }, 3u << 20, false},
    };
    for (const Case& c : cases) {
        spit(path, bytes);
        std::string content;
        std::size_t size = 0;
        std::size_t partsRun = 0;
        const Status read = readFile(path, [&](std::size_t n) {
            content.resize(n);
            return content.data();
        }, size, [&](std::size_t parts, const std::function<void(std::size_t)>& work) {
            c.meanwhile();
            std::vector<std::thread> threads;
            for (std::size_t p = 0; p < parts; ++p) threads.emplace_back(work, p);
            for (std::thread& t : threads) t.join();
            partsRun = parts;
        });
        ASSERT_TRUE(read.ok()) << c.what << ": " << read.text();
        EXPECT_GT(partsRun, 1u) << c.what;
        content.resize(size);
        EXPECT_EQ(content, bytes.substr(0, c.expected) + (c.tail ? "tail" : "")) << c.what;
    }
}

TEST_F(SafeFile, ASecretsFileBecomesTheUsersAlone) {
    const auto file = dir / "ADDRESS.INI";
    spit(file, "old");
    ::chmod(file.c_str(), 0644);
    ASSERT_TRUE(replaceFile(file, "hash", {}, 0600, 0600).ok());
    struct stat st {};
    ::stat(file.c_str(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}
