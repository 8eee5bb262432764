// One run of the dialer's sync as the window makes it, for the
// kill-and-restart soak (soak.py): the book and its state from disk,
// prepare, sync, apply. Killed at any moment, it must leave nothing that
// the next run turns into a lost or a second contact.
//
//   soak_client BOOK COLLECTION [--add N]   (--add: N new entries first,
//                                            named on from the last)
// Prints the outcome line; exits 0 when the sync went through.
#include "bookfile.h"
#include "booksync.h"
#include "qthttp.h"
#include "serveraccess.h"
#include "syncengine.h"

#include <QCoreApplication>
#include <cstdio>
#include <filesystem>
#include <string>

using namespace carddav;

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: soak_client BOOK COLLECTION [--new N]\n");
        return 2;
    }
    const std::string path = argv[1], collection = argv[2];
    Book book;
    if (!LoadBook(path, book).ok()) return 3;
    if (argc >= 5 && std::string(argv[3]) == "--add") {
        // New contacts typed in since the last run (the sync saves them
        // before anything goes up).
        const int first = book.size();
        std::vector<Entry> entries;
        for (int i = 0; i < std::stoi(argv[4]); ++i) {
            Entry e;
            e.field(Field::LastName) = "Soak" + std::to_string(first + i);
            e.field(Field::FirstName) = "Sam";
            e.field(Field::Cell) = "0170 " + std::to_string(first + i);
            entries.push_back(std::move(e));
        }
        book.AddEntries(std::move(entries));
    }
    BookSync sync;
    sync.loaded(path, book);
    if (!sync.state().settings.configured()) {
        sync.state().settings.server = collection;
        sync.state().settings.user = "ann";
        sync.state().settings.collection = collection;
    }
    // The soak deletes nothing: a question would only stop it.
    sync.state().deletionsConfirmed = true;
    if (const Status ready = sync.prepare(book, path); !ready.ok()) {
        std::printf("%s\n", ready.text().c_str());
        return 1;
    }
    QtHttpClient client(AccessTo(collection, "ann", "pw"));
    SyncResult r = Sync(client, book.entries(), sync.state(), {"", "", ""});
    const Status applied = sync.apply(r, book, path, "soak");
    std::printf("%s\n", r.summary().c_str());
    return r.status.ok() && applied.ok() ? 0 : 1;
}
