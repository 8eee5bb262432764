#include "cp1252.h"

#include <gtest/gtest.h>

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
