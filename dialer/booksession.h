// The current book and the rules of the File menu's book commands, of the
// start and of the exit. The main window shows the dialogs and messages;
// this decides what happens around them.
//
//   Start:        Start() makes the remembered path current and loads it
//                 when it can be read (a missing book is not created).
//                 For the window, a big book is read on a thread of its
//                 own (see Start(loaded)).
//   New / Open:   SaveBeforeLeaving() (stop on failure: the changes are
//                 not saved); clear the boxes; the dialog (NewBookDialog /
//                 OpenBookDialog); on a choice OpenChosen(path).
//   Quick save:   QuickSave().
//   Save As:      the dialog (SaveAsDialog); SaveAs(path). The current
//                 path does not change.
//   Exit:         if NeedsPath(), ask for a path with the Save As dialog:
//                 a choice goes to AdoptPath(), cancelling skips Exit() and
//                 the entries are not saved. Then Exit().
//
// A file that does not decode as a book from its first entry (the
// launcher's key.bok, say) is not an address book: Open leaves the current
// book as it was, and at Start it is current but never saved over.
//
// A current book that exists but could not be read is never saved over (it
// would lose what it holds): the saves write nothing there, and entries the
// user adds need a path of their own, as with no book at all.
#pragma once

#include "book.h"
#include "bookfile.h"
#include "settings.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

// A file dialog's rule, in Qt's filter form.
struct BookDialog {
    std::string title;
    std::string filter = "BOK files (*.bok)";
    std::string defaultSuffix = "bok";
    bool mustExist = false;          // the chosen file (and its folder) must exist
    bool confirmOverwrite = false;
};

BookDialog NewBookDialog();     // "Open", a new file may be named
BookDialog OpenBookDialog();    // "Open", the file must exist
BookDialog SaveAsDialog();      // "Save As", no overwrite question

// The message for a book that could not be opened (LoadFailureMessage),
// saying why when the file is not an address book, or not a file at all.
std::string OpenFailureMessage(const std::string& path, const LoadResult& result);

// Hears of every load and save of the current book, and of a Save As
// (the sync keeps its state beside the book's file).
class BookSessionObserver {
public:
    virtual ~BookSessionObserver() = default;
    virtual void bookLoaded(const std::string& path, const Book& book) = 0;
    virtual void bookSaved(const std::string& path, const Book& book) = 0;
};

class BookSession {
public:
    explicit BookSession(const SettingsFile& settings) : settings_(settings) {}
    ~BookSession();  // waits for a book being read
    BookSession(const BookSession&) = delete;
    BookSession& operator=(const BookSession&) = delete;

    Book& book() { return book_; }
    const Book& book() const { return book_; }
    const std::string& currentPath() const { return currentPath_; }

    // The remembered book (or `rememberedPath`) becomes current and is
    // loaded when the file can be read; nullopt when it was not loaded.
    std::optional<LoadResult> Start();
    std::optional<LoadResult> Start(const std::string& rememberedPath);

    // Start, with a remembered book of kBackgroundLoadBytes or more read on
    // a thread of its own, so that the window can show meanwhile. Start
    // then returns nullopt and loading() is true; `loaded` is called on the
    // reading thread when it is done, and FinishLoading() (on this thread)
    // makes the book current and gives the result. Until then the book is
    // empty, and only FinishLoading() and Exit() (which finishes the load
    // first) may be called.
    static constexpr std::uint64_t kBackgroundLoadBytes = 16u << 20;
    std::optional<LoadResult> Start(std::function<void()> loaded);
    bool loading() const { return loader_.joinable(); }
    // The result of the load in the background; nullopt when none is going.
    std::optional<LoadResult> FinishLoading();

    // The save that New book and Open book make of the book they leave.
    SaveResult SaveBeforeLeaving() { return QuickSave(); }

    // After the New/Open dialog: the chosen path becomes current, is loaded
    // (created when missing) and is remembered. An empty choice changes
    // nothing and returns nullopt.
    std::optional<LoadResult> OpenChosen(const std::string& path);

    SaveResult QuickSave() const { return saved(unread_ ? std::string() : currentPath_); }
    SaveResult SaveAs(const std::string& path) const { return saved(path); }

    void setObserver(BookSessionObserver* observer) { observer_ = observer; }

    // There are live entries but no book to keep them in.
    bool NeedsPath() const { return (currentPath_.empty() || unread_) && book_.liveCount() > 0; }
    // The path the user chose for a book that had none becomes current.
    void AdoptPath(const std::string& path) {
        currentPath_ = path;
        unread_ = false;
    }

    // Saves the book to the current path and remembers the path.
    SaveResult Exit();

private:
    SaveResult saved(const std::string& path) const {
        SaveResult result = SaveBook(path, book_);
        if (result.ok() && observer_) observer_->bookSaved(path, book_);
        return result;
    }
    void notifyLoaded() {
        if (observer_) observer_->bookLoaded(currentPath_, book_);
    }

    BookSessionObserver* observer_ = nullptr;
    std::optional<LoadResult> start(const std::string& rememberedPath, std::function<void()> loaded);
    // Waits for the book being read and makes it current; `notify` tells the
    // observer, which an ending program no longer wants told.
    std::optional<LoadResult> joinLoader(bool notify);

    const SettingsFile& settings_;
    Book book_;
    std::string currentPath_;
    bool unread_ = false;  // the current book exists but could not be read
    // A book being read in the background, and its result.
    std::thread loader_;
    std::unique_ptr<Book> reading_;
    LoadResult readResult_;
};
