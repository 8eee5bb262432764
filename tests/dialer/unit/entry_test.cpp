#include "entry.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>

TEST(FieldText, BehavesAsTheTextItHolds) {
    FieldText t;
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
    out << t;
    EXPECT_EQ(out.str(), "Müller, Ann!");
    t.clear();
    EXPECT_TRUE(t.empty());
    EXPECT_EQ(t, "");
}

TEST(FieldText, CopiesMovesAndTakesPartsOfItself) {
    FieldText a;
    a = "0123456789";
    FieldText b = a;
    b += "ab";
    EXPECT_EQ(a, "0123456789");
    a = a.view().substr(3, 4);  // its own text
    EXPECT_EQ(a, "3456");
    a += a.view();              // grows while reading itself
    EXPECT_EQ(a, "34563456");
    FieldText c = std::move(b);
    EXPECT_EQ(c, "0123456789ab");
    EXPECT_TRUE(b.empty());  // NOLINT: a moved-from field is empty
    Entry e, f;
    e.Comments = std::string(kMaxFieldLength, 'x');
    f = e;
    EXPECT_EQ(f, e);
    f.Comments += "y";
    EXPECT_FALSE(f == e);
}
