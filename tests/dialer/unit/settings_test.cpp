// ADDRESS.INI through ReadSetting and WriteSetting.
#include "settings.h"
#include "testdir.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>

using namespace std::string_literals;

class Settings : public TestDir {
protected:
    SettingsFile settings{path("ADDRESS.INI")};
};

TEST_F(Settings, MissingFileAndKeysReadAsTheDefault) {
    EXPECT_EQ(settings.ReadSetting(setting::Caption1), "");
    EXPECT_EQ(settings.ReadSetting(setting::ModemActive, "0"), "0");
    int port = 1;
    EXPECT_FALSE(settings.ReadNumber(setting::Port, port));
    EXPECT_EQ(port, 1);
    EXPECT_EQ(settings.ReadBookPath(), "");
    EXPECT_FALSE(std::filesystem::exists(settings.path()));
}

TEST_F(Settings, WritesCreateTheFileAndReadBack) {
    EXPECT_TRUE(settings.WriteSetting(setting::Caption1, "Birthday"));
    EXPECT_TRUE(settings.WriteSetting(setting::Caption2, "Spouse"));
    EXPECT_TRUE(settings.WriteSetting(setting::Port, "3"));
    EXPECT_EQ(settings.ReadSetting(setting::Caption1), "Birthday");
    EXPECT_EQ(settings.ReadSetting(setting::Caption2), "Spouse");
    int port = 1;
    EXPECT_TRUE(settings.ReadNumber(setting::Port, port));
    EXPECT_EQ(port, 3);
    EXPECT_EQ(slurp(settings.path()), "[Caption info]\nMessage1=Birthday\nMessage2=Spouse\n\n"
                                      "[commport info]\nMessage1=3\n");
}

TEST_F(Settings, SectionsAndKeysMatchWithoutRegardToCase) {
    settings.WriteSetting("Password info", "Message1", "1");
    EXPECT_EQ(settings.ReadSetting(setting::PasswordEnabled), "1");
    settings.WriteSetting("PASSWORD INFO", "message1", "0");
    EXPECT_EQ(settings.ReadSetting("password info", "MESSAGE1"), "0");
    EXPECT_EQ(slurp(settings.path()), "[Password info]\nMessage1=0\n");
}

TEST_F(Settings, ValuesAreCutTo74CharactersWhenRead) {
    const std::string long80(80, 'c');
    settings.WriteSetting(setting::Caption3, long80);
    EXPECT_EQ(settings.ReadSetting(setting::Caption3), std::string(74, 'c'));
    settings.WriteSetting(setting::ReturnAddress1, std::string(73, 'x') + "éü");
    EXPECT_EQ(settings.ReadSetting(setting::ReturnAddress1), std::string(73, 'x') + "é");
}

TEST_F(Settings, BookPathIsReadWholeEvenPast74Characters) {
    const std::string book = "/home/ann/Documents/Address books/Family and friends/" + std::string(60, 'f') + ".bok";
    EXPECT_TRUE(settings.WriteBookPath(book));
    EXPECT_EQ(settings.ReadBookPath(), book);
    EXPECT_EQ(settings.ReadSetting(setting::BookPath), book.substr(0, 74));
}

TEST_F(Settings, BookPathsComeBackAsTheyWere) {
    const std::string plain = "/home/zoë/Bücher/home.bok";
    for (const std::string& book : {plain, "/home/Ελένη/home.bok"s, "/home/ann/odd\nname .bok"s,
                                    "/home/ann/ends in a blank "s, "'quoted'"s, "file:///x%41.bok"s,
                                    "/home/ann/100%.bok"s, ""s}) {
        SCOPED_TRACE(book);
        settings.WriteBookPath(book);
        EXPECT_EQ(settings.ReadBookPath(), book);
    }
    settings.WriteBookPath(plain);
    EXPECT_EQ(settings.ReadSetting(setting::BookPath), plain);  // as the Windows program writes it
    settings.WriteBookPath("/home/Ελένη/home.bok");
    EXPECT_EQ(settings.ReadSetting(setting::BookPath), "file:///home/%CE%95%CE%BB%CE%AD%CE%BD%CE%B7/home.bok");
}

TEST_F(Settings, NumbersThatDoNotConvertLeaveTheSettingAsItWas) {
    struct Case {
        const char* text;
        bool taken;
        int value;
    } cases[] = {
        {"4", true, 4},          {" 12 ", true, 12},      {"-7", true, -7},
        {"+2", true, 2},         {"16777215", true, 16777215},
        {"", false, 99},         {"abc", false, 99},      {"12abc", false, 99},
        {"1.5", false, 99},      {"99999999999", false, 99}, {"- 3", false, 99},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        settings.WriteSetting(setting::TextColour, c.text);
        int colour = 99;
        EXPECT_EQ(settings.ReadNumber(setting::TextColour, colour), c.taken);
        EXPECT_EQ(colour, c.value);
    }
}

TEST_F(Settings, ValueThatWindows1252CannotHoldIsRefusedAndTheOldOneKept) {
    settings.WriteSetting(setting::Caption1, "Old");
    EXPECT_FALSE(settings.WriteSetting(setting::Caption1, "Ελένη"));
    EXPECT_EQ(settings.ReadSetting(setting::Caption1), "Old");
}

TEST_F(Settings, DefaultFileIsADDRESSINIInTheKelmarFolder) {
    const char* old = std::getenv("XDG_CONFIG_HOME");
    const std::string saved = old ? old : "";
    ::setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
    const SettingsFile user;
    if (old) ::setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    else ::unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(user.path(), (dir / "Kelmar" / "ADDRESS.INI").string());
}

TEST(SettingValues, ColourAndPasswordAsStored) {
    const Rgb red = DecodeColour(255), mixed = DecodeColour(0x123456);
    EXPECT_EQ((std::array{red.red, red.green, red.blue}), (std::array{255, 0, 0}));
    EXPECT_EQ((std::array{mixed.red, mixed.green, mixed.blue}), (std::array{0x56, 0x34, 0x12}));
    struct { const char* stored; const char* password; } cases[] = {
        {"", "    "}, {"ab", "ab  "}, {"abcd", "abcd"}, {"abcdef", "abcd"}, {"übär€", "übär"}, {"ü", "ü   "},
    };
    for (const auto& c : cases) EXPECT_EQ(BookPassword(c.stored), c.password) << c.stored;
}
