// NTS on loopback against chronyd, in one run so the figures compare:
//   KeyEstablishment   TLS 1.3 handshake, request, answer, key export
//   PlainExchange      one unauthenticated NTP request and reply
//   NtsExchange        the same with cookies held: seal, send, receive, check
//   PlainNtpExchange   the program's exchange (four samples, least delay)
//   NtsNtpExchange     the same sealed with NTS, cookies held
//   Seal, Open         only the client's NTS work of one request: sealing
//                      it, and checking a reply chronyd sealed (the same
//                      one each time, which also puts its cookies back)
// Goal: NtsExchange < 1.5 x PlainExchange (and so for the exchanges).
#include "association.h"
#include "ntsseal.h"
#include "ntspeers.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <optional>

namespace {

struct Peers {
    ScratchFolder folder;
    TestPki pki;
    ChronyNtsPeer chrony;
    Peers() {
        std::string error;
        if (!pki.make(folder.path().string(), error) || !chrony.start(folder.path().string(), pki, error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            std::exit(1);
        }
    }
    nts::KeSettings settings() const {
        nts::KeSettings s;
        s.host = "127.0.0.1";
        s.port = chrony.kePort();
        s.caFile = pki.caFile;
        return s;
    }
};

Peers& peers() {
    static Peers p;
    return p;
}

void KeyEstablishment(benchmark::State& state) {
    const nts::KeSettings s = peers().settings();
    for (auto _ : state) {
        const nts::KeOutcome outcome = nts::establishKeys(s);
        if (!outcome.ok()) state.SkipWithError(outcome.reason.c_str());
    }
}

void PlainExchange(benchmark::State& state) {
    const std::uint16_t port = peers().chrony.ntpPort();
    for (auto _ : state) {
        const auto reply = udpExchange(port, ntpClientHeader());
        if (!reply) state.SkipWithError("no reply");
    }
}

void NtsExchange(benchmark::State& state) {
    nts::Association a(peers().settings());
    if (!a.ensureReady().ok()) state.SkipWithError(a.state().reason.c_str());
    for (auto _ : state) {
        const nts::SealedRequest request = a.seal(ntpClientHeader());
        const auto reply = udpExchange(a.state().ntpPort, request.packet);
        if (!reply || a.open(*reply, request.id) != nts::ReplyCheck::Authentic) {
            state.SkipWithError("exchange refused");
            break;
        }
    }
}

std::int64_t nowNanos() {
    timespec t{};
    ::clock_gettime(CLOCK_REALTIME, &t);
    return std::int64_t{t.tv_sec} * 1'000'000'000 + t.tv_nsec;
}

bool runExchange(ntp::Seal& seal, std::uint16_t port) {
    ntp::Exchange exchange(seal);
    while (exchange.wantsRequest())
        if (const auto reply = udpExchange(port, exchange.request(nowNanos()))) exchange.receive(*reply, nowNanos());
    return exchange.finish().kind == ntp::ExchangeResult::Kind::Synchronised;
}

void PlainNtpExchange(benchmark::State& state) {
    ntp::Seal plain;
    for (auto _ : state)
        if (!runExchange(plain, peers().chrony.ntpPort())) state.SkipWithError("no sync");
}

void NtsNtpExchange(benchmark::State& state) {
    nts::Association a(peers().settings());
    if (!a.ensureReady().ok()) state.SkipWithError(a.state().reason.c_str());
    for (auto _ : state) {
        nts::NtsSeal seal(a);
        if (!runExchange(seal, a.state().ntpPort)) {
            state.SkipWithError("no sync");
            break;
        }
    }
}

// An association with one reply chronyd sealed, to open again and again.
struct Sealed {
    nts::Association a{peers().settings()};
    nts::SealedRequest first;
    std::optional<Bytes> reply;
    bool ok = false;
    Sealed() {
        if (!a.ensureReady().ok()) return;
        first = a.seal(ntpClientHeader());
        reply = udpExchange(a.state().ntpPort, first.packet);
        ok = reply && a.open(*reply, first.id) == nts::ReplyCheck::Authentic;
    }
};

void Seal(benchmark::State& state) {
    Sealed s;
    if (!s.ok) state.SkipWithError("no reply");
    const Bytes header = ntpClientHeader();
    for (auto _ : state) {
        benchmark::DoNotOptimize(s.a.seal(header).packet.data());
        state.PauseTiming();
        s.a.open(*s.reply, s.first.id);  // the cookie back
        state.ResumeTiming();
    }
}

void Open(benchmark::State& state) {
    Sealed s;
    if (!s.ok) state.SkipWithError("no reply");
    for (auto _ : state) benchmark::DoNotOptimize(s.a.open(*s.reply, s.first.id));
}

}  // namespace

BENCHMARK(KeyEstablishment)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
BENCHMARK(PlainExchange)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
BENCHMARK(NtsExchange)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
BENCHMARK(PlainNtpExchange)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
BENCHMARK(NtsNtpExchange)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
BENCHMARK(Seal)->Unit(benchmark::kMicrosecond);
BENCHMARK(Open)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
