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
