#include "cp1252.h"
#include "utf8.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

TEST(Cp1252, EveryByteSurvivesARoundTrip) {
    std::string all;
    for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
    auto back = cp1252::fromUtf8(cp1252::toUtf8(all));
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, all);
}

TEST(Cp1252, ConvertsTheCharactersWindowsFilesHold) {
    struct Case { std::string bytes, utf8; } cases[] = {
        {"\x80", "€"}, {"\xFC", "ü"}, {"\x9F", "Ÿ"}, {"\x85", "…"}, {"M\xFCller", "Müller"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(cp1252::toUtf8(c.bytes), c.utf8);
        EXPECT_EQ(cp1252::fromUtf8(c.utf8), c.bytes);
    }
}

TEST(Cp1252, RefusesWhatItCannotHold) {
    EXPECT_FALSE(cp1252::fromUtf8("Ω").has_value());
    EXPECT_FALSE(cp1252::fromUtf8("日本").has_value());
    EXPECT_FALSE(cp1252::fromUtf8("\xC3").has_value());  // cut UTF-8 sequence
    EXPECT_FALSE(cp1252::canEncode(U'Ω'));
    EXPECT_TRUE(cp1252::canEncode(U'€'));
    EXPECT_TRUE(cp1252::canEncode(U'é'));
}

TEST(Cp1252, RefusesEveryFormThatIsNotShortestUtf8) {
    const char* invalid[] = {
        "x\xC0\x8AInjected=1",  // overlong line break
        "\xC1\xBF",             // overlong DEL
        "\xE0\x80\xAF",         // overlong '/'
        "\xF0\x80\x80\xAF",     // overlong '/' in four bytes
        "\xED\xA0\x80",         // surrogate half
        "\xF4\x90\x80\x80",     // beyond U+10FFFF
        "\xF5\x80\x80\x80", "\xFF", "\x80",
    };
    for (const char* s : invalid) EXPECT_FALSE(cp1252::fromUtf8(s).has_value()) << s;
    // The shortest forms nearest those edges still convert.
    EXPECT_EQ(cp1252::fromUtf8("\xC2\x81"), "\x81");  // U+0081, an undefined byte's C1 twin
    EXPECT_EQ(cp1252::fromUtf8("\xC3\xBF"), "\xFF");
}

TEST(Cp1252, CaseOfTheLettersItHolds) {
    const struct {
        char32_t capital, small;
    } letters[] = {{U'A', U'a'}, {U'Z', U'z'}, {0xC0, 0xE0}, {0xDE, 0xFE}, {0x160, 0x161},
                   {0x152, 0x153}, {0x17D, 0x17E}, {0x178, 0xFF}};
    for (const auto& l : letters) {
        EXPECT_EQ(cp1252::upperCase(l.small), l.capital) << std::uint32_t(l.small);
        EXPECT_EQ(cp1252::lowerCase(l.capital), l.small) << std::uint32_t(l.capital);
        EXPECT_EQ(cp1252::upperCase(l.capital), l.capital);
        EXPECT_EQ(cp1252::lowerCase(l.small), l.small);
    }
    // Not letters, or letters without a pair here: unchanged.
    for (char32_t c : {U'1', U' ', char32_t(0xD7), char32_t(0xF7), char32_t(0xDF), char32_t(0x20AC), char32_t(0x3B1)}) {
        EXPECT_EQ(cp1252::upperCase(c), c) << std::uint32_t(c);
        EXPECT_EQ(cp1252::lowerCase(c), c) << std::uint32_t(c);
    }
}

TEST(Utf8, OnlyWellFormedTextIsValid) {
    const std::pair<std::string, bool> cases[] = {
        {"", true}, {"plain", true}, {"Köln €😀", true},
        {"\xC3", false},              // cut short
        {"\xC0\x80", false},          // an overlong NUL
        {"\xE0\x80\xAF", false},      // an overlong slash
        {"\xED\xA0\x80", false},      // a surrogate
        {"\xF4\x90\x80\x80", false},  // past U+10FFFF
        {"\x80", false},              // a continuation byte alone
        {"\xE9t\xE9", false},         // Windows-1252, not UTF-8
    };
    for (const auto& [text, valid] : cases) EXPECT_EQ(utf8::isValid(text), valid) << text;
}
