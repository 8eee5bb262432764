#include "catalogue.h"

#include "menutestutil.h"

#include <gtest/gtest.h>

#include <sys/stat.h>


namespace {

// One record laid out by hand from the documented offsets.
std::string record(const std::string& description, const std::string& target,
                   const std::string& display, const std::string& match, const std::string& saved,
                   int active, int kind, int deleted) {
    std::string r(371, ' ');
    r.replace(0, description.size(), description);
    r.replace(40, target.size(), target);
    r.replace(290, display.size(), display);
    r.replace(315, match.size(), match);
    r.replace(340, saved.size(), saved);
    auto put = [&](std::size_t at, int v) {
        r[at] = static_cast<char>(v & 0xFF);
        r[at + 1] = static_cast<char>((v >> 8) & 0xFF);
    };
    put(365, active);
    put(367, kind);
    put(369, deleted);
    return r;
}

std::string editorRecord() {
    return record("Editor", "/usr/bin/mousepad", "CTRL+ALT+N", "Ctrl+alt+n", "Ctrl+alt+n", 1, 1, 0);
}
std::string panelRecord() {
    return record("Control Panel", "Control Panel", "F9", "F9", "F9", 1, 2, 0);
}

TEST(MenuCatalogue, RecordLayout) {
    const CatalogueEntry e = decodeRecord(record("Caf\xE9", "/opt/x", "ALT+ S", "ffff", "Alt+ s", 0, -2, 1));
    EXPECT_EQ(e.description, fitField("Café", 40));
    EXPECT_EQ(e.description.size(), 40u + 1);  // é is two bytes in UTF-8, one character
    EXPECT_EQ(fieldValue(e.target), "/opt/x");
    EXPECT_EQ(e.hotkeyDisplay, fitField("ALT+ S", 25));
    EXPECT_EQ(fieldValue(e.hotkeyMatch), "ffff");
    EXPECT_EQ(fieldValue(e.hotkeySaved), "Alt+ s");
    EXPECT_EQ(e.active, 0);
    EXPECT_EQ(e.kind, -2);
    EXPECT_EQ(e.deleted, 1);
    EXPECT_EQ(encodeRecord(e), record("Caf\xE9", "/opt/x", "ALT+ S", "ffff", "Alt+ s", 0, -2, 1));
}

TEST(MenuCatalogue, FieldsArePaddedAndCutByCharacters) {
    EXPECT_EQ(fitField("ab", 4), "ab  ");
    EXPECT_EQ(fitField("abcdef", 4), "abcd");
    EXPECT_EQ(fitField("ééééé", 3), "ééé");
    EXPECT_EQ(fieldValue("  a b   "), "  a b");
    EXPECT_EQ(fieldValue("    "), "");
    const CatalogueEntry e = makeEntry(std::string(45, 'x'), "/bin/true", "SHIFT+CTRL+ALT+ S", kKindOpen);
    EXPECT_EQ(e.description, std::string(40, 'x'));
    EXPECT_EQ(e.hotkeyMatch, "Shift+ctrl+alt+ s        ");
    EXPECT_EQ(e.hotkeySaved, e.hotkeyMatch);
    EXPECT_EQ(e.active, 1);
    EXPECT_EQ(listLine(e), std::string(40, 'x') + "\t   " + "SHIFT+CTRL+ALT+ S        ");
    EXPECT_TRUE(canStoreText("Café €"));
    EXPECT_FALSE(canStoreText("日本"));
    EXPECT_EQ(backupName("key.bok"), "key.bak");
    EXPECT_EQ(backupName("/x/y/key.bok"), "/x/y/key.bak");
}

TEST(MenuCatalogue, LoadCountsWholeRecordsAndIgnoresAPartialOne) {
    ScratchFolder dir;
    const std::string path = dir.file("key.bok");
    const std::string twoRecords = editorRecord() + panelRecord();
    for (const std::string& bytes : {twoRecords, twoRecords + std::string(58, 'z')}) {
        spit(path, bytes);
        Catalogue catalogue;
        RecordingList list;
        ASSERT_TRUE(catalogue.load(path, list).ok());
        ASSERT_EQ(catalogue.size(), 2);
        EXPECT_EQ(fieldValue(catalogue.entries()[0].description), "Editor");
        EXPECT_EQ(catalogue.entries()[1].kind, kKindFunction);
        ASSERT_EQ(list.lines.size(), 2u);
        EXPECT_EQ(list.lines[0], fitField("Editor", 40) + "\t   " + fitField("CTRL+ALT+N", 25));
        EXPECT_EQ(list.clears, 0);
    }
    // The 800-byte file becomes the backup; the new file is two whole records.
    Catalogue catalogue;
    RecordingList list;
    catalogue.load(path, list);
    ASSERT_TRUE(catalogue.save().ok());
    EXPECT_EQ(slurp(path), twoRecords);
    EXPECT_EQ(slurp(dir.file("key.bak")).size(), 800u);
}

TEST(MenuCatalogue, MissingFileIsCreatedEmptyAndFirstAppendGetsIndexZero) {
    ScratchFolder dir;
    const std::string path = dir.file("key.bok");
    Catalogue catalogue;
    RecordingList list;
    ASSERT_TRUE(catalogue.load(path, list).ok());
    EXPECT_TRUE(catalogue.empty());
    EXPECT_TRUE(list.lines.empty());
    EXPECT_TRUE(std::filesystem::exists(path));

    CatalogueEntry entry = makeEntry("Editor", "/usr/bin/mousepad", "CTRL+ALT+N", kKindOpen);
    entry.active = 0;  // append activates
    ASSERT_TRUE(catalogue.append(entry, list).ok());
    EXPECT_EQ(catalogue.entries()[0].active, 1);
    ASSERT_EQ(list.lines.count(0), 1u);
    EXPECT_EQ(slurp(path), editorRecord());
    ASSERT_TRUE(catalogue.append(makeEntry("Panel", "Control Panel", "F9", kKindFunction), list).ok());
    EXPECT_EQ(list.lines.count(1), 1u);
    EXPECT_EQ(slurp(path).size(), 742u);
}

TEST(MenuCatalogue, BareNameIsRelativeToTheCurrentFolder) {
    ScratchFolder dir;
    {
        InFolder inside(dir.path());
        Catalogue catalogue;
        RecordingList list;
        EXPECT_TRUE(catalogue.load(kCatalogueFileName, list).ok());
        EXPECT_TRUE(catalogue.append(makeEntry("A", "/a", "F2", kKindOpen), list).ok());
        EXPECT_TRUE(catalogue.append(makeEntry("B", "/b", "F3", kKindOpen), list).ok());
    }
    EXPECT_EQ(slurp(dir.file("key.bok")).size(), 742u);
    EXPECT_EQ(slurp(dir.file("key.bak")).size(), 371u);
}

TEST(MenuCatalogue, SaveSkipsDeletedEntriesAndReloadRenumbers) {
    ScratchFolder dir;
    const std::string path = dir.file("key.bok");
    spit(path, editorRecord() + panelRecord() +
                   record("Third", "/bin/third", "F4", "F4", "F4", 1, 1, 0));
    Catalogue catalogue;
    RecordingList list;
    catalogue.load(path, list);
    catalogue.entries()[1].deleted = 1;
    ASSERT_TRUE(catalogue.save(path).ok());
    EXPECT_EQ(slurp(path), editorRecord() + record("Third", "/bin/third", "F4", "F4", "F4", 1, 1, 0));
    EXPECT_EQ(slurp(dir.file("key.bak")).size(), 3u * 371);

    list.clear();
    catalogue.load(path, list);
    ASSERT_EQ(catalogue.size(), 2);
    EXPECT_EQ(fieldValue(catalogue.entries()[1].description), "Third");
    EXPECT_EQ(list.lines.size(), 2u);
    EXPECT_EQ(list.lines.count(1), 1u);
    // Any deleted value other than 1 means present.
    catalogue.entries()[0].deleted = 2;
    ASSERT_TRUE(catalogue.save(path).ok());
    EXPECT_EQ(slurp(path).size(), 742u);
}

TEST(MenuCatalogue, DamagedFileLoadsWithoutHarm) {
    ScratchFolder dir;
    const std::string path = dir.file("key.bok");
    std::string noise;
    for (int i = 0; i < 371 * 3 + 17; ++i) noise.push_back(static_cast<char>((i * 131 + 7) & 0xFF));
    spit(path, noise);
    Catalogue catalogue;
    RecordingList list;
    ASSERT_TRUE(catalogue.load(path, list).ok());
    ASSERT_EQ(catalogue.size(), 3);
    // Whatever the bytes, they round-trip unchanged.
    ASSERT_TRUE(catalogue.save().ok());
    EXPECT_EQ(slurp(path), noise.substr(0, 3 * 371));
}

TEST(MenuCatalogue, LoadErrorIsReported) {
    ScratchFolder dir;
    std::filesystem::create_directory(dir.file("folder.bok"));
    ASSERT_EQ(::mkfifo(dir.file("fifo.bok").c_str(), 0600), 0);
    for (const char* name : {"folder.bok", "fifo.bok", "missing/key.bok"}) {
        Catalogue catalogue;
        catalogue.entries().push_back(makeEntry("Old", "/old", "F2", kKindOpen));
        RecordingList list;
        const Status status = catalogue.load(dir.file(name), list);
        EXPECT_FALSE(status.ok()) << name;
        EXPECT_NE(status.code(), 0) << name;
        EXPECT_EQ(errorTitle(status), std::to_string(status.code()) + ":" + status.text());
        EXPECT_TRUE(catalogue.empty()) << name;
        EXPECT_TRUE(list.lines.empty()) << name;
    }
}

TEST(MenuCatalogue, FailedSaveKeepsFileAndBackup) {
    ScratchFolder dir;
    const std::string path = dir.file("key.bok");
    spit(path, editorRecord());
    // A backup name that cannot be replaced makes the save fail half-way.
    std::filesystem::create_directory(dir.file("key.bak"));
    spit(dir.file("key.bak/old"), "old backup");
    Catalogue catalogue;
    RecordingList list;
    catalogue.load(path, list);
    catalogue.entries()[0].kind = kKindFunction;
    const Status status = catalogue.save();
    EXPECT_FALSE(status.ok());
    EXPECT_NE(status.code(), 0);
    EXPECT_FALSE(status.text().empty());
    EXPECT_EQ(slurp(path), editorRecord());
    EXPECT_EQ(slurp(dir.file("key.bak/old")), "old backup");
    int files = 0;
    for (const auto& item : std::filesystem::directory_iterator(dir.path())) (void)item, ++files;
    EXPECT_EQ(files, 2) << "no temporary file is left behind";
}

TEST(MenuCatalogue, UnstorableTextFailsTheSaveAndKeepsTheFile) {
    ScratchFolder dir;
    const std::string path = dir.file("key.bok");
    spit(path, editorRecord());
    Catalogue catalogue;
    RecordingList list;
    catalogue.load(path, list);
    const Status status = catalogue.append(makeEntry("Docs", "/home/u/日本.txt", "F5", kKindOpen), list);
    EXPECT_FALSE(status.ok());
    EXPECT_NE(status.text().find("Docs"), std::string::npos);
    EXPECT_EQ(slurp(path), editorRecord());
}

TEST(MenuCatalogue, DuplicateTests) {
    Catalogue catalogue;
    catalogue.entries().push_back(makeEntry("Ten", "/ten", "F10", kKindOpen));
    CatalogueEntry inactive = makeEntry("Off", "/off", "CTRL+F2", kKindOpen);
    inactive.hotkeyMatch = fitField(kInactiveMatch, 25);
    inactive.active = 0;
    catalogue.entries().push_back(inactive);

    struct Case {
        const char* candidate;
        bool inUse;
    };
    for (const Case& c : {Case{"", true}, Case{"F10", true}, Case{"F1", false}, Case{"f10", false},
                          Case{"Ctrl+f2", true}, Case{"Ctrl+f3", false}})
        EXPECT_EQ(catalogue.hotkeyInUse(c.candidate), c.inUse) << c.candidate;

    // The add dialog's check uses hotkeyMatch, so an inactive entry's keys are free there.
    EXPECT_EQ(catalogue.findClash("New", false, "Ctrl+f2"), Clash::None);
    EXPECT_EQ(catalogue.findClash("New", false, "F1"), Clash::None);
    EXPECT_EQ(catalogue.findClash("New", false, "F10"), Clash::Hotkey);
    EXPECT_EQ(catalogue.findClash("Ten", false, "F5"), Clash::NameOrTarget);
    EXPECT_EQ(catalogue.findClash("/off", true, "F5"), Clash::NameOrTarget);
    EXPECT_EQ(catalogue.findClash("/Off", true, "F5"), Clash::None);
    // Within one entry the name comes before the hotkey.
    EXPECT_EQ(catalogue.findClash("Ten", false, "F10"), Clash::NameOrTarget);
}

}  // namespace
