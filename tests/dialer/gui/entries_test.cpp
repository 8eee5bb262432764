// The main window's entry commands: listing, selecting, add, update,
// delete, find as you type and the clipboard.
#include "dialerwindow.h"

#include "find.h"
#include "frmClipboard.h"
#include "frmOptions.h"
#include "spokennames.h"

#include <QPushButton>
#include <QMenuBar>
#include <QRadioButton>

namespace {

class Entries : public DialerWindow {};

TEST_F(Entries, LoadListsTheBookSortedAndASelectionFillsTheBoxes) {
    Entry smith = person("Smith", "Jo");
    smith.field(Field::Email) = "jo@example.com";
    smith.field(Field::Comments) = "first\r\nsecond";
    smith.field(Field::Country) = "Deutschland";
    writeBook({person("lee", "Ann"), smith, person("Adams", "Zoe"), person("Lee", "Ann")});
    frmMain& w = open();

    // Case does not sort; two equal names stay two items with their own links.
    EXPECT_EQ(listed(), QStringList({"Adams Zoe", "lee Ann", "Lee Ann", "Smith Jo"}));
    EXPECT_EQ(w.List1->model()->index(1, 0).data(Qt::UserRole).toInt(), 0);
    EXPECT_EQ(w.List1->model()->index(2, 0).data(Qt::UserRole).toInt(), 3);

    clickRow(3);
    EXPECT_EQ(w.currentEntry(), 1);
    EXPECT_EQ(box(Field::LastName)->text(), "Smith");
    EXPECT_EQ(box(Field::Email)->text(), "jo@example.com");
    EXPECT_EQ(box(Field::Country)->text(), "Deutschland");
    // The Comments box keeps the book's CR LF line breaks.
    EXPECT_EQ(w.boxText(Field::Comments), "first\r\nsecond");
    EXPECT_EQ(w.shownEntry(), smith);
}

// A book too big to read before the window shows: empty entries (36 bytes
// each) up to the size that is read in the background, then one name, then
// `tail`.
constexpr int kBigBookEntries = static_cast<int>(BookSession::kBackgroundLoadBytes / 36) + 2;
std::string bigBookBytes(const std::string& tail = {}) {
    std::string bytes(36 * static_cast<std::size_t>(kBigBookEntries - 1), '\0');
    Entry smith;
    smith.field(Field::LastName) = "Smith";
    smith.field(Field::FirstName) = "Jo";
    Book one;
    one.assign({smith});
    std::string named;
    EXPECT_TRUE(EncodeBook(one, named).ok());
    return bytes + named + tail;
}

TEST_F(Entries, ABigBookIsReadBehindTheShownWindowAndListedWithItsWarningAfter) {
    writeBook({});
    spit(bookPath(), bigBookBytes("\x05\x00ab"));  // damaged: it ends inside a field
    frmMain& w = open();
    // Shown before the book is read, closed to commands meanwhile.
    ASSERT_TRUE(w.bookLoading());
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.List1->model()->rowCount(), 0);
    EXPECT_FALSE(w.cmdAdd->isEnabled());
    EXPECT_FALSE(w.menuBar()->isEnabled());
    EXPECT_TRUE(dialogs.shown.isEmpty());

    QTRY_VERIFY_WITH_TIMEOUT(!w.bookLoading(), 20000);
    EXPECT_EQ(w.List1->model()->rowCount(), kBigBookEntries);
    EXPECT_EQ(w.book().names().text(w.book().names().findPrefix("smith")), "Smith Jo");
    EXPECT_TRUE(w.cmdAdd->isEnabled());
    EXPECT_TRUE(w.menuBar()->isEnabled());
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_NE(dialogs.shown[0].text.indexOf("is damaged"), -1);
}

TEST_F(Entries, AnExitWhileABigBookIsReadSavesTheBookNotAnEmptyOne) {
    writeBook({});
    const std::string bytes = bigBookBytes();
    spit(bookPath(), bytes);
    frmMain& w = open();
    ASSERT_TRUE(w.bookLoading());
    EXPECT_TRUE(w.Exitprogram());
    const std::string saved = slurp(bookPath());
    EXPECT_EQ(saved.size(), bytes.size());
    EXPECT_TRUE(saved == bytes);
    EXPECT_TRUE(dialogs.shown.isEmpty());
}

TEST_F(Entries, AddNameAddsTheEntryAndKeepsTheWindowOpenForTheNext) {
    writeBook({person("Baker", "Bo")});
    frmMain& w = open();
    clickRow(0);
    QTest::mouseClick(w.cmdAdd, Qt::LeftButton);
    auto* add = w.findChild<frmOptions*>();
    ASSERT_NE(add, nullptr);
    EXPECT_EQ(add->windowTitle(), "Adding Entries");
    EXPECT_TRUE(add->isVisible());

    auto* first = qobject_cast<QLineEdit*>(add->Text1.box(Field::FirstName));
    auto* last = qobject_cast<QLineEdit*>(add->Text1.box(Field::LastName));
    QTest::keyClicks(last, "Carter");
    QTest::mouseClick(add->cmdAddName, Qt::LeftButton);
    ASSERT_NE(dialogs.last(), nullptr);
    EXPECT_EQ(dialogs.last()->text, "Please enter at least a first name.");
    EXPECT_EQ(listed().size(), 1);
    EXPECT_EQ(last->text(), "Carter");  // nothing lost

    QTest::keyClicks(first, "Cy");
    QTest::mouseClick(add->cmdAddName, Qt::LeftButton);
    EXPECT_EQ(listed(), QStringList({"Baker Bo", "Carter Cy"}));
    EXPECT_EQ(selectedRow(), -1);
    EXPECT_EQ(w.currentEntry(), 1);
    EXPECT_EQ(w.book().at(1).field(Field::LastName), "Carter");
    EXPECT_TRUE(last->text().isEmpty());
    EXPECT_EQ(add->focusWidget(), first);
    EXPECT_TRUE(add->isVisible());

    QTest::mouseClick(add->cmdFinished, Qt::LeftButton);
    EXPECT_FALSE(add->isVisible());
}

TEST_F(Entries, UpdateRelistsTheEntryUnderItsNewNameWithNothingSelected) {
    writeBook({person("Adams", "Al"), person("Brown", "Bea"), person("Clark", "Cy")});
    frmMain& w = open();
    clickRow(0);
    box(Field::LastName)->setText("Zimmer");
    box(Field::City)->setText("Köln");
    QTest::mouseClick(w.cmdUpdate, Qt::LeftButton);

    EXPECT_EQ(listed(), QStringList({"Brown Bea", "Clark Cy", "Zimmer Al"}));
    EXPECT_EQ(w.List1->model()->index(2, 0).data(Qt::UserRole).toInt(), 0);
    EXPECT_EQ(selectedRow(), -1);
    EXPECT_EQ(w.book().at(0).field(Field::City), "Köln");
    EXPECT_TRUE(box(Field::LastName)->text().isEmpty());

    // With nothing selected Update changes nothing.
    box(Field::LastName)->setText("Nobody");
    QTest::mouseClick(w.cmdUpdate, Qt::LeftButton);
    EXPECT_EQ(listed().size(), 3);
    EXPECT_EQ(box(Field::LastName)->text(), "Nobody");
}

TEST_F(Entries, DeleteUnlistsWithoutAskingAndSaveLeavesItOut) {
    writeBook({person("Adams", "Al"), person("Brown", "Bea")});
    frmMain& w = open();
    clickRow(1);
    QTest::mouseClick(w.cmdDelete, Qt::LeftButton);
    EXPECT_TRUE(dialogs.shown.isEmpty());
    EXPECT_EQ(listed(), QStringList({"Adams Al"}));
    EXPECT_EQ(w.book().at(1).Deleted, 1);
    EXPECT_EQ(w.currentEntry(), 1);
    EXPECT_EQ(selectedRow(), -1);
    EXPECT_TRUE(box(Field::LastName)->text().isEmpty());

    // Nothing selected: the boxes are still cleared.
    box(Field::City)->setText("Bonn");
    QTest::mouseClick(w.cmdDelete, Qt::LeftButton);
    EXPECT_TRUE(box(Field::City)->text().isEmpty());
    EXPECT_EQ(listed().size(), 1);

    w.close();
    Book saved;
    ASSERT_TRUE(LoadBook(bookPath(), saved).ok());
    ASSERT_EQ(saved.size(), 1);
    EXPECT_EQ(saved.at(0).field(Field::LastName), "Adams");
}

struct FindCase {
    std::vector<const char*> names;  // last names, in list order
    const char* typed;
    int selected;                    // row, or -1
};

TEST_F(Entries, FindAsYouTypeSearchesFromTheSecondItemThenTheFirst) {
    const FindCase cases[] = {
        {{"Smart", "smith", "Taylor"}, "sm", 1},   // the first item only when no other matches
        {{"Smith", "Taylor"}, "sm", 0},            // the sole match is the first item
        {{"Adams", "SMALL", "Smith"}, "sm", 1},    // any case
        {{"Adams", "Brown", "Clark"}, "", 1},      // empty text: the second item
        {{"Adams"}, "", 0},                        // ... or the only one
        {{"Adams", "Brown"}, "sx", -1},
    };
    for (const FindCase& c : cases) {
        std::vector<Entry> entries;
        for (const char* name : c.names) entries.push_back(person(name, "X"));
        writeBook(entries);
        frmMain& w = open();
        clickRow(0);
        QTest::mouseClick(w.cmdFind, Qt::LeftButton);
        auto* f = w.findChild<find*>();
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->windowTitle(), "Find Entry by Last Name");
        if (*c.typed) QTest::keyClicks(f->Text1, c.typed);
        else f->Text1->setText("x"), f->Text1->clear();
        EXPECT_EQ(selectedRow(), c.selected) << c.typed << " in " << c.names.size() << " names";
        if (c.selected >= 0) EXPECT_EQ(box(Field::LastName)->text(), QString(c.names[c.selected]));
        else EXPECT_EQ(box(Field::LastName)->text(), QString(c.names[0]));  // boxes keep their contents
        QTest::mouseClick(f->cmdOK, Qt::LeftButton);
        EXPECT_FALSE(f->isVisible());
    }
}

TEST_F(Entries, ClipboardCopiesTheEntryAsShown) {
    Entry e = person("Lee", "Ann");
    e.field(Field::Address1) = "1 High St";
    e.field(Field::City) = "Leeds";
    e.field(Field::Postcode) = "LS1";
    e.field(Field::Country) = "UK";
    e.field(Field::Email) = "ann@example.com";
    e.field(Field::Custom1) = "blue";
    e.field(Field::Comments) = "likes tea";
    writeBook({e});
    frmMain& w = open();
    clickRow(0);

    auto copy = [&](const char* option) {
        dialogs.clipboard = "old";
        w.mnuclipboard->trigger();
        auto* clip = w.findChild<frmClipboard*>();
        EXPECT_NE(clip, nullptr);
        if (!clip) return QString();
        EXPECT_EQ(clip->windowTitle(), "Clipboard options");
        if (option) clip->findChild<QRadioButton*>(option)->click();
        QTest::mouseClick(clip->cmdOkay, Qt::LeftButton);
        EXPECT_EQ(clip->isVisible(), option == nullptr);
        if (!option) clip->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return dialogs.clipboard;
    };

    EXPECT_EQ(copy(nullptr), "old");  // no option chosen: nothing happens
    EXPECT_EQ(copy("Option1"), "Ann Lee\r\n1 High St \r\nLeeds \r\nUK LS1");
    // Empty custom captions give lines that begin "() ".
    EXPECT_EQ(copy("Option2"),
              "Ann Lee\r\n1 High St \r\nLeeds \r\nUK LS1\r\n(Email) ann@example.com\r\n(WWW) \r\n"
              "(Home)  (Work) \r\n(Fax)  (Cell) \r\n() blue () \r\n() \r\n(Comments) likes tea");

    // The entry as shown, even when it was edited and not updated.
    box(Field::FirstName)->setText("Annie");
    EXPECT_TRUE(copy("Option1").startsWith("Annie Lee\r\n"));
}

}  // namespace

TEST_F(Entries, ScreenReadersNameEachControlByItsOwnCaption) {
    writeBook({person("Baker", "Bo")});
    frmMain& w = open();
    EXPECT_EQ(controlsWithoutTheirOwnName(&w), std::vector<std::string>{});
    QTest::mouseClick(w.cmdAdd, Qt::LeftButton);
    auto* add = w.findChild<frmOptions*>();
    ASSERT_NE(add, nullptr);
    EXPECT_EQ(controlsWithoutTheirOwnName(add), std::vector<std::string>{});
    add->close();
    QTest::mouseClick(w.cmdFind, Qt::LeftButton);
    auto* f = w.findChild<find*>();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(controlsWithoutTheirOwnName(f), std::vector<std::string>{});
}
