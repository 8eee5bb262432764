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

#include <algorithm>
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

ChronyPeer* gChrony = nullptr;
std::string gChronyError;

// One exchange of one sample, from start() to finished(), on the Qt event loop.
void BM_ChronydExchange(benchmark::State& state) {
    if (!gChrony) {
        state.SkipWithError(gChronyError.c_str());
        return;
    }
    struct RealClock : Clock {
        LocalDateTime now() const override { return {}; }
        Status setDate(int, int, int) override { return {}; }
        Status setTime(int, int, int) override { return {}; }
        std::int64_t earliestTrusted() const override { return 0; }
        std::int64_t nowUnixNanos() const override { return realNanos(); }
        bool maySetDirectly() const override { return false; }
        Status step(std::int64_t) override { return {}; }
        Status slew(std::int64_t) override { return {}; }
    } clock;
    NtpRequest request(clock);
    request.setOptions({1, 1000, 1000});
    std::vector<double> offsets;
    int failures = 0;
    QEventLoop loop;
    ntp::ExchangeResult last;
    QObject::connect(&request, &NtpRequest::finished, [&](const ntp::ExchangeResult& r) {
        last = r;
        loop.quit();
    });
    QObject::connect(&request, &NtpRequest::failed, [&](const SocketErrorReport&) {
        last = {};
        loop.quit();
    });
    for (auto _ : state) {
        request.start(QStringLiteral("127.0.0.1"), gChrony->port());
        loop.exec();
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
