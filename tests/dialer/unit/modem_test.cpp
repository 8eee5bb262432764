// The modem's commands, its dial titles, the devices of the four ports and
// the hashed book password.
#include "bookpassword.h"
#include "fakeserial.h"
#include "modem.h"
#include "testdir.h"

#include <cerrno>

#include <gtest/gtest.h>

TEST(Modem, CommandsAndTitles) {
    EXPECT_EQ(modem::DialCommand("555 0100"), "ATDT555 0100\r");
    EXPECT_EQ(modem::DialCommand(""), "ATDT\r");
    EXPECT_EQ(modem::HangUpCommand(), "ATH\r");
    EXPECT_EQ(modem::DialTitle("Ombrel", "555"), "Ombrel                          Dialing  555");
    EXPECT_EQ(modem::DialTitle("Zenu", "1"), "Zenu" + std::string(26, ' ') + "Dialing  1");
}

class ModemDevices : public TestDir {};

TEST_F(ModemDevices, PortsAreTheFirstFourSerialLinesUnlessNamed) {
    const SettingsFile settings(path("ADDRESS.INI"));
    EXPECT_EQ(modem::DeviceOf(1, settings), "/dev/ttyS0");
    EXPECT_EQ(modem::DeviceOf(4, settings), "/dev/ttyS3");
    settings.WriteSetting("commport info", "Device2", "/dev/ttyACM0");
    EXPECT_EQ(modem::DeviceOf(2, settings), "/dev/ttyACM0");
    EXPECT_EQ(modem::DeviceOf(1, settings), "/dev/ttyS0");

    Modem m(nullptr, settings);
    EXPECT_EQ(m.portNumber(), 1);
    m.setPortNumber(0);
    m.setPortNumber(-3);
    EXPECT_EQ(m.portNumber(), 1);
    m.setPortNumber(6);
    EXPECT_EQ(m.portNumber(), 6);
    EXPECT_FALSE(m.Dial("1").ok());  // no line at all
}

TEST_F(ModemDevices, TheLineIsOpenOnlyForADialAndClosedAfterAFailure) {
    const SettingsFile settings(path("ADDRESS.INI"));
    settings.WriteSetting("commport info", "Device3", "/dev/modem3");
    FakeSerialLine line;
    Modem m(&line, settings);
    ASSERT_TRUE(m.Dial("12").ok());
    ASSERT_TRUE(m.Dial("34").ok());  // still open: not opened again
    EXPECT_EQ(line.opened, std::vector<std::string>{"/dev/ttyS0"});
    ASSERT_TRUE(m.HangUp().ok());
    EXPECT_FALSE(m.isOpen());
    EXPECT_EQ(line.written, "ATDT12\rATDT34\rATH\r");
    EXPECT_FALSE(m.HangUp().ok());  // nothing to hang up

    m.setPortNumber(3);
    ASSERT_TRUE(m.Dial("5").ok());
    EXPECT_EQ(line.opened.back(), "/dev/modem3");
    m.setPortNumber(3);  // the same port: the line stays
    EXPECT_TRUE(m.isOpen());
    m.setPortNumber(2);  // another port: closed first
    EXPECT_FALSE(m.isOpen());

    line.failWrite = true;
    EXPECT_FALSE(m.Dial("6").ok());
    EXPECT_FALSE(m.isOpen());  // left for other programs
    line.failWrite = false;
    line.failOpen = true;
    EXPECT_EQ(m.Dial("7").code(), EBUSY);
    // A number the 8-bit line cannot carry, or one that would end the
    // command and start another, is refused before the line opens.
    line.failOpen = false;
    const std::size_t opens = line.opened.size();
    for (const char* number : {"\xe2\x98\x8e", "555\rATS0=1", "555\n", "1\x1b"})
        EXPECT_EQ(m.Dial(number).code(), EINVAL) << number;
    // Nor is a number without a digit: the modem would only go off-hook.
    m.close();
    const std::string before = line.written;
    for (const char* number : {"", " ", "ext.", "*#", "--"}) {
        const Status refused = m.Dial(number);
        EXPECT_EQ(refused.code(), EINVAL) << number;
        EXPECT_EQ(refused.text(), "the number has no digits") << number;
    }
    EXPECT_EQ(line.written, before);
    EXPECT_EQ(line.opened.size(), opens);
    ASSERT_TRUE(m.Dial("+49 (89) 555-01,23;").ok());  // what dial strings hold
    EXPECT_TRUE(line.written.ends_with("ATDT+49 (89) 555-01,23;\r"));
}

TEST(BookPassword, HashedFourCharactersCaseSensitive) {
    const std::optional<std::string> hash = password::Hash("AbCd");
    ASSERT_TRUE(hash);
    EXPECT_TRUE(password::IsHash(*hash));
    EXPECT_EQ(hash->find("AbCd"), std::string::npos);
    EXPECT_NE(*hash, *password::Hash("AbCd"));  // salted

    struct {
        const char* typed;
        password::Login login;
    } cases[] = {
        {"AbCd", password::Login::Right},
        {"abcd", password::Login::Wrong},
        {"ABCD", password::Login::Wrong},
        {"AbC", password::Login::Wrong},
        {"AbCde", password::Login::Wrong},
        {"", password::Login::Wrong},
    };
    for (const auto& c : cases) EXPECT_EQ(password::CheckLogin(*hash, c.typed), c.login) << c.typed;

    // Shorter passwords are padded to four; longer ones cut.
    EXPECT_EQ(password::CheckLogin(*password::Hash("ab"), "ab  "), password::Login::Right);
    EXPECT_EQ(password::CheckLogin(*password::Hash("ab"), "ab"), password::Login::Wrong);
    EXPECT_EQ(password::CheckLogin(*password::Hash("abcdef"), "abcd"), password::Login::Right);
}

TEST(BookPassword, AClearValueFromWindowsOpensAsItWas) {
    struct {
        const char* stored;
        const char* typed;
        password::Login login;
    } cases[] = {
        {"Tr5x", "Tr5x", password::Login::RightButClear},
        {"Tr5x", "tr5x", password::Login::Wrong},
        {"ab", "ab  ", password::Login::RightButClear},
        {"ab", "ab", password::Login::Wrong},
        {"", "    ", password::Login::RightButClear},
        {"$argon2id$broken", "$arg", password::Login::Wrong},
    };
    for (const auto& c : cases)
        EXPECT_EQ(password::CheckLogin(c.stored, c.typed), c.login) << c.stored << "/" << c.typed;
}
