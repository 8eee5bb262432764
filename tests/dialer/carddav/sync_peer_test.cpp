// The sync against real peers: Radicale as the server and vdirsyncer as the
// phone that shares its address book, over plain http and over TLS.
#include "peers.h"

#include "bookfile.h"
#include "booksync.h"
#include "cardpatch.h"
#include "qthttp.h"
#include "syncengine.h"
#include "syncside.h"

#include <gtest/gtest.h>

using namespace carddav;

namespace {

const CustomCaptions kCaptions = {"Birthday", "", ""};

class Sync : public ::testing::TestWithParam<bool> {
protected:
    Sync() : server(dir, GetParam()), phone(dir, server, GetParam()) {}

    void SetUp() override {
        server.start();
        if (GetParam()) trusted = server.fingerprint();
    }

    std::unique_ptr<QtHttpClient> client(const char* password = Radicale::kPassword) {
        return std::make_unique<QtHttpClient>(AccessTo(server.server(), Radicale::kUser, password, trusted));
    }

    // The dialer's side: a book file, its state, and what a session does.
    void writeBook(std::vector<Entry> entries) {
        Book b;
        b.assign(std::move(entries));
        ASSERT_TRUE(SaveBook(path, b).ok());
        load();
    }
    void load() {
        ASSERT_TRUE(LoadBook(path, book).ok());
        sync.loaded(path, book);
    }
    void save() {
        ASSERT_TRUE(SaveBook(path, book).ok());
        ASSERT_TRUE(sync.saved(path, book).ok());
    }
    void configure() {
        auto c = client();
        const DiscoveryResult found = Discover(*c, server.server());
        ASSERT_TRUE(found.status.ok()) << found.status.text();
        ASSERT_EQ(found.books.size(), 1u);
        EXPECT_EQ(found.books[0].name, "Contacts");
        EXPECT_EQ(found.books[0].url, server.collection());
        sync.state().settings.server = server.server();
        sync.state().settings.user = Radicale::kUser;
        sync.state().settings.collection = found.books[0].url;
        sync.state().settings.certificate = trusted;
    }
    SyncResult syncNow(HttpClient* through = nullptr) {
        auto c = client();
        // As the window does: the book on disk and the new cards' names first.
        const Status ready = sync.prepare(book, path);
        EXPECT_TRUE(ready.ok()) << ready.text();
        SyncResult r = carddav::Sync(through ? *through : *c, book.entries(), sync.state(), kCaptions);
        const Status applied = sync.apply(r, book, path, "now");
        EXPECT_TRUE(applied.ok()) << applied.text();
        return r;
    }
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (int row = 0; row < book.names().size(); ++row) out.push_back(book.names().text(row));
        return out;
    }
    int indexOf(std::string_view last) const { return IndexOf(book, last); }
    // The live entry of that last name; a blank one (and a failure) when there
    // is none, e.g. after vdirsyncer failed, rather than reading past the book.
    const Entry& entryOf(std::string_view last) const {
        static const Entry none;
        const int i = indexOf(last);
        if (i < 0) ADD_FAILURE() << "no entry " << last;
        return i < 0 ? none : book.at(i);
    }
    void edit(std::string_view last, Field field, std::string value) { Edit(book, last, field, std::move(value)); }

    ScratchFolder dir;
    Radicale server;
    Phone phone;
    std::string trusted;
    std::string path = dir.file("home.bok");
    Book book;
    BookSync sync;
};

TEST_P(Sync, BothWaysAtFirstThenOnlyWhatChanged) {
    writeBook({person("Lee", "Ann", "0170 1")});
    phone.put("zoe.vcf", card("zoe", "Abel", "Zoe",
                              "TEL;TYPE=cell:0171 1\r\nTEL;TYPE=cell:0171 2\r\n"
                              "PHOTO;ENCODING=b;TYPE=JPEG:/9j/4AAQSkZJRgABAQAAAQABAAD/2wBDAAgGBgcGBQgHBwcJCQgKDBQN\r\n"));
    phone.sync();
    configure();

    SyncResult first = syncNow();
    ASSERT_TRUE(first.status.ok()) << first.status.text();
    EXPECT_EQ(first.downloaded, 1);
    EXPECT_EQ(first.uploaded, 1);
    EXPECT_EQ(names(), (std::vector<std::string>{"Abel Zoe", "Lee Ann"}));
    EXPECT_EQ(entryOf("Abel").field(Field::Cell), "0171 1");
    phone.sync();
    EXPECT_NE(phone.cardWith("N:Lee;Ann"), "");

    // Nothing changed: nothing moves, and the book file stays as it is.
    const std::string before = slurp(path);
    SyncResult quiet = syncNow();
    ASSERT_TRUE(quiet.status.ok()) << quiet.status.text();
    EXPECT_EQ(quiet.summary(), "In step with the server.");
    EXPECT_EQ(slurp(path), before);

    // An edit in the book reaches the phone with its photo and second number.
    edit("Abel", Field::HomePhone, "030 123");
    save();
    SyncResult sent = syncNow();
    ASSERT_TRUE(sent.status.ok()) << sent.status.text();
    EXPECT_EQ(sent.uploaded, 1);
    EXPECT_EQ(sent.downloaded, 0);
    phone.sync();
    const std::string zoe = phone.cards().at("zoe.vcf");
    EXPECT_NE(zoe.find("030 123"), std::string::npos) << zoe;
    EXPECT_NE(zoe.find("PHOTO;ENCODING=b;TYPE=JPEG:/9j/4AAQSkZJRgABAQAAAQABAAD/2wBDAAgGBgcGBQgHBwcJCQgKDBQN"),
              std::string::npos) << zoe;
    EXPECT_NE(zoe.find("0171 2"), std::string::npos) << zoe;

    // The phone adds one and deletes one.
    phone.put("bo.vcf", card("bo", "Berg", "Bo", "TEL;TYPE=work:040 1\r\n"));
    phone.remove(phone.cardWith("N:Lee;Ann"));
    phone.sync();
    SyncResult back = syncNow();
    ASSERT_TRUE(back.status.ok()) << back.status.text();
    EXPECT_EQ(back.downloaded, 1);
    EXPECT_EQ(back.deletedHere, 1);
    EXPECT_EQ(names(), (std::vector<std::string>{"Abel Zoe", "Berg Bo"}));
    EXPECT_EQ(entryOf("Berg").field(Field::WorkPhone), "040 1");

    // The state follows the book through a reload.
    load();
    EXPECT_FALSE(sync.state().stale);
    EXPECT_EQ(syncNow().summary(), "In step with the server.");
}

TEST_P(Sync, ConflictsKeepBothAndAChangeBeatsADeletion) {
    writeBook({person("Lee", "Ann", "1"), person("Berg", "Bo", "2"), person("Cole", "Cy", "3")});
    configure();
    ASSERT_TRUE(syncNow().status.ok());
    phone.sync();
    ASSERT_EQ(phone.cards().size(), 3u);

    // Lee: changed on both sides. Berg: deleted here, changed there. Cole:
    // changed here, deleted there.
    auto replace = [&](const std::string& name, const std::string& from, const std::string& to) {
        ASSERT_FALSE(name.empty());
        std::string c = phone.cards().at(name);
        ASSERT_NE(c.find(from), std::string::npos) << c;
        c.replace(c.find(from), from.size(), to);
        phone.put(name, c);
    };
    replace(phone.cardWith("N:Lee;"), "cell:1", "cell:1 phone");
    replace(phone.cardWith("N:Berg;"), "cell:2", "cell:2 phone");
    phone.remove(phone.cardWith("N:Cole;"));
    phone.sync();
    edit("Lee", Field::Cell, "1 book");
    book.DeleteItem(book.names().rowOfLink(indexOf("Berg")));
    edit("Cole", Field::Cell, "3 book");
    save();

    SyncResult r = syncNow();
    ASSERT_TRUE(r.status.ok()) << r.status.text();
    EXPECT_EQ(r.conflicts, 1);
    EXPECT_EQ(names(), (std::vector<std::string>{"Berg Bo", "Cole Cy", "Lee Ann", "Lee Ann"}));
    int copies = 0;
    for (const Entry& e : book.entries()) {
        if (e.Deleted || e.field(Field::LastName) != "Lee") continue;
        const bool copy = e.field(Field::Comments).view().rfind(kConflictNote, 0) == 0;
        copies += copy;
        EXPECT_EQ(e.field(Field::Cell), copy ? "1 book" : "1 phone");
    }
    EXPECT_EQ(copies, 1);
    EXPECT_EQ(entryOf("Berg").field(Field::Cell), "2 phone");
    EXPECT_EQ(entryOf("Cole").field(Field::Cell), "3 book");

    phone.sync();
    const auto cards = phone.cards();
    std::string all;
    for (const auto& [name, c] : cards) all += c;
    EXPECT_EQ(cards.size(), 4u);
    EXPECT_NE(all.find(":1 phone"), std::string::npos);
    EXPECT_NE(all.find(":1 book"), std::string::npos);
    EXPECT_NE(all.find("Conflict copy"), std::string::npos);
    EXPECT_NE(all.find(":2 phone"), std::string::npos);
    EXPECT_NE(all.find(":3 book"), std::string::npos);
    EXPECT_EQ(syncNow().summary(), "In step with the server.");
}

TEST_P(Sync, AFailedSyncLeavesTheBookAsItWasAndTheNextOneCompletes) {
    for (int i = 0; i < 600; ++i) {
        const std::string uid = "seed-" + std::to_string(i);
        spit((server.folder() / (uid + ".vcf")).string(), card(uid, "Seed" + std::to_string(i), "Sam"));
    }
    writeBook({person("Lee", "Ann", "1")});
    configure();
    const std::string before = slurp(path);

    // A wrong password: one line that says so, nothing changed.
    {
        auto wrong = client("wrong");
        SyncResult r = carddav::Sync(*wrong, book.entries(), sync.state(), kCaptions);
        EXPECT_EQ(r.status.code(), EACCES);
        EXPECT_EQ(r.status.text(),
                  "Sync stopped while listing the address book: the server refused the user name or password (401).");
        EXPECT_FALSE(r.changesBook());
    }

    // The server dies as the cards are fetched.
    auto c = client();
    Watching killer(*c, [&](const HttpRequest& q) {
        if (q.body.find("addressbook-multiget") != std::string::npos) server.kill();
    });
    SyncResult r = syncNow(&killer);
    EXPECT_FALSE(r.status.ok());
    EXPECT_EQ(r.status.text().rfind("Sync stopped while fetching cards: ", 0), 0u) << r.status.text();
    EXPECT_EQ(r.status.text().find('\n'), std::string::npos);
    EXPECT_EQ(slurp(path), before);
    EXPECT_EQ(book.liveCount(), 1);

    server.start();
    sync.state().settings.collection = server.collection();  // the port the restarted server got
    SyncResult next = syncNow();
    ASSERT_TRUE(next.status.ok()) << next.status.text();
    EXPECT_EQ(next.downloaded, 600);
    EXPECT_EQ(next.uploaded, 1);
    EXPECT_EQ(book.liveCount(), 601);
}

TEST_P(Sync, AStaleStateDeletesNothing) {
    writeBook({person("Lee", "Ann", "1"), person("Berg", "Bo", "2")});
    configure();
    ASSERT_TRUE(syncNow().status.ok());
    save();  // home.BAK now holds the synced book too
    book.DeleteItem(book.names().rowOfLink(indexOf("Berg")));
    save();
    // The user restores the book from its backup: Berg is back, the state
    // speaks of another file.
    std::filesystem::copy_file(BackupPath(path), path, std::filesystem::copy_options::overwrite_existing);
    load();
    EXPECT_TRUE(sync.state().stale);
    SyncResult r = syncNow();
    ASSERT_TRUE(r.status.ok()) << r.status.text();
    EXPECT_EQ(r.deletedThere, 0);
    EXPECT_EQ(r.deletedHere, 0);
    EXPECT_EQ(names(), (std::vector<std::string>{"Berg Bo", "Lee Ann"}));
    phone.sync();
    EXPECT_EQ(phone.cards().size(), 2u);
}

TEST_P(Sync, WithoutSyncCollectionOrWithAStaleTokenEtagsAreCompared) {
    writeBook({person("Lee", "Ann", "1"), person("Berg", "Bo", "2")});
    configure();
    ASSERT_TRUE(syncNow().status.ok());
    phone.sync();
    phone.put("cy.vcf", card("cy", "Cole", "Cy"));
    phone.remove(phone.cardWith("N:Berg;"));
    phone.sync();

    // A server that does not know the token any more answers with an error: listed whole.
    sync.state().syncToken = "http://radicale.org/ns/sync/0000";
    SyncResult r = syncNow();
    ASSERT_TRUE(r.status.ok()) << r.status.text();
    EXPECT_EQ(r.downloaded, 1);
    EXPECT_EQ(r.deletedHere, 1);
    EXPECT_EQ(names(), (std::vector<std::string>{"Cole Cy", "Lee Ann"}));

    // A server without sync-collection: PROPFIND and the etags.
    phone.put("dee.vcf", card("dee", "Dow", "Dee"));
    phone.remove(phone.cardWith("N:Cole;"));
    phone.sync();
    edit("Lee", Field::Cell, "1 book");
    save();
    auto c = client();
    class WithoutSyncCollection : public HttpClient {
    public:
        explicit WithoutSyncCollection(HttpClient& inner) : inner_(inner) {}
        // Such a server answers the report with 501 Not Implemented.
        std::vector<HttpResponse> send(const std::vector<HttpRequest>& requests) override {
            if (requests.size() == 1 && requests[0].body.find("sync-collection") != std::string::npos) {
                HttpResponse notImplemented;
                notImplemented.status = 501;
                return {notImplemented};
            }
            return inner_.send(requests);
        }

    private:
        HttpClient& inner_;
    } without(*c);
    r = syncNow(&without);
    ASSERT_TRUE(r.status.ok()) << r.status.text();
    EXPECT_EQ(r.downloaded, 1);
    EXPECT_EQ(r.deletedHere, 1);
    EXPECT_EQ(r.uploaded, 1);
    EXPECT_TRUE(sync.state().syncToken.empty());
    EXPECT_EQ(names(), (std::vector<std::string>{"Dow Dee", "Lee Ann"}));
    EXPECT_EQ(syncNow(&without).summary(), "In step with the server.");
}

TEST_P(Sync, ACardChangedThereWhileWeWriteIsFetchedAndMerged) {
    writeBook({person("Lee", "Ann", "1")});
    configure();
    ASSERT_TRUE(syncNow().status.ok());
    phone.sync();
    const std::string name = phone.cardWith("N:Lee;");
    ASSERT_FALSE(name.empty());
    edit("Lee", Field::Cell, "1 book");
    save();

    // Between our listing and our write, the phone changes the card: the
    // server refuses the write (412), and the sync fetches and merges.
    auto c = client();
    bool raced = false;
    Watching racing(*c, [&](const HttpRequest& q) {
        if (raced || q.method != "PUT") return;
        raced = true;
        std::string changed = phone.cards().at(name);
        changed.replace(changed.find("cell:1"), 6, "cell:1 phone");
        phone.put(name, changed);
        phone.sync();
    });
    SyncResult r = syncNow(&racing);
    ASSERT_TRUE(raced);
    ASSERT_TRUE(r.status.ok()) << r.status.text();
    EXPECT_EQ(r.conflicts, 1);
    EXPECT_EQ(names(), (std::vector<std::string>{"Lee Ann", "Lee Ann"}));
    phone.sync();
    std::string all;
    for (const auto& [file, text] : phone.cards()) all += text;
    EXPECT_NE(all.find("cell:1 phone"), std::string::npos) << all;
    EXPECT_NE(all.find(":1 book"), std::string::npos) << all;
    EXPECT_EQ(syncNow().summary(), "In step with the server.");
}

TEST_P(Sync, DiscoveryAndCertificates) {
    auto c = std::make_unique<QtHttpClient>(AccessTo(server.server(), Radicale::kUser, Radicale::kPassword));
    const DiscoveryResult found = Discover(*c, server.server());
    if (!GetParam()) {
        ASSERT_TRUE(found.status.ok()) << found.status.text();
        EXPECT_EQ(found.books.size(), 1u);
        return;
    }
    // A certificate of a CA the system does not know: refused, and its fingerprint shown.
    EXPECT_FALSE(found.status.ok());
    EXPECT_TRUE(found.untrustedCertificate);
    EXPECT_EQ(found.certificateFingerprint, server.fingerprint());
    // Another certificate's fingerprint does not open it either.
    c = std::make_unique<QtHttpClient>(AccessTo(server.server(), Radicale::kUser, Radicale::kPassword, std::string(64, 'a')));
    EXPECT_TRUE(Discover(*c, server.server()).untrustedCertificate);
}

INSTANTIATE_TEST_SUITE_P(Radicale, Sync, ::testing::Values(false, true),
                         [](const auto& test) { return test.param ? "Tls" : "Http"; });

}  // namespace

namespace {

class LargeSync : public Sync {};

TEST_P(LargeSync, TenThousandEntriesBothWays) {
    // 10,000 cards on the server, placed as its own files are.
    for (int i = 0; i < 10000; ++i) {
        const std::string uid = "seed-" + std::to_string(i);
        spit((server.folder() / (uid + ".vcf")).string(),
             card(uid, "Seed" + std::to_string(i), "Sam", "TEL;TYPE=cell:0170 " + std::to_string(i) + "\r\n"));
    }
    // The book holds some of them already, and a few of its own.
    std::vector<Entry> mine;
    for (int i = 0; i < 100; ++i) mine.push_back(person("Seed" + std::to_string(i), "Sam", "0170 " + std::to_string(i)));
    for (int i = 0; i < 20; ++i) mine.push_back(person("Mine" + std::to_string(i), "Max", std::to_string(i)));
    writeBook(std::move(mine));
    configure();
    SyncResult first = syncNow();
    ASSERT_TRUE(first.status.ok()) << first.status.text();
    EXPECT_EQ(first.downloaded, 9900);
    EXPECT_EQ(first.uploaded, 20);
    EXPECT_EQ(book.liveCount(), 10020);

    // One change each way, then nothing to do.
    edit("Seed77", Field::HomePhone, "030 77");
    save();
    // Another client deletes a card.
    ASSERT_EQ(client()->send({{"DELETE", server.collection() + "seed-5000.vcf", {}, {}}}).front().status / 100, 2);
    SyncResult next = syncNow();
    ASSERT_TRUE(next.status.ok()) << next.status.text();
    EXPECT_EQ(next.uploaded, 1);
    EXPECT_EQ(next.deletedHere, 1);
    EXPECT_EQ(next.downloaded, 0);
    EXPECT_EQ(book.liveCount(), 10019);
    EXPECT_EQ(syncNow().summary(), "In step with the server.");
}

INSTANTIATE_TEST_SUITE_P(Radicale, LargeSync, ::testing::Values(false),
                         [](const auto& test) { return test.param ? "Tls" : "Http"; });

}  // namespace
