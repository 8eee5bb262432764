// The File menu's contact import and export on the real window.
#include "dialerwindow.h"

#include "safefile.h"
#include "vcardbook.h"

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QLabel>

namespace {

class Contacts : public DialerWindow {
protected:
    void writeFile(const QString& name, const QByteArray& bytes) {
        QFile f(path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    std::string read(const QString& name) const {
        std::string bytes;
        EXPECT_TRUE(readFile(path(name).toStdString(), bytes).ok()) << name.toStdString();
        return bytes;
    }
};

TEST_F(Contacts, ImportAddsTheCardsToTheOpenBookAndNamesTheRefusedOnes) {
    writeBook({person("Baker", "Bo")});
    const std::string before = read("home.bok");
    writeFile("phone.vcf",
              "BEGIN:VCARD\r\nVERSION:2.1\r\nN:Lee;Ann\r\nTEL;CELL:0170 1\r\nEND:VCARD\r\n"
              "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:王芳\r\nN:王;芳;;;\r\nEND:VCARD\r\n"
              "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Adams;Zoe;;;\r\nEMAIL:zoe@example.org\r\nEND:VCARD\r\n");
    frmMain& w = open();
    dialogs.fileAnswers.push_back(path("phone.vcf"));
    w.mnuimport->trigger();

    EXPECT_EQ(dialogs.shown[0].kind, "open");
    EXPECT_EQ(dialogs.shown[0].title, "Import Contacts");
    ASSERT_NE(dialogs.last(), nullptr);
    EXPECT_EQ(dialogs.last()->kind, "message");
    EXPECT_EQ(dialogs.last()->icon, Dialogs::Icon::Warning);
    const QString summary = dialogs.last()->text;
    EXPECT_TRUE(summary.startsWith("Imported 2 contacts.")) << summary.toStdString();
    EXPECT_TRUE(summary.contains(QString::fromUtf8("芳 王 (line 6): its Lastname holds \"王\""))) << summary.toStdString();

    EXPECT_EQ(listed(), QStringList({"Adams Zoe", "Baker Bo", "Lee Ann"}));
    clickRow(2);
    EXPECT_EQ(box(Field::Cell)->text(), "0170 1");
    // Nothing is written until the book is saved as usual, with its backup.
    EXPECT_EQ(read("home.bok"), before);
    w.mnuquicksave->trigger();
    EXPECT_EQ(read("home.BAK"), before);
    Book saved;
    ASSERT_TRUE(LoadBook(bookPath(), saved).ok());
    ASSERT_EQ(saved.size(), 3);
    EXPECT_EQ(saved.at(2).field(Field::Email), "zoe@example.org");
}

TEST_F(Contacts, ExportWritesTheShownEntryOrTheWholeBook) {
    Entry lee = person("Lee", "Ann");
    lee.field(Field::HomePhone) = "555 0100";
    lee.field(Field::Comments) = "one\r\ntwo";
    writeBook({person("Baker", "Bo"), lee});
    frmMain& w = open();
    clickRow(1);

    dialogs.chooseAnswers.push_back(1);  // the shown entry
    dialogs.fileAnswers.push_back(path("ann.vcf"));
    w.mnuexport->trigger();
    ASSERT_GE(dialogs.shown.size(), 2);
    EXPECT_EQ(dialogs.shown[0].kind, "choose");
    EXPECT_EQ(dialogs.shown[0].captions, QStringList({"&Whole book", "&Shown entry", "Cancel"}));
    EXPECT_EQ(dialogs.shown[1].kind, "save");
    EXPECT_EQ(dialogs.shown[1].title, "Export Contacts");
    const ImportResult one = ImportContacts(read("ann.vcf"), {});
    ASSERT_EQ(one.entries.size(), 1u);
    EXPECT_EQ(one.entries[0], lee);
    EXPECT_EQ(w.Panel[0]->text(), "Exported 1 contact to " + path("ann.vcf"));

    dialogs.chooseAnswers.push_back(0);  // the whole book, in book order
    dialogs.fileAnswers.push_back(path("all.vcf"));
    w.mnuexport->trigger();
    const ImportResult all = ImportContacts(read("all.vcf"), {});
    ASSERT_EQ(all.entries.size(), 2u);
    EXPECT_EQ(ListText(all.entries[0]), "Baker Bo");
    EXPECT_EQ(all.entries[1], lee);

    // A folder that cannot be written: the user is told, nothing is lost.
    dialogs.chooseAnswers.push_back(0);
    dialogs.fileAnswers.push_back(path("no/such/folder/x.vcf"));
    w.mnuexport->trigger();
    ASSERT_NE(dialogs.last(), nullptr);
    EXPECT_EQ(dialogs.last()->icon, Dialogs::Icon::Critical);
    EXPECT_TRUE(dialogs.last()->text.startsWith("The contacts were not exported.")) << dialogs.last()->text.toStdString();
}

}  // namespace
