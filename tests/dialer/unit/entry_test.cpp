#include "entry.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <utility>

TEST(EntryField, BehavesAsTheTextItHolds) {
    Entry e;
    FieldRef t = e.field(Field::City);
    EXPECT_TRUE(t.empty());
    EXPECT_STREQ(t.c_str(), "");
    t = "Müller";
    EXPECT_EQ(t, "Müller");
    EXPECT_EQ(t.size(), std::strlen("Müller"));
    EXPECT_EQ(t.c_str()[t.size()], '\0');
    t += ", Ann";
    t += '!';
    EXPECT_EQ(t.str(), "Müller, Ann!");
    EXPECT_EQ(t + " x", "Müller, Ann! x");
    EXPECT_EQ(std::string("> ") + t, "> Müller, Ann!");
    std::ostringstream out;
    out << std::as_const(e).field(Field::City);
    EXPECT_EQ(out.str(), "Müller, Ann!");
    t.clear();
    EXPECT_TRUE(t.empty());
    EXPECT_EQ(e, Entry());  // no text left: the same as a new entry
}

// The fields share one block: changing one leaves its neighbours as they were.
TEST(EntryField, EachFieldKeepsItsOwnTextInTheSharedBlock) {
    Entry e;
    for (int f = 0; f < kFieldCount; ++f) e.field(Field(f)) = std::string(static_cast<std::size_t>(f), char('a' + f));
    e.field(Field::Address1) = "";
    e.field(Field::Comments) = "long comment";
    e.field(Field::LastName) = "Lee";
    for (int f = 0; f < kFieldCount; ++f) {
        const Field field = Field(f);
        std::string expected(static_cast<std::size_t>(f), char('a' + f));
        if (field == Field::Address1) expected = "";
        if (field == Field::Comments) expected = "long comment";
        if (field == Field::LastName) expected = "Lee";
        EXPECT_EQ(std::as_const(e).field(field), expected) << FieldLabel(field);
        EXPECT_EQ(e.text(field).data()[e.text(field).size()], '\0');
    }
    std::array<std::string_view, kFieldCount> texts{};
    texts[9] = "Wales";  // tenth in the file: Country
    EXPECT_EQ(Entry::fromFileOrder(texts).field(Field::Country), "Wales");
}

TEST(EntryField, CopiesMovesAndTakesPartsOfItself) {
    Entry e;
    FieldRef a = e.field(Field::Email);
    a = "0123456789";
    Entry copy = e;
    copy.field(Field::Email) += "ab";
    EXPECT_EQ(a, "0123456789");
    a = a.view().substr(3, 4);  // its own text
    EXPECT_EQ(a, "3456");
    a += a.view();              // grows while reading itself
    EXPECT_EQ(a, "34563456");
    Entry moved = std::move(copy);
    EXPECT_EQ(moved.field(Field::Email), "0123456789ab");
    Entry f;
    e.field(Field::Comments) = std::string(kMaxFieldLength, 'x');
    f = e;
    EXPECT_EQ(f, e);
    f.field(Field::Comments) += "y";
    EXPECT_FALSE(f == e);
}
