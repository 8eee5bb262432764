// The clipboard window's two layouts.
#include "clipboardtext.h"

#include <gtest/gtest.h>

namespace {

Entry full() {
    Entry e;
    e.field(Field::FirstName) = "Ann";
    e.field(Field::LastName) = "Lee";
    e.field(Field::Address1) = "1 High St";
    e.field(Field::Address2) = "Flat 2";
    e.field(Field::City) = "Leeds";
    e.field(Field::State) = "W Yorks";
    e.field(Field::Country) = "UK";
    e.field(Field::Postcode) = "LS1 1AA";
    e.field(Field::Email) = "ann@example.org";
    e.field(Field::Web) = "example.org";
    e.field(Field::HomePhone) = "0113 1";
    e.field(Field::WorkPhone) = "0113 2";
    e.field(Field::Pager) = "0113 3";
    e.field(Field::Cell) = "07700 4";
    e.field(Field::Custom1) = "May 1";
    e.field(Field::Custom2) = "Bo";
    e.field(Field::Custom3) = "Cat";
    e.field(Field::Comments) = "Likes tea";
    return e;
}

}  // namespace

TEST(ClipboardText, MailingAddressIsFourLinesWithoutAFinalBreak) {
    EXPECT_EQ(MailingAddressText(full()), "Ann Lee\r\n1 High St Flat 2\r\nLeeds W Yorks\r\nUK LS1 1AA");
    EXPECT_EQ(MailingAddressText(Entry{}), " \r\n \r\n \r\n ");
}

TEST(ClipboardText, AllOfEntryAddsContactsCustomFieldsAndComments) {
    EXPECT_EQ(AllOfEntryText(full(), {"Birthday", "Spouse", "Pet"}),
              "Ann Lee\r\n1 High St Flat 2\r\nLeeds W Yorks\r\nUK LS1 1AA\r\n"
              "(Email) ann@example.org\r\n"
              "(WWW) example.org\r\n"
              "(Home) 0113 1 (Work) 0113 2\r\n"
              "(Fax) 0113 3 (Cell) 07700 4\r\n"
              "(Birthday) May 1 (Spouse) Bo\r\n"
              "(Pet) Cat\r\n"
              "(Comments) Likes tea");
}

TEST(ClipboardText, EmptyCaptionsGiveLinesBeginningWithEmptyBrackets) {
    const std::string text = AllOfEntryText(full(), {"", "", ""});
    EXPECT_NE(text.find("\r\n() May 1 () Bo\r\n() Cat\r\n"), std::string::npos) << text;
}
