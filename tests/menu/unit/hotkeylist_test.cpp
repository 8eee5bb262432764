#include "hotkeylist.h"

#include "recordingprinter.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using ::testing::ElementsAre;

namespace {

std::vector<std::string> descriptions(const std::vector<CatalogueEntry>& entries) {
    std::vector<std::string> out;
    for (const CatalogueEntry& e : entries) out.push_back(fieldValue(e.description));
    return out;
}

}  // namespace

TEST(HotkeyList, FontSizeFromEightToFourteen) {
    struct Case {
        const char* text;
        std::optional<double> size;
    };
    const Case cases[] = {
        {"8", 8}, {"9", 9}, {"10", 10}, {"14", 14}, {" 12 ", 12}, {"9.5", 9.5},
        {"7", std::nullopt}, {"15", std::nullopt}, {"14.5", std::nullopt}, {"", std::nullopt},
        {"ten", std::nullopt}, {"10pt", std::nullopt}, {"-10", std::nullopt}, {"nan", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(listFontSize(c.text), c.size) << '"' << c.text << '"';
}

TEST(HotkeyList, SortsByStoredDescriptionCharacterCodeFirst) {
    const std::vector<CatalogueEntry> entries = {
        makeEntry("b", "/bin/b", "F2", 1), makeEntry("a", "/bin/a", "F3", 1), makeEntry("C", "/bin/C", "F4", 1),
        makeEntry("a ", "/bin/a2", "F5", 1), makeEntry("\xC3\xA9t\xC3\xA9", "/bin/e", "F6", 1),  // "été"
        makeEntry("ab", "/bin/ab", "F7", 1)};
    const std::vector<CatalogueEntry> sorted = sortedByDescription(entries);
    // "a" and "a " are the same padded value: the exchange loop keeps the
    // first one first here.
    EXPECT_THAT(descriptions(sorted), ElementsAre("C", "a", "a", "ab", "b", "\xC3\xA9t\xC3\xA9"));
    EXPECT_EQ(fieldValue(sorted[1].target), "/bin/a");
    EXPECT_EQ(sorted[0], entries[2]);   // every field moves with its entry
}

TEST(HotkeyList, PrintsHeaderRuleAndPaddedRows) {
    std::vector<CatalogueEntry> entries = {makeEntry("Editor", "/usr/bin/mousepad", "CTRL+ALT+N", 1),
                                           makeEntry(std::string(40, 'W'), "/bin/w", "SHIFT+CTRL+ALT+F12", 1),
                                           makeEntry("Gone", "/bin/gone", "F9", 1)};
    entries[2].deleted = 1;
    RecordingPrinter printer;
    printHotkeyList(printer, entries);
    ASSERT_TRUE(printer.endJob().ok());
    const std::string hotkey1 = fitField("CTRL+ALT+N", 25);
    EXPECT_THAT(printer.texts(),
                ElementsAre("", "DESCRIPTION" + std::string(49, ' ') + "HOTKEY", std::string(170, '-'),
                            fitField("Editor", 40) + std::string(20, ' ') + hotkey1,
                            std::string(40, 'W') + std::string(20, ' ') + fitField("SHIFT+CTRL+ALT+F12", 25)));
}
