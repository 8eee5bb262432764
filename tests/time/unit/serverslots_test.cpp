#include "serverslots.h"

#include <gtest/gtest.h>

TEST(ServerSlots, LowestFreeElementFirstAndNoneWhenAllBusy) {
    ServerSlots slots;
    for (int expected = 1; expected <= ServerSlots::kCount; ++expected) ASSERT_EQ(slots.take(), expected);
    EXPECT_EQ(slots.busyCount(), 100);
    EXPECT_EQ(slots.take(), 0);

    slots.release(42);
    slots.release(7);
    EXPECT_FALSE(slots.inUse(7));
    EXPECT_EQ(slots.take(), 7);
    EXPECT_EQ(slots.take(), 42);
    EXPECT_EQ(slots.take(), 0);

    // The listener and numbers outside the array are never elements.
    slots.release(0);
    slots.release(101);
    EXPECT_FALSE(slots.inUse(0));
    EXPECT_FALSE(slots.inUse(101));
    EXPECT_EQ(slots.busyCount(), 100);
}
