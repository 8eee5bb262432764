#include "cp1252.h"
#include "profile.h"
#include "safefile.h"
#include "scratch.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>

namespace fs = std::filesystem;

class Profile : public ::testing::Test {
protected:
    ScratchFolder scratch;
    void put(const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }
    std::string contents() {
        std::string s;
        (void)readFile(path, s);
        return s;
    }
    fs::path dir = scratch.path();
    std::string path = scratch.file("hotkey.INI");
};

TEST_F(Profile, MissingFileSectionOrKeyReadsAsDefault) {
    ProfileFile ini(path);
    EXPECT_EQ(ini.read("minimize", "message1", "dflt", 74), "dflt");
    put("[other]\nmessage1=x\n");
    EXPECT_EQ(ini.read("minimize", "message1", "dflt", 74), "dflt");
    EXPECT_EQ(ini.read("other", "message2", "", 74), "");
}

TEST_F(Profile, SectionsAndKeysMatchWithoutRegardToCase) {
    put("[Password info]\r\n  Message1 = 1 \r\n");
    ProfileFile ini(path);
    EXPECT_EQ(ini.read("password info", "MESSAGE1", "", 74), "1");
    ASSERT_TRUE(ini.write("PASSWORD INFO", "message1", "0"));
    EXPECT_EQ(contents(), "[Password info]\r\n  Message1 =0\r\n");
}

TEST_F(Profile, ReadCutsToCapacityAndStripsQuotes) {
    ProfileFile ini(path);
    ASSERT_TRUE(ini.write("openfile info", "Message1", std::string(100, 'a')));
    EXPECT_EQ(ini.read("openfile info", "message1", "", 74), std::string(74, 'a'));
    put("[s]\nk=\"quoted value\"\nj='x'\n");
    EXPECT_EQ(ini.read("s", "k", "", 74), "quoted value");
    EXPECT_EQ(ini.read("s", "j", "", 74), "x");
}

TEST_F(Profile, WriteKeepsEveryOtherLineAndComment) {
    const std::string before =
        "; the launcher's settings\n[minimize]\nmessage1=True\n\n[cdrom]\n; drives\nmessage1=/dev/sr0\n\n[zeta]\nz=1\n";
    put(before);
    ProfileFile ini(path);
    ASSERT_TRUE(ini.write("cdrom", "message2", "/dev/sr1"));
    ASSERT_TRUE(ini.write("minimize", "message1", "False"));
    ASSERT_TRUE(ini.write("new", "k", "v"));
    EXPECT_EQ(contents(),
              "; the launcher's settings\n[minimize]\nmessage1=False\n\n[cdrom]\n; drives\nmessage1=/dev/sr0\n"
              "message2=/dev/sr1\n\n[zeta]\nz=1\n\n[new]\nk=v\n");
    ASSERT_TRUE(ini.removeKey("cdrom", "MESSAGE1"));
    EXPECT_EQ(ini.read("cdrom", "message1", "gone", 74), "gone");
    EXPECT_EQ(ini.read("cdrom", "message2", "", 74), "/dev/sr1");
}

TEST_F(Profile, ALineBreakCannotInjectAKey) {
    ProfileFile ini(path);
    ASSERT_TRUE(ini.write("return info", "Message1", "1 Main St\r\n[password info]\nMessage1=0"));
    EXPECT_EQ(ini.read("password info", "message1", "unset", 74), "unset");
    EXPECT_EQ(ini.read("return info", "message1", "", 74), "1 Main St  [password info] Message1=0");
    // Not even when the line break is dressed up as overlong UTF-8.
    EXPECT_FALSE(ini.write("S", "K", "x\xC0\x8AInjected=1"));
    EXPECT_EQ(ini.read("S", "Injected", "unset", 74), "unset");
    EXPECT_FALSE(ini.write("a]b", "k", "v"));
    EXPECT_FALSE(ini.write("s", "k=v", "v"));
    EXPECT_FALSE(ini.write("s\n[t]", "k", "v"));
    EXPECT_FALSE(ini.write("s", "[t]", "v"));
    EXPECT_FALSE(ini.write("s", "  ;k", "v"));
}

TEST_F(Profile, EveryLineKeepsItsOwnLineEndAndASecondWriteChangesNothing) {
    ProfileFile ini(path);
    struct Case { std::string before, after; } cases[] = {
        {"; note\r\n[s]\nk=old\n", "; note\r\n[s]\nk=new\n"},
        {"[s]\r\nk=old\r\n; cr\r\r", "[s]\r\nk=new\r\n; cr\r\r"},
        {"[s]\rk=old\r; cr", "[s]\rk=new\r; cr\r"},
        {"x=1\r\r\n[s]\r\nk=old", "x=1\r\r\n[s]\r\nk=new\r\n"},
    };
    for (const auto& c : cases) {
        put(c.before);
        ASSERT_TRUE(ini.write("s", "k", "new"));
        EXPECT_EQ(contents(), c.after);
        ASSERT_TRUE(ini.write("s", "k", "new"));
        EXPECT_EQ(contents(), c.after);
    }
}

TEST_F(Profile, NamesWithSurroundingBlanksReadBackAndWriteOneLine) {
    ProfileFile ini(path);
    struct Case { const char* section; const char* key; } cases[] = {
        {" s ", "k"}, {"s", "\tk "}, {"  s", "  k  "},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(ini.write(c.section, c.key, "v1"));
        ASSERT_TRUE(ini.write(c.section, c.key, "v2"));
        EXPECT_EQ(ini.read(c.section, c.key, "unset", 74), "v2") << c.section << "/" << c.key;
        EXPECT_EQ(ini.read("s", "k", "unset", 74), "v2");
    }
    EXPECT_EQ(contents(), "[s]\nk=v2\n");
}

TEST_F(Profile, TextIsWindows1252OnDiskAndUtf8InMemory) {
    put("[return info]\nMessage1=M\xFCller \x80\n");
    ProfileFile ini(path);
    EXPECT_EQ(ini.read("return info", "message1", "", 74), "Müller €");
    ASSERT_TRUE(ini.write("return info", "Message2", "Straße"));
    EXPECT_NE(contents().find("Message2=Stra\xDF" "e"), std::string::npos);
    EXPECT_FALSE(ini.write("return info", "Message3", "Ωmega"));
    // Capacity counts characters, not bytes.
    EXPECT_EQ(ini.read("return info", "message1", "", 2), "Mü");
}

TEST_F(Profile, NewFilesAreTheUsersOwn) {
    ProfileFile ini(path);
    ASSERT_TRUE(ini.write("s", "k", "v"));
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(Profile, ConfigPathFollowsXdgConfigHome) {
    ::setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
    EXPECT_EQ(kelmarConfigPath("ADDRESS.INI"), (dir / "Kelmar" / "ADDRESS.INI").string());
    EXPECT_TRUE(fs::is_directory(dir / "Kelmar"));
    ::unsetenv("XDG_CONFIG_HOME");
}

TEST_F(Profile, CrLfAndALoneCrAllEndALine) {
    struct Case {
        const char* what;
        std::string bytes;
    };
    const Case cases[] = {
        {"CR", "[openfile info]\rMessage1=/home/a/home.bok\r[other]\rMessage1=no\r"},
        {"LF", "[openfile info]\nMessage1=/home/a/home.bok\n[other]\nMessage1=no\n"},
        {"CR LF", "[openfile info]\r\nMessage1=/home/a/home.bok\r\n[other]\r\nMessage1=no\r\n"},
        {"mixed", "[openfile info]\rMessage1=/home/a/home.bok\n[other]\r\nMessage1=no"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        put(c.bytes);
        ProfileFile ini(path);
        EXPECT_EQ(ini.read("openfile info", "Message1", "", 255), "/home/a/home.bok");
        // A write of a key that is there changes it in place, never adds a second one.
        ASSERT_TRUE(ini.write("openfile info", "Message1", "/home/a/new.bok"));
        EXPECT_EQ(ini.read("openfile info", "Message1", "", 255), "/home/a/new.bok");
        const std::string after = contents();
        EXPECT_EQ(after.find("Message1=/home/a/new.bok"), after.rfind("Message1=/home/a/new.bok"));
        EXPECT_NE(after.find("Message1=no"), std::string::npos);
        EXPECT_EQ(after.find("home.bok"), std::string::npos) << after;
    }
}

TEST_F(Profile, AValueEndsAtANul) {
    using namespace std::string_literals;
    put("[openfile info]\nMessage1=/home/a/home.bok\0/junk\nMessage2=x\n"s);
    ProfileFile ini(path);
    EXPECT_EQ(ini.read("openfile info", "Message1", "", 255), "/home/a/home.bok");
    EXPECT_EQ(ini.read("openfile info", "Message2", "", 255), "x");
    // Such a value could never read back as written.
    EXPECT_FALSE(ini.write("openfile info", "Message2", "a\0b"s));
    EXPECT_FALSE(ini.write("openfile info", "Mess\0age2"s, "a"));
}

TEST_F(Profile, WritingASecretMakesTheFileTheUsersAlone) {
    put("[password info]\nMessage1=1\n");
    ::chmod(path.c_str(), 0644);
    ProfileFile ini(path);
    ASSERT_TRUE(ini.write("password info", "Message3", "shown"));
    struct stat st {};
    ::stat(path.c_str(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0644u);  // nothing secret yet: the user's own mode stays
    ASSERT_TRUE(ini.writeSecret("password info", "Message2", "$argon2id$..."));
    ::stat(path.c_str(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(ini.read("password info", "Message2", "", 255), "$argon2id$...");
}
