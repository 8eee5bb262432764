// Saving a book to disk: the backup, and what a failed save leaves behind.
#include "bookfile.h"
#include "testdir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>

using namespace std::string_literals;

namespace {

Book bookOf(std::initializer_list<const char*> lastNames) {
    Book book;
    for (const char* name : lastNames) {
        Entry e;
        e.field(Field::LastName) = name;
        book.AddEntry(e);
    }
    return book;
}

std::string bytesOf(const Book& book) {
    std::string bytes;
    (void)EncodeBook(book, bytes);
    return bytes;
}

int filesIn(const std::filesystem::path& dir) {
    return static_cast<int>(std::distance(std::filesystem::directory_iterator(dir),
                                          std::filesystem::directory_iterator{}));
}

}  // namespace

TEST(BackupPath, ThreeLetterExtensionBecomesBAKAndOtherNamesGainIt) {
    EXPECT_EQ(BackupPath("/home/ann/home.bok"), "/home/ann/home.BAK");
    EXPECT_EQ(BackupPath("/home/ann/Home.BOK"), "/home/ann/Home.BAK");
    EXPECT_EQ(BackupPath("/home/ann/home.BAK"), "/home/ann/home.BAK");
    EXPECT_EQ(BackupPath("/home/ann/home.bak"), "/home/ann/home.BAK");  // paths keep their case
    EXPECT_EQ(BackupPath("/b/addresses"), "/b/addresses.BAK");
}

class BookSave : public TestDir {};

TEST_F(BookSave, ABookWithoutExtensionKeepsItsBackupBesideIt) {
    // Cutting four characters off "Books/x" would name "Boo.BAK" one folder up.
    std::filesystem::create_directory(path("Books"));
    const std::string book = path("Books/x"), unrelated = path("Boo.BAK");
    spit(unrelated, "someone else's file");
    ASSERT_TRUE(SaveBook(book, bookOf({"Old"})).ok());
    ASSERT_TRUE(SaveBook(book, bookOf({"New"})).ok());
    EXPECT_EQ(slurp(unrelated), "someone else's file");
    EXPECT_EQ(slurp(path("Books/x.BAK")), bytesOf(bookOf({"Old"})));
}

TEST_F(BookSave, SavingTwiceLeavesTheFirstSaveInTheBackup) {
    const std::string book = path("home.bok"), backup = path("home.BAK");
    const Book first = bookOf({"Lee"}), second = bookOf({"Lee", "Ng"});
    ASSERT_TRUE(SaveBook(book, first).ok());
    EXPECT_EQ(slurp(book), bytesOf(first));
    EXPECT_FALSE(std::filesystem::exists(backup));

    ASSERT_TRUE(SaveBook(book, second).ok());
    EXPECT_EQ(slurp(book), bytesOf(second));
    EXPECT_EQ(slurp(backup), bytesOf(first));
    EXPECT_EQ(filesIn(dir), 2);  // no temporary file left behind
}

TEST_F(BookSave, ZeroByteBookWithOneEntryAddedHoldsExactlyThatEntry) {
    const std::string book = path("home.bok");
    spit(book, "");
    Book b;
    ASSERT_TRUE(LoadBook(book, b).ok());
    Entry e;
    e.field(Field::LastName) = "Lee";
    e.field(Field::FirstName) = "Ann";
    EXPECT_EQ(b.AddEntry(e), 0);
    ASSERT_TRUE(SaveBook(book, b).ok());
    EXPECT_EQ(slurp(book), "\x03\x00Lee\x03\x00" "Ann"s + std::string(32, '\0'));
    EXPECT_EQ(slurp(path("home.BAK")), "");
}

TEST_F(BookSave, ABAKBookIsReplacedWholeAndKeepsNoBackup) {
    const std::string book = path("home.BAK");
    ASSERT_TRUE(SaveBook(book, bookOf({"Lee"})).ok());
    ASSERT_TRUE(SaveBook(book, bookOf({"Ng"})).ok());
    EXPECT_EQ(slurp(book), bytesOf(bookOf({"Ng"})));
    EXPECT_EQ(filesIn(dir), 1);
}

TEST_F(BookSave, EmptyPathWritesNothing) {
    const SaveResult r = SaveBook("", bookOf({"Lee"}));
    EXPECT_TRUE(r.noPath);
    EXPECT_EQ(filesIn(dir), 0);
}

// A full disk (here: the file-size limit) part way through the new file.
TEST_F(BookSave, FailedWriteKeepsTheBookAndTheBackup) {
    const std::string book = path("home.bok"), backup = path("home.BAK");
    ASSERT_TRUE(SaveBook(book, bookOf({"Old"})).ok());
    ASSERT_TRUE(SaveBook(book, bookOf({"Current"})).ok());

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        struct rlimit limit {64, 64};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        Book big;
        Entry e;
        e.field(Field::Comments) = std::string(4000, 'n');
        big.AddEntry(e);
        const SaveResult r = SaveBook(book, big);
        const bool told = r.failed() && r.status.text().find(std::strerror(EFBIG)) != std::string::npos &&
                          SaveFailureMessage(book, r).find("not saved to " + book) != std::string::npos;
        ::_exit(told ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(slurp(book), bytesOf(bookOf({"Current"})));
    EXPECT_EQ(slurp(backup), bytesOf(bookOf({"Old"})));
    EXPECT_EQ(filesIn(dir), 2);
}

TEST_F(BookSave, UnstorableFieldFailsBeforeTouchingTheFiles) {
    const std::string book = path("home.bok"), backup = path("home.BAK");
    ASSERT_TRUE(SaveBook(book, bookOf({"Old"})).ok());
    ASSERT_TRUE(SaveBook(book, bookOf({"Current"})).ok());
    // One entry; and a book big enough to be written part by part while it
    // is encoded, the bad field in its last entry.
    for (int size : {1, 10000}) {
        SCOPED_TRACE(size);
        Book b;
        for (int i = 0; i < size; ++i) b.AddEntry(bookOf({"Lee"}).at(0));
        b.at(size - 1).field(Field::LastName) = "Last";
        b.at(size - 1).field(Field::Comments) = std::string(kMaxFieldLength + 1, 'x');
        const SaveResult r = SaveBook(book, b);
        EXPECT_TRUE(r.failed());
        EXPECT_EQ(r.status.code(), EOVERFLOW);
        EXPECT_NE(r.status.text().find("the entry \"Last \""), std::string::npos) << r.status.text();
        EXPECT_EQ(slurp(book), bytesOf(bookOf({"Current"})));
        EXPECT_EQ(slurp(backup), bytesOf(bookOf({"Old"})));
        EXPECT_EQ(filesIn(dir), 2);
    }
}

TEST_F(BookSave, FolderThatIsNotThereFails) {
    const SaveResult r = SaveBook(path("gone/home.bok"), bookOf({"Lee"}));
    EXPECT_TRUE(r.failed());
    EXPECT_NE(r.status.text().find(std::strerror(ENOENT)), std::string::npos) << r.status.text();
}

TEST_F(BookSave, NewBookFollowsTheUmaskAndAnOldOneKeepsItsMode) {
    const mode_t old = ::umask(077);
    const std::string book = path("home.bok");
    const bool saved = SaveBook(book, bookOf({"Lee"})).ok();
    ::umask(old);
    ASSERT_TRUE(saved);
    auto mode = [](const std::string& p) {
        struct stat st {};
        ::stat(p.c_str(), &st);
        return st.st_mode & 0777;
    };
    EXPECT_EQ(mode(book), 0600u);
    ::chmod(book.c_str(), 0640);
    ASSERT_TRUE(SaveBook(book, bookOf({"Ng"})).ok());
    EXPECT_EQ(mode(book), 0640u);
}
