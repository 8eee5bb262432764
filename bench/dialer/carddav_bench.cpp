// The contacts sync against Debian's Radicale on 127.0.0.1: a first sync of
// a 10,000-card address book into an empty book, ours against vdirsyncer
// syncing the same collection into a folder in the same run; and an
// incremental sync after one card changed on the server (what the user
// waits for: listing, fetching, applying and saving book and state).
#include "bookfile.h"
#include "booksync.h"
#include "offscreenmain.h"
#include "peers.h"
#include "qthttp.h"
#include "syncengine.h"

#include <QCoreApplication>
#include <chrono>
#include <memory>

using namespace carddav;

namespace {

constexpr int kCards = 10000;
const CustomCaptions kCaptions = {"", "", ""};

struct World {
    ScratchFolder dir;
    Radicale server{dir, false};
    World() {
        for (int i = 0; i < kCards; ++i) {
            const std::string uid = "seed-" + std::to_string(i);
            spit((server.folder() / (uid + ".vcf")).string(),
                 "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:" + uid + "\r\nFN:Sam Seed" + std::to_string(i) + "\r\nN:Seed" +
                     std::to_string(i) + ";Sam;;;\r\nTEL;TYPE=cell:0170 " + std::to_string(i) +
                     "\r\nEMAIL:sam" + std::to_string(i) + "@example.org\r\nADR;TYPE=home:;;Main St " +
                     std::to_string(i) + ";Lyon;;69001;France\r\nEND:VCARD\r\n");
        }
        server.start();
        // Radicale builds its caches at the first listing: warm them for both clients.
        client()->send({{"PROPFIND", server.collection(), {{"Depth", "1"}}, {}}});
    }
    std::unique_ptr<QtHttpClient> client() {
        TransportLimits limits;
        limits.silenceMs = 300000;
        return std::make_unique<QtHttpClient>(AccessTo(server.server(), Radicale::kUser, Radicale::kPassword), limits);
    }
    SyncState fresh() const {
        SyncState s;
        s.settings.server = server.server();
        s.settings.user = Radicale::kUser;
        s.settings.collection = server.collection();
        return s;
    }
};

// Counts the time spent waiting for the server.
class Timed : public HttpClient {
public:
    explicit Timed(HttpClient& inner) : inner_(inner) {}
    std::vector<HttpResponse> send(const std::vector<HttpRequest>& requests) override {
        const auto start = std::chrono::steady_clock::now();
        std::vector<HttpResponse> out = inner_.send(requests);
        waited += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        return out;
    }
    double waited = 0;

private:
    HttpClient& inner_;
};

World& world() {
    static World w;
    return w;
}

void BM_FirstSync10000_Ours(benchmark::State& state) {
    World& w = world();
    for (auto _ : state) {
        auto c = w.client();
        const std::vector<Entry> empty;
        SyncResult r = Sync(*c, empty, w.fresh(), kCaptions);
        if (!r.status.ok() || r.downloaded != kCards) state.SkipWithError(r.status.text().c_str());
        state.PauseTiming();
        r = SyncResult{};
        state.ResumeTiming();
    }
    state.counters["cards"] = kCards;
}

void BM_FirstSync10000_Vdirsyncer(benchmark::State& state) {
    World& w = world();
    for (auto _ : state) {
        state.PauseTiming();
        ScratchFolder folder;
        Phone phone(folder, w.server, false);
        state.ResumeTiming();
        // Its discover step (a few requests) is part of its first sync.
        phone.sync();
        state.PauseTiming();
        if (phone.cards().size() != static_cast<std::size_t>(kCards)) state.SkipWithError("vdirsyncer missed cards");
        state.ResumeTiming();
    }
    state.counters["cards"] = kCards;
}

void BM_IncrementalSyncOneChange(benchmark::State& state) {
    World& w = world();
    ScratchFolder dir;
    const std::string path = dir.file("home.bok");
    Book book;
    SaveBook(path, book);
    LoadBook(path, book);
    BookSync sync;
    sync.loaded(path, book);
    sync.state() = w.fresh();
    {
        auto c = w.client();
        SyncResult r = Sync(*c, book.entries(), sync.state(), kCaptions);
        sync.apply(r, book, path, "now");
    }
    int n = 0;
    double waited = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // One card changes on the server, as another client would change it.
        const std::string uid = "seed-" + std::to_string(n % kCards);
        auto c = w.client();
        c->send({{"PUT", w.server.collection() + uid + ".vcf", {{"Content-Type", "text/vcard"}},
                  "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:" + uid + "\r\nFN:Sam Changed\r\nN:Changed" + std::to_string(n++) +
                      ";Sam;;;\r\nEND:VCARD\r\n"}});
        Timed timed(*c);
        state.ResumeTiming();
        // As the window syncs: the book on disk checked first, then the sync.
        sync.prepare(book, path);
        SyncResult r = Sync(timed, book.entries(), sync.state(), kCaptions);
        if (!r.status.ok() || r.downloaded != 1) state.SkipWithError(r.summary().c_str());
        sync.apply(r, book, path, "now");
        waited += timed.waited;
    }
    state.counters["entries"] = book.liveCount();
    // Of each sync's time, how much was the server's (listing and fetching).
    state.counters["server_ms"] = waited / static_cast<double>(state.iterations());
}

BENCHMARK(BM_FirstSync10000_Ours)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_FirstSync10000_Vdirsyncer)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_IncrementalSyncOneChange)->Unit(benchmark::kMillisecond)->Iterations(20)->UseRealTime();

}  // namespace

int main(int argc, char** argv) { return runOffscreenBenchmarks<QCoreApplication>(argc, argv); }
