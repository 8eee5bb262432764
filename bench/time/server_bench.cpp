// Replies per second on loopback: 16 clients, each connecting, reading the
// 4 bytes and closing, again and again, against this program's server (in a
// thread with its own event loop, on the real clock) and against xinetd's
// built-in time service. Every reply must lie within 1 s of the clock, and
// no connection may fail. Bounded: a fixed number of requests.
//
// Two ways for the clients to close:
//   orderly  close(): the side that closes first keeps the connection in
//            TIME_WAIT. xinetd closes first, so its clients keep none; this
//            server leaves the connection open until the client closes, so
//            every client connection ends in TIME_WAIT and the clients'
//            connect() must search the port range past them (in the kernel,
//            most of the run; the server's thread is nearly idle).
//   reset    close() after SO_LINGER 0: no TIME_WAIT on the client side for
//            either server, so the figure is the servers' own.
//   spread   close(), each client sending from its own loopback address
//            (127.0.0.2 ...), as clients on many machines do: the TIME_WAIT
//            entries spread over 16 addresses' port ranges instead of one.
// The reset runs go first, so they meet no TIME_WAIT left by the others.
//
// Side by side: the spread rounds alternate between the two servers, and
// the summary gives the median of the rounds' replies per second and each
// server's 99th percentile of the time from connect() to the fourth byte,
// as ours / xinetd's.
#include "timeproto.h"
#include "timeserver.h"
#include "xinetdpeer.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QThread>
#include <atomic>
#include <cstdio>
#include <ctime>
#include <algorithm>
#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kClients = 16;
constexpr int kRequestsPerClient = 250;  // per iteration
constexpr std::int64_t kUnixTo1900 = 2208988800LL;

struct Tally {
    std::atomic<long> replies{0}, failures{0}, worstSkew{0};
    std::mutex lock;
    std::vector<double> latencies;  // ms, one per reply
};

void hammer(std::uint16_t port, bool reset, bool spread, Tally& tally) {
    std::vector<std::thread> clients;
    for (int c = 0; c < kClients; ++c) {
        clients.emplace_back([&, c] {
            std::vector<double> latencies;
            latencies.reserve(kRequestsPerClient);
            for (int i = 0; i < kRequestsPerClient; ++i) {
                unsigned char bytes[4];
                const auto asked = std::chrono::steady_clock::now();
                if (!readTimeReply(port, bytes, 5000, reset, spread ? c + 1 : 0)) {
                    ++tally.failures;
                    continue;
                }
                latencies.push_back(
                    std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - asked).count());
                const std::int64_t now = static_cast<std::int64_t>(std::time(nullptr)) + kUnixTo1900;
                const std::int64_t got = timeproto::decodeReply({bytes[0], bytes[1], bytes[2], bytes[3]});
                const long skew = static_cast<long>(got > now ? got - now : now - got);
                long worst = tally.worstSkew.load();
                while (skew > worst && !tally.worstSkew.compare_exchange_weak(worst, skew)) {}
                ++tally.replies;
            }
            const std::lock_guard<std::mutex> hold(tally.lock);
            tally.latencies.insert(tally.latencies.end(), latencies.begin(), latencies.end());
        });
    }
    for (auto& t : clients) t.join();
}

double percentile(std::vector<double> values, double p) {
    if (values.empty()) return 0;
    const auto at = values.begin() + static_cast<std::ptrdiff_t>(p * static_cast<double>(values.size() - 1));
    std::nth_element(values.begin(), at, values.end());
    return *at;
}

double median(std::vector<double> values) { return percentile(std::move(values), 0.5); }

// This program's server on its own thread and event loop.
class ServerThread {
public:
    ServerThread() {
        context_.moveToThread(&thread_);
        thread_.start();
        QMetaObject::invokeMethod(&context_, [this] {
            server_ = new TimeServer(clock_, zone_);
            if (server_->startServing(0, QHostAddress::LocalHost)) port_ = server_->listeningPort();
        }, Qt::BlockingQueuedConnection);
    }
    ~ServerThread() {
        QMetaObject::invokeMethod(&context_, [this] { delete server_; }, Qt::BlockingQueuedConnection);
        thread_.quit();
        thread_.wait();
    }
    std::uint16_t port() const { return port_; }

private:
    SystemClock clock_;
    SystemTimeZone zone_;
    QThread thread_;
    QObject context_;
    TimeServer* server_ = nullptr;
    std::uint16_t port_ = 0;
};

std::uint16_t gOrvanePort = 0, gXinetdPort = 0;
std::string gXinetdError;
std::map<std::string, double> gRates;
struct Rounds {
    std::vector<double> rates, p99s;
};
std::map<std::string, Rounds> gRounds;  // per server, the interleaved spread rounds

void BM_Replies(benchmark::State& state, const char* peer, const char* close) {
    const bool orvane = std::string(peer) == "orvane";
    const std::uint16_t port = orvane ? gOrvanePort : gXinetdPort;
    if (port == 0) {
        state.SkipWithError(orvane ? "the server did not listen" : gXinetdError.c_str());
        return;
    }
    const bool reset = std::string(close) == "reset";
    const bool spread = std::string(close) == "spread";
    Tally tally;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) hammer(port, reset, spread, tally);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.SetItemsProcessed(tally.replies.load());
    state.counters["replies_per_s"] = benchmark::Counter(static_cast<double>(tally.replies.load()),
                                                         benchmark::Counter::kIsRate);
    state.counters["failed"] = static_cast<double>(tally.failures.load());
    state.counters["worst_skew_s"] = static_cast<double>(tally.worstSkew.load());
    gRates[std::string(peer) + "/" + close] = tally.replies.load() / seconds;
    if (tally.failures.load() > 0 || tally.worstSkew.load() > 1)
        std::fprintf(stderr, "%s: %ld failed, worst skew %ld s\n", peer, tally.failures.load(), tally.worstSkew.load());
}
// One round against each server per iteration, in turns, from 16 addresses.
void BM_SpreadSideBySide(benchmark::State& state) {
    if (gOrvanePort == 0 || gXinetdPort == 0) {
        state.SkipWithError(gOrvanePort == 0 ? "the server did not listen" : gXinetdError.c_str());
        return;
    }
    long failures = 0;
    for (auto _ : state) {
        const bool orvaneFirst = state.iterations() % 2 == 0;
        for (int turn = 0; turn < 2; ++turn) {
            const bool orvane = (turn == 0) == orvaneFirst;
            Tally tally;
            const auto start = std::chrono::steady_clock::now();
            hammer(orvane ? gOrvanePort : gXinetdPort, false, true, tally);
            const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            Rounds& rounds = gRounds[orvane ? "orvane" : "xinetd"];
            rounds.rates.push_back(static_cast<double>(tally.replies.load()) / seconds);
            rounds.p99s.push_back(percentile(tally.latencies, 0.99));
            failures += tally.failures.load();
        }
    }
    state.counters["failed"] = static_cast<double>(failures);
    state.counters["orvane_replies_per_s"] = median(gRounds["orvane"].rates);
    state.counters["xinetd_replies_per_s"] = median(gRounds["xinetd"].rates);
}
BENCHMARK(BM_SpreadSideBySide)->Iterations(7)->UseRealTime()->Unit(benchmark::kMillisecond);

BENCHMARK_CAPTURE(BM_Replies, orvane_reset, "orvane", "reset")->Iterations(5)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Replies, xinetd_reset, "xinetd", "reset")->Iterations(5)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Replies, xinetd_spread, "xinetd", "spread")->Iterations(5)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Replies, orvane_spread, "orvane", "spread")->Iterations(5)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Replies, xinetd_orderly, "xinetd", "orderly")->Iterations(5)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Replies, orvane_orderly, "orvane", "orderly")->Iterations(5)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    ServerThread server;
    gOrvanePort = server.port();
    XinetdTimePeer xinetd;
    if (xinetd.start(gXinetdError)) gXinetdPort = xinetd.port();

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const Rounds &ours = gRounds["orvane"], &theirs = gRounds["xinetd"];
    if (!ours.rates.empty() && !theirs.rates.empty()) {
        const double ourRate = median(ours.rates), theirRate = median(theirs.rates);
        const double ourP99 = median(ours.p99s), theirP99 = median(theirs.p99s);
        std::printf("16 addresses, median of %zu interleaved rounds:\n", ours.rates.size());
        std::printf("  replies/s    orvane %.0f  xinetd %.0f  ratio %.2f (goal >= 1.5)\n", ourRate, theirRate,
                    ourRate / theirRate);
        std::printf("  p99 latency  orvane %.2f ms  xinetd %.2f ms  ratio %.2f (goal <= 1)\n", ourP99, theirP99,
                    ourP99 / theirP99);
    }
    for (const char* close : {"reset", "spread", "orderly"}) {
        const double ourRate = gRates[std::string("orvane/") + close], theirRate = gRates[std::string("xinetd/") + close];
        if (ourRate > 0 && theirRate > 0)
            std::printf("%-8s orvane/xinetd: %.0f / %.0f replies per second = %.2f\n", close, ourRate, theirRate,
                        ourRate / theirRate);
    }
    return 0;
}
