// The sync against quirkserver.py playing what real servers do that a
// plain one does not, one row per quirk, and the crash-safety rules of the
// book and its state on disk.
#include "quirkpeer.h"

#include "bookfile.h"
#include "booksync.h"
#include "cardpatch.h"
#include "davhttp.h"
#include "qthttp.h"
#include "serveraccess.h"
#include "syncengine.h"
#include "syncside.h"

#include <QJsonObject>
#include <gtest/gtest.h>
#include <map>
#include <set>

using namespace carddav;

namespace {

const CustomCaptions kCaptions = {"", "", ""};

// The dialer's side: a book file, its state, and what the window does
// around a sync (prepare, sync on the snapshot, apply).
class Dialer {
public:
    Dialer(const ScratchFolder& dir, const std::string& collection) : path(dir.file("home.bok")), collection_(collection) {}

    void writeBook(std::vector<Entry> entries) {
        Book b;
        b.assign(std::move(entries));
        ASSERT_TRUE(SaveBook(path, b).ok());
        restart();
    }
    // As a new run of the program: the book and its state from disk.
    void restart() {
        sync = BookSync{};
        ASSERT_TRUE(LoadBook(path, book).ok());
        sync.loaded(path, book);
        if (!sync.state().settings.configured()) {
            sync.state().settings.server = collection_;
            sync.state().settings.user = "ann";
            sync.state().settings.collection = collection_;
        }
    }
    SyncResult syncNow(HttpClient& client, const SyncProgress& progress = {}, bool applied = true) {
        const Status ready = sync.prepare(book, path);
        EXPECT_TRUE(ready.ok()) << ready.text();
        SyncResult r = Sync(client, book.entries(), sync.state(), kCaptions, progress);
        if (applied) {
            const Status s = sync.apply(r, book, path, "now");
            EXPECT_TRUE(s.ok()) << s.text();
        }
        return r;
    }
    std::multiset<std::string> lastNames() const {
        std::multiset<std::string> out;
        for (int i = 0; i < book.size(); ++i)
            if (!book.at(i).Deleted) out.insert(book.at(i).field(Field::LastName).str());
        return out;
    }
    int indexOf(std::string_view last) const { return IndexOf(book, last); }
    void edit(std::string_view last, Field field, std::string value) { Edit(book, last, field, std::move(value)); }
    void save() {
        ASSERT_TRUE(SaveBook(path, book).ok());
        ASSERT_TRUE(sync.saved(path, book).ok());
    }

    std::string path;
    Book book;
    BookSync sync;

private:
    std::string collection_;
};

class Quirks : public ::testing::Test {
protected:
    void start(QStringList quirks, const std::map<std::string, std::string>& seed = {}) {
        const std::filesystem::path folder = dir.path() / "seed";
        std::filesystem::create_directories(folder);
        for (const auto& [name, text] : seed) spit((folder / name).string(), text);
        QStringList args{"--seed", QString::fromStdString(folder.string())};
        for (const QString& q : quirks) args << "--quirk" << q;
        server = std::make_unique<QuirkServer>(dir, args + extra);
        server->start();
        client = std::make_unique<QtHttpClient>(AccessTo(server->server(), "ann", "pw"));
        dialer = std::make_unique<Dialer>(dir, server->collection());
    }
    // The server's cards: name -> UID.
    std::map<std::string, std::string> cards() {
        const HttpResponse r = client->send({{"GET", server->server() + "/_cards", {}, {}}}).front();
        std::map<std::string, std::string> out;
        const QJsonObject all = QJsonDocument::fromJson(QByteArray::fromStdString(r.body)).object();
        for (auto it = all.begin(); it != all.end(); ++it)
            out[it.key().toStdString()] = it.value().toObject().value("uid").toString().toStdString();
        return out;
    }
    // Requests the server saw: method, path, If-Match, If-None-Match.
    std::vector<std::vector<std::string>> log() {
        const HttpResponse r = client->send({{"GET", server->server() + "/_log", {}, {}}}).front();
        std::vector<std::vector<std::string>> out;
        for (const QJsonValue& v : QJsonDocument::fromJson(QByteArray::fromStdString(r.body)).array()) {
            std::vector<std::string> row;
            for (const QJsonValue& f : v.toArray()) row.push_back(f.isNull() ? "(none)" : f.toString().toStdString());
            out.push_back(row);
        }
        return out;
    }
    // Another client at the same address book.
    int put(const std::string& name, const std::string& text) {
        return client->send({{"PUT", server->collection() + name, {{"Content-Type", "text/vcard"}}, text}}).front().status;
    }
    int remove(const std::string& name) {
        return client->send({{"DELETE", server->collection() + name, {}, {}}}).front().status;
    }
    std::set<std::string> uids() {
        std::set<std::string> out;
        for (const auto& [name, uid] : cards()) out.insert(uid);
        return out;
    }

    ScratchFolder dir;
    QStringList extra;
    std::unique_ptr<QuirkServer> server;
    std::unique_ptr<QtHttpClient> client;
    std::unique_ptr<Dialer> dialer;
};

TEST_F(Quirks, SpellingsOfOneHrefAreOneCard) {
    // The listing says /c/ann%40x.vcf, the multiget http://127.0.0.1:port/c/ann@x.vcf.
    start({"encoded-at"}, {{"ann@x.vcf", card("ann", "Ash", "Ann")}, {"bo.vcf", card("bo", "Bell", "Bo")}});
    dialer->writeBook({});
    SyncResult r = dialer->syncNow(*client);
    ASSERT_TRUE(r.status.ok()) << r.status.text();
    EXPECT_EQ(dialer->lastNames(), (std::multiset<std::string>{"Ash", "Bell"}));
    for (int round = 0; round < 2; ++round) {
        dialer->restart();
        r = dialer->syncNow(*client);
        ASSERT_TRUE(r.status.ok()) << r.status.text();
        EXPECT_EQ(r.deletedHere, 0);
        EXPECT_EQ(r.downloaded, 0);
        EXPECT_EQ(dialer->lastNames(), (std::multiset<std::string>{"Ash", "Bell"}));
    }
    // An edit goes to the card it came from, not to a new one.
    dialer->edit("Ash", Field::Cell, "0171 5");
    dialer->save();
    r = dialer->syncNow(*client);
    ASSERT_TRUE(r.status.ok()) << r.status.text();
    EXPECT_EQ(r.uploaded, 1);
    EXPECT_EQ(cards().size(), 2u);
    EXPECT_EQ(dialer->lastNames(), (std::multiset<std::string>{"Ash", "Bell"}));
}

// A sync-collection the server pages (a 507 on the collection's own
// response): read to the end from each page's token, or, when the paging
// never gets on, the whole listing instead; either way a card counts as
// gone only where the server says so.
TEST_F(Quirks, APagedSyncCollectionIsReadToTheEndAndDeletesOnlyWhatTheServerSaysIsGone) {
    for (const char* quirk : {"page-507", "page-stuck"}) {
        SCOPED_TRACE(quirk);
        extra = {"--page", "2"};
        auto named = [](int i) { return "p" + std::to_string(i) + ".vcf"; };
        std::map<std::string, std::string> seed;
        for (int i = 0; i < 5; ++i) seed[named(i)] = card("p" + std::to_string(i), "P" + std::to_string(i));
        start({quirk}, seed);
        dialer->writeBook({});
        SyncResult r = dialer->syncNow(*client);
        ASSERT_TRUE(r.status.ok()) << r.status.text();
        EXPECT_EQ(dialer->lastNames().size(), 5u);
        // Elsewhere: one card goes, three come; the changes come in pages too.
        ASSERT_EQ(remove(named(1)), 204);
        for (int i = 5; i < 8; ++i) ASSERT_EQ(put(named(i), card("p" + std::to_string(i), "P" + std::to_string(i))), 201);
        dialer->restart();
        r = dialer->syncNow(*client);
        ASSERT_TRUE(r.status.ok()) << r.status.text();
        EXPECT_EQ(r.deletedHere, 1);
        EXPECT_EQ(dialer->lastNames(), (std::multiset<std::string>{"P0", "P2", "P3", "P4", "P5", "P6", "P7"}));
        // Nothing past a cut was taken as gone: the server still has all of them.
        EXPECT_EQ(cards().size(), 7u);
        server.reset();
        dialer.reset();
        std::filesystem::remove_all(dir.path() / "seed");
        std::filesystem::remove_all(dir.path() / "quirk");
        std::filesystem::remove(dir.file("home.bok"));
        std::filesystem::remove(carddav::StatePath(dir.file("home.bok")));
    }
}

TEST_F(Quirks, APutAnsweredWithoutAnEtagHasItsEtagFetchedAndNoEmptyIfMatchIsSent) {
    start({"no-etag-on-put"});
    dialer->writeBook({person("Nye", "Ned")});
    SyncResult r = dialer->syncNow(*client);
    ASSERT_TRUE(r.status.ok()) << r.status.text();
    EXPECT_EQ(r.uploaded, 1);
    ASSERT_EQ(dialer->sync.state().records.size(), 1u);
    EXPECT_FALSE(dialer->sync.state().records[0].etag.empty());
    // The server altered what it stored; a later edit is no conflict.
    dialer->restart();
    dialer->edit("Nye", Field::Cell, "0171 9");
    dialer->save();
    r = dialer->syncNow(*client);
    ASSERT_TRUE(r.status.ok()) << r.status.text();
    EXPECT_EQ(r.conflicts, 0);
    EXPECT_EQ(r.uploaded, 1);
    EXPECT_EQ(cards().size(), 1u);
    EXPECT_EQ(dialer->lastNames(), (std::multiset<std::string>{"Nye"}));
    for (const auto& row : log())
        if (row[0] == "PUT" || row[0] == "DELETE") EXPECT_NE(row[2], "") << row[0] << " " << row[1];
}

TEST_F(Quirks, ACardAMultigetLeavesOutIsAskedForAgainAndNeverDeleted) {
    start({"multiget-omits"}, {{"a.vcf", card("a", "Alder")}, {"b.vcf", card("b", "Birch")}, {"c.vcf", card("c", "Cedar")}});
    dialer->writeBook({});
    SyncResult r = dialer->syncNow(*client);   // first multiget: one card left out
    ASSERT_TRUE(r.status.ok()) << r.status.text();
    EXPECT_EQ(dialer->lastNames().size(), 2u);
    dialer->restart();
    r = dialer->syncNow(*client);              // asked for again, and there
    ASSERT_TRUE(r.status.ok()) << r.status.text();
    EXPECT_EQ(dialer->lastNames(), (std::multiset<std::string>{"Alder", "Birch", "Cedar"}));
    // A card changed elsewhere and then left out of the multiget is kept as it was.
    ASSERT_EQ(put("a.vcf", card("a", "Alder", "Ada")), 204);
    r = dialer->syncNow(*client);
    ASSERT_TRUE(r.status.ok()) << r.status.text();
    EXPECT_EQ(r.deletedHere, 0);
    EXPECT_EQ(dialer->lastNames(), (std::multiset<std::string>{"Alder", "Birch", "Cedar"}));
    r = dialer->syncNow(*client);
    ASSERT_TRUE(r.status.ok()) << r.status.text();
    EXPECT_EQ(r.downloaded, 1);
    EXPECT_EQ(dialer->book.at(dialer->indexOf("Alder")).field(Field::FirstName), "Ada");
    EXPECT_EQ(cards().size(), 3u);
}

TEST_F(Quirks, ACardTheXmlCannotCarryIsLeftOutAndNamedAndTheRestSyncs) {
    std::string nul = card("nul", "Null", "Nina");
    nul.insert(nul.find("END:VCARD"), std::string("NOTE:a\0b\r\n", 10));
    std::string latin = card("latin", "Latin", "Lea");
    latin.insert(latin.find("END:VCARD"), "NOTE:caf\xe9\r\n");
    start({"raw-cards"}, {{"good1.vcf", card("g1", "Good")},
                          {"nul.vcf", nul},
                          {"good2.vcf", card("g2", "Fine")},
                          {"latin.vcf", latin}});
    dialer->writeBook({person("Mine", "Max")});
    for (int round = 0; round < 2; ++round) {
        SyncResult r = dialer->syncNow(*client);
        ASSERT_TRUE(r.status.ok()) << r.status.text();
        EXPECT_EQ(dialer->lastNames(), (std::multiset<std::string>{"Fine", "Good", "Mine"}));
        ASSERT_EQ(r.leftOut.size(), 2u);
        const std::string summary = r.summary();
        EXPECT_NE(summary.find("2 cards could not be read and were left out"), std::string::npos) << summary;
        EXPECT_NE(summary.find("Nina Null (/c/nul.vcf)"), std::string::npos) << summary;
        EXPECT_NE(summary.find("/c/latin.vcf"), std::string::npos) << summary;
    }
    EXPECT_EQ(cards().size(), 5u);
}

TEST_F(Quirks, AnUploadCutShortFindsItsOwnCardsInsteadOfMakingSecondOnes) {
    start({});
    std::vector<Entry> entries;
    for (int i = 0; i < 40; ++i) entries.push_back(person("N" + std::to_string(i), "Nat"));
    dialer->writeBook(entries);
    // The first run is killed once its first batch has gone up: it never
    // applies anything, and what it chose is only what is on disk.
    int writes = 0;
    Watching counting(*client, [&](const HttpRequest& q) { writes += q.method == "PUT"; });
    SyncResult cut = dialer->syncNow(counting, [&](int, int) { return writes == 0; }, false);
    EXPECT_TRUE(cut.cancelled);
    ASSERT_GT(cards().size(), 0u);
    ASSERT_LT(cards().size(), 40u);
    // The killed run's last PUT lands after the new run has listed.
    dialer->restart();
    std::vector<Record> pending;
    for (const Record& r : dialer->sync.state().records)
        if (r.pending && !cards().count(r.href.substr(r.href.rfind('/') + 1))) pending.push_back(r);
    ASSERT_FALSE(pending.empty());
    bool landed = false;
    Watching late(*client, [&](const HttpRequest& q) {
        if (landed || q.method != "PUT") return;
        landed = true;
        const Record& r = pending.front();
        ASSERT_EQ(put(r.href.substr(r.href.rfind('/') + 1),
                      NewCard(dialer->book.at(r.entry), r.uid, kCaptions)), 201);
    });
    SyncResult r = dialer->syncNow(late);
    ASSERT_TRUE(r.status.ok()) << r.status.text();
    EXPECT_TRUE(landed);
    EXPECT_EQ(cards().size(), 40u);
    EXPECT_EQ(uids().size(), 40u);
    EXPECT_EQ(dialer->lastNames().size(), 40u);
    // Every creation asked for a name nobody had.
    for (const auto& row : log())
        if (row[0] == "PUT" && row[3] != "(none)") EXPECT_EQ(row[3], "*");
    dialer->restart();
    r = dialer->syncNow(*client);
    EXPECT_EQ(r.summary(), "In step with the server.");
}

TEST_F(Quirks, ManyDeletionsRightAfterARestartAreAskedAboutFirst) {
    start({});
    std::vector<Entry> entries;
    for (int i = 0; i < 20; ++i) entries.push_back(person("D" + std::to_string(i), "Dan"));
    dialer->writeBook(entries);
    ASSERT_TRUE(dialer->syncNow(*client).status.ok());
    ASSERT_EQ(cards().size(), 20u);
    dialer->restart();
    for (int i = 0; i < 15; ++i) dialer->book.DeleteItem(dialer->book.names().rowOfLink(dialer->indexOf("D" + std::to_string(i))));
    dialer->save();
    SyncResult r = dialer->syncNow(*client);
    EXPECT_EQ(r.deletionsToConfirm, 15);
    EXPECT_EQ(r.status.text(), "Sync stopped before deleting 15 contacts on the server that are not in this book.");
    EXPECT_EQ(cards().size(), 20u);
    // Said yes: they go.
    dialer->sync.state().deletionsConfirmed = true;
    r = dialer->syncNow(*client);
    ASSERT_TRUE(r.status.ok()) << r.status.text();
    EXPECT_EQ(r.deletedThere, 15);
    EXPECT_EQ(cards().size(), 5u);
}

TEST_F(Quirks, AFirstSyncThatOnlyAddsLeavesABookAndStateThatAgreeOnDisk) {
    std::map<std::string, std::string> seed;
    for (int i = 0; i < 30; ++i) seed["s" + std::to_string(i) + ".vcf"] = card("s" + std::to_string(i), "S" + std::to_string(i));
    start({}, seed);
    dialer->writeBook({});
    ASSERT_TRUE(dialer->syncNow(*client).status.ok());
    // Killed right after: the next run reads both from disk.
    dialer->restart();
    EXPECT_FALSE(dialer->sync.state().stale);
    EXPECT_EQ(dialer->lastNames().size(), 30u);
    SyncResult r = dialer->syncNow(*client);
    ASSERT_TRUE(r.status.ok()) << r.status.text();
    EXPECT_EQ(r.deletedThere, 0);
    EXPECT_EQ(cards().size(), 30u);
    // A book put back from elsewhere (another file under the name) makes
    // the state stale: nothing is deleted on its account.
    Book other;
    other.assign({person("S0", "Sam")});
    ASSERT_TRUE(SaveBook(dialer->path, other).ok());
    dialer->restart();
    EXPECT_TRUE(dialer->sync.state().stale);
    r = dialer->syncNow(*client);
    ASSERT_TRUE(r.status.ok()) << r.status.text();
    EXPECT_EQ(r.deletedThere, 0);
    EXPECT_EQ(cards().size(), 30u);
}

TEST_F(Quirks, AStaleStateWhoseNewCardAlreadyWentUpDeletesNothing) {
    start({});
    dialer->writeBook({person("Ash", "Al"), person("Birch", "Bo")});
    ASSERT_TRUE(dialer->sync.prepare(dialer->book, dialer->path).ok());
    // The run is killed once Birch's card is up; then another program
    // changes Birch in the book file, so the state is stale on the next run.
    const Record& birch = dialer->sync.state().records[1];
    ASSERT_TRUE(birch.pending);
    ASSERT_EQ(put(birch.href.substr(birch.href.rfind('/') + 1), NewCard(dialer->book.at(1), birch.uid, kCaptions)), 201);
    Book changed;
    changed.assign({person("Ash", "Al"), person("Birch", "Bo", "0171 7")});
    ASSERT_TRUE(SaveBook(dialer->path, changed).ok());
    dialer->restart();
    ASSERT_TRUE(dialer->sync.state().stale);
    SyncResult r = dialer->syncNow(*client);
    ASSERT_TRUE(r.status.ok()) << r.status.text();
    for (const auto& row : log()) EXPECT_NE(row[0], "DELETE") << row[1];
    EXPECT_EQ(r.deletedThere, 0);
    EXPECT_EQ(r.deletedHere, 0);
    EXPECT_EQ(dialer->book.at(dialer->indexOf("Birch")).field(Field::Cell), "0171 7");
    EXPECT_EQ(cards().size(), dialer->lastNames().size());
}

TEST_F(Quirks, ASyncThatCannotKeepItsStateSafelyDoesNotStartAndSaysWhy) {
    start({});
    dialer->writeBook({person("Oak", "Oz")});
    dialer->sync.state().settings.collection = "ftp://127.0.0.1/c/";
    Status s = dialer->sync.prepare(dialer->book, dialer->path);
    EXPECT_EQ(s.text(), "the address book's address is no http or https URL");
    // An entry the book file cannot hold: not saved, so nothing may go up.
    dialer->sync.state().settings.collection = server->collection();
    dialer->book.AddEntry(person("\xe2\x82\xac\xe2\x98\x83", "Snow"));
    s = dialer->sync.prepare(dialer->book, dialer->path);
    EXPECT_FALSE(s.ok());
    EXPECT_EQ(s.text(), "The Lastname field of the entry \"\xe2\x82\xac\xe2\x98\x83 Snow\" holds a character that the book "
                        "file cannot store.");
    EXPECT_TRUE(cards().empty());
    EXPECT_FALSE(std::filesystem::exists(carddav::StatePath(dialer->path)));
}

TEST_F(Quirks, AResortBetweenTheSnapshotAndTheResultMovesNoChangeOntoAnotherContact) {
    start({});
    dialer->writeBook({person("Zed", "Zoe"), person("Abe", "Al")});
    ASSERT_TRUE(dialer->syncNow(*client).status.ok());
    std::string zed;
    for (const auto& [name, uid] : cards())
        if (dialer->sync.state().records[0].uid == uid) zed = name;
    ASSERT_FALSE(zed.empty());
    ASSERT_EQ(put(zed, card(dialer->sync.state().records[0].uid, "Zed", "Zelda")), 204);
    ASSERT_TRUE(dialer->sync.prepare(dialer->book, dialer->path).ok());
    SyncResult r = Sync(*client, dialer->book.entries(), dialer->sync.state(), kCaptions);
    ASSERT_EQ(r.updated.size(), 1u);
    // Print All sorts the book meanwhile.
    dialer->sync.reordered(dialer->book.SortByLastName());
    ASSERT_EQ(dialer->indexOf("Zed"), 1);
    ASSERT_TRUE(dialer->sync.apply(r, dialer->book, dialer->path, "now").ok());
    EXPECT_EQ(dialer->book.at(dialer->indexOf("Zed")).field(Field::FirstName), "Zelda");
    EXPECT_EQ(dialer->book.at(dialer->indexOf("Abe")).field(Field::FirstName), "Al");
    r = dialer->syncNow(*client);
    EXPECT_EQ(r.summary(), "In step with the server.");
    dialer->restart();
    EXPECT_EQ(dialer->book.at(dialer->indexOf("Abe")).field(Field::FirstName), "Al");
    EXPECT_EQ(dialer->syncNow(*client).summary(), "In step with the server.");
}

TEST_F(Quirks, AnEntryEditedWhileTheSyncRanKeepsTheEditAndSendsItNextTime) {
    start({});
    dialer->writeBook({person("Yew", "Yan")});
    ASSERT_TRUE(dialer->syncNow(*client).status.ok());
    const Record synced = dialer->sync.state().records.at(0);
    const std::string name = synced.href.substr(synced.href.rfind('/') + 1);
    ASSERT_EQ(put(name, card(synced.uid, "Yew", "Yara")), 204);
    ASSERT_TRUE(dialer->sync.prepare(dialer->book, dialer->path).ok());
    SyncResult r = Sync(*client, dialer->book.entries(), dialer->sync.state(), kCaptions);
    ASSERT_EQ(r.updated.size(), 1u);
    // The user edits the entry before the result comes back.
    dialer->edit("Yew", Field::Cell, "0171 3");
    ASSERT_TRUE(dialer->sync.apply(r, dialer->book, dialer->path, "now").ok());
    EXPECT_EQ(dialer->book.at(0).field(Field::FirstName), "Yan");
    EXPECT_EQ(dialer->book.at(0).field(Field::Cell), "0171 3");
    // The later edit is what goes up.
    r = dialer->syncNow(*client);
    ASSERT_TRUE(r.status.ok()) << r.status.text();
    EXPECT_EQ(r.uploaded, 1);
    EXPECT_EQ(cards().size(), 1u);
    EXPECT_EQ(dialer->syncNow(*client).summary(), "In step with the server.");
    EXPECT_EQ(dialer->book.at(0).field(Field::Cell), "0171 3");
}

}  // namespace
