#include "filecoding.h"
#include "scratch.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <sys/stat.h>

TEST(FileCoding, Int16FieldsAreLittleEndianAndSigned) {
    const struct {
        std::int16_t value;
        const char* bytes;
    } cases[] = {{0, "\x00\x00"}, {1, "\x01\x00"}, {0x1234, "\x34\x12"}, {-1, "\xFF\xFF"}, {-32768, "\x00\x80"},
                 {32767, "\xFF\x7F"}};
    for (const auto& c : cases) {
        const std::string bytes(c.bytes, 2);
        std::string appended = "ab";
        filecoding::appendInt16(appended, c.value);
        EXPECT_EQ(appended, "ab" + bytes) << c.value;
        std::string written(4, 'z');
        filecoding::writeInt16(written, 1, c.value);
        EXPECT_EQ(written, "z" + bytes + "z") << c.value;
        EXPECT_EQ(filecoding::readInt16("q" + bytes, 1), c.value) << c.value;
    }
}

TEST(FileCoding, BackupStaysBesideItsFile) {
    const struct {
        const char* path;
        const char* backup;
    } cases[] = {
        {"key.bok", "key.bak"},
        {"/x/y/key.bok", "/x/y/key.bak"},
        {"/x/y/key.BAK", "/x/y/key.bak"},
        {".bok", ".bak"},
        // No dot and three characters at the end: the extension is added.
        {"/home/u/Books/x", "/home/u/Books/x.bak"},
        {"key", "key.bak"},
        {"key.bo", "key.bo.bak"},
        {"/x/key.book", "/x/key.book.bak"},
        {"/x/y.dir/abcd", "/x/y.dir/abcd.bak"},
    };
    for (const auto& c : cases) EXPECT_EQ(filecoding::backupPath(c.path, ".bak"), c.backup) << c.path;
}

TEST(FileCoding, CreateIfMissingMakesAnEmptyFileAndLeavesAnExistingOne) {
    ScratchFolder dir;
    const std::string file = dir.file("new.bok");
    ASSERT_TRUE(filecoding::createIfMissing(file, 0600).ok());
    EXPECT_EQ(slurp(file), "");
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    spit(file, "kept");
    EXPECT_TRUE(filecoding::createIfMissing(file, 0600).ok());
    EXPECT_EQ(slurp(file), "kept");

    const Status missingFolder = filecoding::createIfMissing(dir.file("gone/x.bok"), 0600);
    EXPECT_EQ(missingFolder.code(), ENOENT);
    EXPECT_NE(missingFolder.text().find(dir.file("gone/x.bok")), std::string::npos) << missingFolder.text();
}
