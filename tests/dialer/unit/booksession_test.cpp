// Start, the File menu's book commands and the exit, on real files.
#include "booksession.h"
#include "people.h"
#include "testdir.h"

#include <gtest/gtest.h>

#include <vector>

using namespace std::string_literals;

class Session : public TestDir {
protected:
    SettingsFile settings{path("ADDRESS.INI")};
    BookSession session{settings};
};

TEST_F(Session, StartLoadsTheRememberedBook) {
    Book saved;
    saved.AddEntry(person("Lee", "Ann"));
    ASSERT_TRUE(SaveBook(path("home.bok"), saved).ok());
    settings.WriteBookPath(path("home.bok"));

    const auto loaded = session.Start();
    ASSERT_TRUE(loaded.has_value());
    EXPECT_TRUE(loaded->ok());
    EXPECT_EQ(session.currentPath(), path("home.bok"));
    EXPECT_EQ(session.book().names().text(0), "Lee Ann");
}

TEST_F(Session, StartDoesNotCreateAGoneBookButTheExitDoes) {
    settings.WriteBookPath(path("gone.bok"));
    EXPECT_FALSE(session.Start().has_value());
    EXPECT_FALSE(std::filesystem::exists(path("gone.bok")));
    EXPECT_EQ(session.currentPath(), path("gone.bok"));

    EXPECT_TRUE(session.Exit().ok());
    EXPECT_TRUE(std::filesystem::exists(path("gone.bok")));
    EXPECT_EQ(std::filesystem::file_size(path("gone.bok")), 0u);
}

TEST_F(Session, NoRememberedBookStartsEmpty) {
    EXPECT_FALSE(session.Start().has_value());
    EXPECT_EQ(session.currentPath(), "");
    EXPECT_FALSE(session.NeedsPath());
}

TEST_F(Session, OpenChosenLoadsCreatesAndRemembers) {
    const auto result = session.OpenChosen(path("new.bok"));
    ASSERT_TRUE(result.has_value());
    EXPECT_TRUE(result->ok());
    EXPECT_TRUE(std::filesystem::exists(path("new.bok")));
    EXPECT_EQ(settings.ReadBookPath(), path("new.bok"));

    EXPECT_FALSE(session.OpenChosen("").has_value());
    EXPECT_EQ(session.currentPath(), path("new.bok"));
}

TEST_F(Session, OpenChosenOfAFolderFailsButIsRememberedAsDocumented) {
    std::filesystem::create_directories(path("folder.bok"));
    const auto result = session.OpenChosen(path("folder.bok"));
    ASSERT_TRUE(result.has_value());
    EXPECT_TRUE(result->cannotOpen());
    EXPECT_EQ(settings.ReadBookPath(), path("folder.bok"));
}

// A book that exists but cannot be read is not replaced by an empty one.
TEST_F(Session, UnreadableBookIsNeverSavedOver) {
    const std::string content = "\x03\x00Lee"s + std::string(34, '\0');
    const std::string locked = path("locked.bok"), folder = path("folder.bok");
    spit(locked, content);
    std::filesystem::permissions(locked, std::filesystem::perms::none);
    std::filesystem::create_directories(folder);
    std::vector<std::string> books = {folder};
    if (::geteuid() != 0) books.push_back(locked);  // root reads every file

    for (const std::string& book : books) {
        SCOPED_TRACE(book);
        BookSession s(settings);
        settings.WriteBookPath(book);
        s.Start();
        EXPECT_TRUE(s.QuickSave().noPath);
        EXPECT_TRUE(s.Exit().noPath);
        EXPECT_EQ(settings.ReadBookPath(), book);  // tried again at the next start
        s.book().AddEntry(person("Ng", "Bo"));
        EXPECT_TRUE(s.NeedsPath());

        EXPECT_TRUE(s.OpenChosen(book)->cannotOpen());
        EXPECT_TRUE(s.QuickSave().noPath);
        s.book().AddEntry(person("Ng", "Bo"));
        EXPECT_TRUE(s.NeedsPath());
        s.AdoptPath(path("other.bok"));
        EXPECT_FALSE(s.NeedsPath());
        EXPECT_TRUE(s.Exit().ok());
    }
    std::filesystem::permissions(locked, std::filesystem::perms::owner_read);
    EXPECT_EQ(slurp(locked), content);
    EXPECT_FALSE(std::filesystem::exists(path("locked.BAK")));
    EXPECT_TRUE(std::filesystem::is_directory(folder));
}

TEST_F(Session, SaveAsKeepsTheCurrentPath) {
    session.OpenChosen(path("home.bok"));
    session.book().AddEntry(person("Lee", "Ann"));
    EXPECT_TRUE(session.SaveAs(path("copy.bok")).ok());
    EXPECT_EQ(session.currentPath(), path("home.bok"));
    EXPECT_EQ(std::filesystem::file_size(path("copy.bok")), 42u);
    EXPECT_EQ(std::filesystem::file_size(path("home.bok")), 0u);

    EXPECT_TRUE(session.QuickSave().ok());
    EXPECT_EQ(std::filesystem::file_size(path("home.bok")), 42u);
}

TEST_F(Session, EntriesWithoutABookAskForAPathAtExit) {
    session.Start();
    EXPECT_TRUE(session.QuickSave().noPath);
    session.book().AddEntry(person("Lee", "Ann"));
    EXPECT_TRUE(session.NeedsPath());
    session.book().DeleteItem(0);
    EXPECT_FALSE(session.NeedsPath());  // nothing live to keep

    session.book().AddEntry(person("Ng", "Bo"));
    ASSERT_TRUE(session.NeedsPath());
    session.AdoptPath(path("kept.bok"));
    EXPECT_TRUE(session.Exit().ok());
    EXPECT_EQ(settings.ReadBookPath(), path("kept.bok"));

    BookSession next(settings);
    ASSERT_TRUE(next.Start().has_value());
    ASSERT_EQ(next.book().names().size(), 1);
    EXPECT_EQ(next.book().names().text(0), "Ng Bo");
}

TEST_F(Session, DialogRules) {
    EXPECT_EQ(NewBookDialog().title, "Open");
    EXPECT_FALSE(NewBookDialog().mustExist);
    EXPECT_TRUE(OpenBookDialog().mustExist);
    EXPECT_EQ(SaveAsDialog().title, "Save As");
    EXPECT_FALSE(SaveAsDialog().confirmOverwrite);
    EXPECT_EQ(SaveAsDialog().filter, "BOK files (*.bok)");
    EXPECT_EQ(SaveAsDialog().defaultSuffix, "bok");
}

// The launcher's key.bok (371-byte records, three flags at the end of each)
// sits beside the books and matches "*.bok".
TEST_F(Session, AFileThatIsNoBookIsNeverTakenForOne) {
    std::string record = "Calculator" + std::string(30, ' ') + "/usr/bin/gnome-calculator" + std::string(225, ' ') +
                         "CTRL+ALT+C" + std::string(15, ' ') + "ctrl+alt+c" + std::string(15, ' ') +
                         "CTRL+ALT+C" + std::string(15, ' ') + "\x01\x00\x01\x00\x00\x00"s;
    ASSERT_EQ(record.size(), 371u);
    const std::string keys = path("key.bok"), other = path("notes.bok");
    spit(keys, record + record);
    spit(other, "Dear Ann,\nthis is a letter.\n");
    Book saved;
    saved.AddEntry(person("Lee", "Ann"));
    ASSERT_TRUE(SaveBook(path("home.bok"), saved).ok());
    ASSERT_TRUE(session.OpenChosen(path("home.bok"))->ok());

    for (const auto& [file, catalogue] : {std::pair{keys, true}, std::pair{other, false}}) {
        SCOPED_TRACE(file);
        const auto result = session.OpenChosen(file);
        ASSERT_TRUE(result.has_value());
        EXPECT_TRUE(result->notABook);
        const std::string message = OpenFailureMessage(file, *result);
        EXPECT_NE(message.find(file + " is not an address book"), std::string::npos) << message;
        EXPECT_EQ(message.find("Vantrel") != std::string::npos, catalogue) << message;
        // The open book stays open, current and remembered.
        EXPECT_EQ(session.currentPath(), path("home.bok"));
        EXPECT_EQ(settings.ReadBookPath(), path("home.bok"));
        EXPECT_EQ(session.book().names().text(0), "Lee Ann");
    }
    EXPECT_TRUE(session.Exit().ok());

    // Remembered from elsewhere: current, told, and never saved over.
    settings.WriteBookPath(keys);
    BookSession later(settings);
    const auto started = later.Start();
    ASSERT_TRUE(started.has_value());
    EXPECT_TRUE(started->notABook);
    later.book().AddEntry(person("Ng", "Bo"));
    EXPECT_TRUE(later.NeedsPath());
    EXPECT_TRUE(later.Exit().noPath);
    EXPECT_EQ(slurp(keys), record + record);
    EXPECT_EQ(slurp(other), "Dear Ann,\nthis is a letter.\n");
    EXPECT_FALSE(std::filesystem::exists(path("key.BAK")));
}

TEST_F(Session, ABookWithADamagedTailIsStillABook) {
    Book saved;
    saved.AddEntry(person("Lee", "Ann"));
    saved.AddEntry(person("Ng", "Bo"));
    ASSERT_TRUE(SaveBook(path("home.bok"), saved).ok());
    std::string bytes = slurp(path("home.bok"));
    bytes.resize(bytes.size() - 5);
    spit(path("home.bok"), bytes);
    const auto result = session.OpenChosen(path("home.bok"));
    ASSERT_TRUE(result.has_value());
    EXPECT_FALSE(result->notABook);
    EXPECT_TRUE(result->damaged);
    EXPECT_EQ(result->listed, 1);
    EXPECT_EQ(session.currentPath(), path("home.bok"));
}

TEST_F(Session, APipeAsTheBookIsRefusedWithoutWaiting) {
    const std::string pipe = path("pipe.bok");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    settings.WriteBookPath(pipe);
    const auto started = session.Start();  // would wait for a writer in open()
    ASSERT_TRUE(started.has_value());
    EXPECT_TRUE(started->cannotOpen());
    EXPECT_NE(OpenFailureMessage(pipe, *started).find("It is a named pipe"), std::string::npos)
        << OpenFailureMessage(pipe, *started);
    const auto opened = session.OpenChosen(pipe);
    EXPECT_TRUE(opened->cannotOpen());
    EXPECT_TRUE(session.QuickSave().noPath);
}

// ADDRESS.INI with a NUL after the book's path: the path ends there, and the
// exit's save keeps the book (its backup the previous version).
TEST_F(Session, ANulAfterTheRememberedPathCostsNothing) {
    Book saved;
    saved.AddEntry(person("Lee", "Ann"));
    ASSERT_TRUE(SaveBook(path("home.bok"), saved).ok());
    ASSERT_TRUE(SaveBook(path("home.bok"), saved).ok());
    spit(path("ADDRESS.INI"), "[openfile info]\r\nMessage1=" + path("home.bok") + "\0/more bytes\r\n"s);
    ASSERT_TRUE(session.Start().has_value());
    EXPECT_EQ(session.currentPath(), path("home.bok"));
    session.book().AddEntry(person("Ng", "Bo"));
    ASSERT_TRUE(session.Exit().ok());
    Book reread;
    ASSERT_TRUE(LoadBook(path("home.bok"), reread).ok());
    EXPECT_EQ(reread.size(), 2);
    ASSERT_TRUE(LoadBook(path("home.BAK"), reread).ok());
    EXPECT_EQ(reread.size(), 1);
}

// The contacts sync watches the session: a book read behind the window is
// told once it is current, with all its entries, and an exit that takes it
// meanwhile tells nobody.
TEST_F(Session, ABookReadInTheBackgroundIsToldOnceItIsCurrent) {
    struct Heard : BookSessionObserver {
        std::vector<int> loads;
        void bookLoaded(const std::string&, const Book& book) override { loads.push_back(book.liveCount()); }
        void bookSaved(const std::string&, const Book&) override {}
    };
    const int entries = static_cast<int>(BookSession::kBackgroundLoadBytes / 36) + 2;  // empty entries: 36 bytes
    {
        Book big;
        big.assign(std::vector<Entry>(static_cast<std::size_t>(entries)));
        ASSERT_TRUE(SaveBook(path("big.bok"), big).ok());
    }
    settings.WriteBookPath(path("big.bok"));
    for (const bool exitFirst : {false, true}) {
        SCOPED_TRACE(exitFirst ? "exit while reading" : "read to the end");
        BookSession reading{settings};
        Heard heard;
        reading.setObserver(&heard);
        EXPECT_FALSE(reading.Start([] {}).has_value());
        ASSERT_TRUE(reading.loading());
        EXPECT_TRUE(heard.loads.empty()) << "told before the book is current";
        if (exitFirst) {
            EXPECT_TRUE(reading.Exit().ok());
            EXPECT_TRUE(heard.loads.empty());
            continue;
        }
        const auto loaded = reading.FinishLoading();
        ASSERT_TRUE(loaded.has_value());
        EXPECT_TRUE(loaded->ok());
        EXPECT_EQ(heard.loads, std::vector<int>{entries});
    }
}
