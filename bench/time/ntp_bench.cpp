// NTP: what one reply costs to check and measure, and one exchange with a
// real chronyd on loopback through the program's own UDP path (NtpRequest),
// with the offsets' median and spread over the exchanges.
#include "chronypeer.h"
#include "ntpexchange.h"
#include "ntpproto.h"
#include "ntprequest.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QEventLoop>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

namespace {

std::int64_t realNanos() {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return static_cast<std::int64_t>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

// Decode the 48 bytes, check them against the cookie, take the four
// timestamps' offset and delay.
void BM_ReplyDecodeCheckMeasure(benchmark::State& state) {
    const std::int64_t t1 = realNanos();
    const ntp::Timestamp cookie{0x12345678, 0x9ABCDEF0};
    ntp::Header h;
    h.mode = 4;
    h.stratum = 2;
    h.origin = cookie;
    h.receive = ntp::toTimestamp(t1 + 3000000000LL);
    h.transmit = ntp::toTimestamp(t1 + 3000050000LL);
    ntp::HeaderBytes bytes = ntp::encodeHeader(h);
    std::int64_t t4 = t1 + 200000;
    for (auto _ : state) {
        benchmark::DoNotOptimize(bytes);
        const std::optional<ntp::Header> reply = ntp::decodeHeader(bytes);
        bool ok = reply && ntp::checkReply(*reply, cookie) == ntp::Verdict::Accepted;
        ntp::Sample s = ntp::measure(t1, reply->receive, reply->transmit, t4);
        benchmark::DoNotOptimize(ok);
        benchmark::DoNotOptimize(s);
        ++t4;
    }
}
BENCHMARK(BM_ReplyDecodeCheckMeasure);

// The whole of what the exchange does with one datagram (match, check,
// measure) and with its request (a random cookie, the 48 bytes).
void BM_ExchangeRequestAndReply(benchmark::State& state) {
    ntp::Seal plain;
    std::uint64_t next = 1;
    for (auto _ : state) {
        ntp::Exchange exchange(plain, 1, [&] { return next++; });
        const std::int64_t t1 = realNanos();
        const std::vector<std::uint8_t> request = exchange.request(t1);
        ntp::Header h = *ntp::decodeHeader(request);
        h.mode = 4;
        h.stratum = 2;
        h.origin = h.transmit;
        h.receive = h.transmit = ntp::toTimestamp(t1 + 100000);
        const ntp::HeaderBytes reply = ntp::encodeHeader(h);
        benchmark::DoNotOptimize(exchange.receive(reply, t1 + 200000));
        benchmark::DoNotOptimize(exchange.finish());
    }
}
BENCHMARK(BM_ExchangeRequestAndReply);

struct RealClock : Clock {
    LocalDateTime now() const override { return {}; }
    Status setDate(int, int, int) override { return {}; }
    Status setTime(int, int, int) override { return {}; }
    std::int64_t earliestTrusted() const override { return 0; }
    std::int64_t nowUnixNanos() const override { return realNanos(); }
    bool maySetDirectly() const override { return false; }
    Status step(std::int64_t) override { return {}; }
    Status slew(std::int64_t) override { return {}; }
};

// One exchange from start() to finished() or failed(), on the Qt event loop.
ntp::ExchangeResult exchangeWith(NtpRequest& request, std::uint16_t port) {
    QEventLoop loop;
    ntp::ExchangeResult last;
    const auto done = QObject::connect(&request, &NtpRequest::finished, [&](const ntp::ExchangeResult& r) {
        last = r;
        loop.quit();
    });
    const auto failed = QObject::connect(&request, &NtpRequest::failed, [&](const SocketErrorReport&) { loop.quit(); });
    request.start(QStringLiteral("127.0.0.1"), port);
    loop.exec();
    QObject::disconnect(done);
    QObject::disconnect(failed);
    return last;
}

ChronyPeer* gChrony = nullptr;
std::string gChronyError;

// One exchange of one sample, from start() to finished(), on the Qt event loop.
void BM_ChronydExchange(benchmark::State& state) {
    if (!gChrony) {
        state.SkipWithError(gChronyError.c_str());
        return;
    }
    RealClock clock;
    NtpRequest request(clock);
    request.setOptions({1, 1000, 1000});
    std::vector<double> offsets;
    int failures = 0;
    for (auto _ : state) {
        const ntp::ExchangeResult last = exchangeWith(request, gChrony->port());
        if (last.kind == ntp::ExchangeResult::Kind::Synchronised) offsets.push_back(last.best.offsetNanos / 1e6);
        else ++failures;
    }
    if (offsets.empty()) return;
    std::vector<double> magnitudes;
    for (double o : offsets) magnitudes.push_back(std::fabs(o));
    std::sort(magnitudes.begin(), magnitudes.end());
    std::sort(offsets.begin(), offsets.end());
    double mean = 0;
    for (double o : offsets) mean += o;
    mean /= static_cast<double>(offsets.size());
    double var = 0;
    for (double o : offsets) var += (o - mean) * (o - mean);
    state.counters["median_abs_offset_ms"] = magnitudes[magnitudes.size() / 2];
    state.counters["offset_stddev_ms"] = std::sqrt(var / static_cast<double>(offsets.size()));
    state.counters["offset_range_ms"] = offsets.back() - offsets.front();
    state.counters["failures"] = failures;
}
BENCHMARK(BM_ChronydExchange)->Iterations(100)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ChronydExchange)->Iterations(1000)->Unit(benchmark::kMicrosecond);

double percentile(std::vector<double> values, double p) {
    std::sort(values.begin(), values.end());
    const std::size_t at = std::min(values.size() - 1, static_cast<std::size_t>(p * static_cast<double>(values.size())));
    return values[at];
}

void report(benchmark::State& state, const std::vector<double>& seconds, int samples) {
    if (seconds.empty()) return;
    state.counters["median_s"] = percentile(seconds, 0.5);
    state.counters["p95_s"] = percentile(seconds, 0.95);
    state.counters["samples_per_sync"] = samples;
}

// A whole sync as the main window runs it: 4 requests 2 s apart, every reply
// read, the burst over at the 4th reply. Beside it chronyd -Q below.
void BM_WholeFourSampleSync(benchmark::State& state) {
    if (!gChrony) {
        state.SkipWithError(gChronyError.c_str());
        return;
    }
    RealClock clock;
    NtpRequest request(clock);  // the program's own options
    std::vector<double> seconds;
    int samples = 4;
    for (auto _ : state) {
        const auto begun = std::chrono::steady_clock::now();
        const ntp::ExchangeResult last = exchangeWith(request, gChrony->port());
        const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - begun).count();
        state.SetIterationTime(took);
        seconds.push_back(took);
        samples = std::min(samples, last.samples);
        if (last.kind != ntp::ExchangeResult::Kind::Synchronised) state.SkipWithError("no sync");
    }
    report(state, seconds, samples);
}
BENCHMARK(BM_WholeFourSampleSync)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);

// chronyd in client-only query mode (-Q: it measures, it never sets the
// clock) against the same server, as Debian ships it.
void BM_ChronydQueryMode(benchmark::State& state) {
    if (!gChrony) {
        state.SkipWithError(gChronyError.c_str());
        return;
    }
    char folder[] = "/tmp/bench-chronyq-XXXXXX";
    if (!::mkdtemp(folder)) {
        state.SkipWithError("no scratch folder");
        return;
    }
    const std::string server = "server 127.0.0.1 port " + std::to_string(gChrony->port()) + " iburst";
    const std::string pid = std::string("pidfile ") + folder + "/chronyd.pid";
    const std::string log = std::string(folder) + "/chronyd.log";
    std::vector<double> seconds;
    for (auto _ : state) {
        std::vector<const char*> argv = {"chronyd", "-Q", "-u", "root", "-t", "20", "-f", "/dev/null",
                                         server.c_str(), pid.c_str(), "cmdport 0", "port 0", "driftfile /dev/null",
                                         nullptr};
        argv[12] = nullptr;  // no drift file: nothing to keep
        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        posix_spawn_file_actions_addopen(&files, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        posix_spawn_file_actions_adddup2(&files, 1, 2);
        const auto begun = std::chrono::steady_clock::now();
        pid_t child = -1;
        const bool spawned = ::posix_spawnp(&child, "chronyd", &files, nullptr, const_cast<char**>(argv.data()),
                                            environ) == 0;
        posix_spawn_file_actions_destroy(&files);
        int status = 0;
        if (!spawned || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("chronyd -Q failed");
            break;
        }
        const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - begun).count();
        state.SetIterationTime(took);
        seconds.push_back(took);
    }
    std::filesystem::remove_all(folder);
    report(state, seconds, 0);
}
BENCHMARK(BM_ChronydQueryMode)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ChronyPeer chrony;
    if (chrony.start(gChronyError)) gChrony = &chrony;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
