#include "colbox.h"

#include <gtest/gtest.h>

using ColBoxModule::Outline;

TEST(ColBoxModule, WidthSevenShadesFromTheEdgesToTheMiddle) {
    int width = 7, red = 128, green = 128, blue = 128;
    std::vector<Outline> outlines = ColBoxModule::frame(0, 0, 99, 59, width, red, green, blue, 196, 196, 255);

    ASSERT_EQ(outlines.size(), 10u);  // two outlines for each of five steps
    const int outer[] = {0, 1, 2, 3, 4};
    const int inner[] = {7, 6, 5, 4, 3};
    // Increments: (196-128)/3 = 22.67 -> 23, (255-128)/3 = 42.33 -> 42; blue is capped at 255.
    const int greys[] = {128, 151, 174, 197, 220};
    const int blues[] = {128, 170, 212, 254, 255};
    for (int k = 0; k < 5; ++k) {
        const Outline& o = outlines[2 * k];
        const Outline& i = outlines[2 * k + 1];
        EXPECT_EQ(o.left, outer[k]);
        EXPECT_EQ(o.top, outer[k]);
        EXPECT_EQ(o.right, 99 - outer[k]);
        EXPECT_EQ(o.bottom, 59 - outer[k]);
        EXPECT_EQ(i.left, inner[k]);
        EXPECT_EQ(i.bottom, 59 - inner[k]);
        for (const Outline* x : {&o, &i}) {
            EXPECT_EQ(x->red, greys[k]) << k;
            EXPECT_EQ(x->green, greys[k]) << k;
            EXPECT_EQ(x->blue, blues[k]) << k;
        }
    }
    // The call changes what it was given, as the original routine does.
    EXPECT_EQ(width, 2);
    EXPECT_EQ(red, 128 + 5 * 23);
    EXPECT_EQ(blue, 128 + 5 * 42);
}

TEST(ColBoxModule, HalvesRoundToTheEvenNeighbour) {
    struct Case { int start, end, width, firstIncrement; };
    // (end - start) / (width / 2): 5/2 = 2.5 -> 2, 7/2 = 3.5 -> 4, -5/2 = -2.5 -> -2.
    for (Case c : {Case{100, 105, 4, 2}, Case{100, 107, 4, 4}, Case{100, 95, 4, -2}}) {
        int width = c.width, r = c.start, g = c.start, b = c.start;
        auto outlines = ColBoxModule::frame(0, 0, 50, 50, width, r, g, b, c.end, c.end, c.end);
        ASSERT_GE(outlines.size(), 4u);
        EXPECT_EQ(outlines[2].red - outlines[0].red, c.firstIncrement) << c.end;
    }
}

TEST(ColBoxModule, WidthBelowTwoDrawsNothing) {
    for (int start : {0, 1}) {
        int width = start, r = 1, g = 1, b = 1;
        EXPECT_TRUE(ColBoxModule::frame(0, 0, 10, 10, width, r, g, b, 9, 9, 9).empty());
    }
}
