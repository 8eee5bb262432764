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
