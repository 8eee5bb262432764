// What the printing window prints: envelope, one-entry sheet, whole book.
#include "printing.h"

#include "recordingprinter.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

namespace {

Entry make(std::initializer_list<std::pair<Field, const char*>> fields) {
    Entry e;
    for (const auto& [f, text] : fields) e.field(f) = text;
    return e;
}

Entry full() {
    return make({{Field::FirstName, "Ann"}, {Field::LastName, "Lee"}, {Field::Address1, "1 High St"},
                 {Field::Address2, "Flat 2"}, {Field::City, "Leeds"}, {Field::State, "W Yorks"},
                 {Field::Country, "UK"}, {Field::Postcode, "LS1 1AA"}, {Field::Email, "ann@example.org"},
                 {Field::Web, "example.org"}, {Field::HomePhone, "0113 1"}, {Field::WorkPhone, "0113 2"},
                 {Field::Pager, "0113 3"}, {Field::Cell, "07700 4"}, {Field::Custom1, "May 1"},
                 {Field::Custom2, "Bo"}, {Field::Custom3, "Cat"}, {Field::Comments, "Likes tea"}});
}

const std::string kIndent(67, ' ');

}  // namespace

TEST(Printing, EnvelopeOfAnEntryWithOnlyAFirstName) {
    RecordingPrinter p;
    PrintEnvelope(p, {"Kelmar Ltd", "2 Low Rd", "York", ""}, make({{Field::FirstName, "Ann"}}));
    ASSERT_TRUE(p.endJob().ok());
    EXPECT_THAT(p.texts(), ElementsAre("Kelmar Ltd", "2 Low Rd", "York", "", " ", " ", " ", " ", " ",
                                       kIndent + "Ann ", kIndent + " ", kIndent + " ", kIndent + " "));
    for (int i = 0; i < 9; ++i) EXPECT_EQ(p.lines[static_cast<std::size_t>(i)].size, 12) << i;
    for (int i = 9; i < 13; ++i) EXPECT_EQ(p.lines[static_cast<std::size_t>(i)].size, 14) << i;
    EXPECT_EQ(p.lines[0].font, "arial");
}

TEST(Printing, EnvelopeAddresseeLines) {
    RecordingPrinter p;
    PrintEnvelope(p, {}, full());
    ASSERT_TRUE(p.endJob().ok());
    const std::vector<std::string> lines = p.texts();
    ASSERT_EQ(lines.size(), 13u);
    EXPECT_THAT(std::vector<std::string>(lines.begin() + 9, lines.end()),
                ElementsAre(kIndent + "Ann Lee", kIndent + "1 High St Flat 2", kIndent + "Leeds W Yorks",
                            kIndent + "UK LS1 1AA"));
}

TEST(Printing, SheetHasElevenLinesWithTheCaptions) {
    struct Case {
        CustomCaptions captions;
        std::string line9, line10;
    };
    const Case cases[] = {
        {{"Birthday", "Spouse", "Pet"}, "(Birthday) May 1 (Spouse) Bo", "(Pet) Cat"},
        {{"", "", ""}, "() May 1 () Bo", "() Cat"},
    };
    for (const Case& c : cases) {
        RecordingPrinter p;
        PrintSheet(p, full(), c.captions);
        ASSERT_TRUE(p.endJob().ok());
        EXPECT_THAT(p.texts(), ElementsAre("Ann Lee", "1 High St Flat 2", "Leeds W Yorks", "UK LS1 1AA",
                                           "ann@example.org", "example.org", "(Home) 0113 1 (Work) 0113 2",
                                           "(Fax) 0113 3 (Cell) 07700 4", c.line9, c.line10,
                                           "(Comments) Likes tea"));
        EXPECT_EQ(p.lines.back().size, 12);
    }
}

TEST(Printing, AllEntriesSortedByCharacterCodeNumberedWithoutGaps) {
    Book book;
    book.AddEntry(make({{Field::LastName, "Brown"}, {Field::FirstName, "Bo"}, {Field::Comments, "secret"}}));
    book.AddEntry(make({{Field::LastName, "Zed"}, {Field::FirstName, "Gone"}}));
    book.AddEntry(make({{Field::LastName, "adams"}, {Field::FirstName, "Al"}}));
    book.AddEntry(make({{Field::LastName, "Clark"}, {Field::FirstName, "Cy"}, {Field::WorkPhone, "1"},
                        {Field::HomePhone, "2"}, {Field::Cell, "3"}, {Field::Pager, "4"}, {Field::Address1, "A1"},
                        {Field::City, "Ci"}, {Field::Postcode, "P"}, {Field::Country, "Co"},
                        {Field::Email, "e@x"}, {Field::Web, "w"}, {Field::Custom1, "c1"}}));
    book.DeleteItem(book.names().rowOfLink(1));

    RecordingPrinter p;
    const std::vector<int> moved = PrintAllEntries(p, book, {"", "Spouse", ""});
    ASSERT_TRUE(p.endJob().ok());
    EXPECT_THAT(p.texts(), ElementsAreArray(std::vector<std::string>{
                               " 1 ", "Bo Brown (WH)  (HM)  (Cell)  (Fax) ", "     ", "(Email)  (WWW) ",
                               "()  (Spouse)  () ",
                               " 2 ", "Cy Clark (WH) 1 (HM) 2 (Cell) 3 (Fax) 4", "A1  Ci  P Co", "(Email) e@x (WWW) w",
                               "() c1 (Spouse)  () ",
                               " 3 ", "Al adams (WH)  (HM)  (Cell)  (Fax) ", "     ", "(Email)  (WWW) ",
                               "()  (Spouse)  () "}));
    EXPECT_EQ(p.lines[0].size, 12);

    // The book itself is in that order, the deleted entry with its mark, and
    // every list item still leads to its own entry.
    std::vector<std::string> order;
    for (const Entry& e : book.entries()) order.push_back(e.field(Field::LastName));
    EXPECT_THAT(order, ElementsAre("Brown", "Clark", "Zed", "adams"));
    EXPECT_EQ(book.at(2).Deleted, 1);
    EXPECT_THAT(moved, ElementsAre(0, 2, 3, 1));
    for (int r = 0; r < book.names().size(); ++r)
        EXPECT_EQ(book.names().text(r), ListText(book.at(book.names().link(r))));
}

TEST(Printing, EqualLastNamesEndWhereTheExchangeLoopPutsThem) {
    Book book;
    for (const char* first : {"1", "2", "3", "4"})
        book.AddEntry(make({{Field::LastName, (first[0] - '0') % 2 ? "Bee" : "Ash"}, {Field::FirstName, first}}));
    RecordingPrinter p;
    PrintAllEntries(p, book, {});
    std::vector<std::string> firsts;
    for (const Entry& e : book.entries()) firsts.push_back(e.field(Field::FirstName));
    EXPECT_THAT(firsts, ElementsAre("2", "4", "3", "1"));
}
