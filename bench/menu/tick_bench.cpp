// The launcher's poll tick through the X11 key-state source. With Shift
// held and nothing else the tick walks all 490 rows once and finds no
// combination: the costliest tick there is. It looks the held combination
// up in the catalogue's index, so its cost is the same at 100 entries and
// at 1,000. With no key held at all the walk is skipped.
//
// Starts its own Xvfb; needs the xvfb package, no display of the caller.
#include <benchmark/benchmark.h>

#include "catalogue.h"
#include "poller.h"
#include "x11keystate.h"
#include "xvfb.h"

#include <cstdio>
#include <memory>
#include <string>

namespace {

Xvfb* server = nullptr;

std::unique_ptr<X11KeyState> openSource(benchmark::State& state) {
    std::string why;
    auto source = X11KeyState::open(server->display().c_str(), &why);
    if (!source) state.SkipWithError(why.c_str());
    return source;
}

Catalogue catalogueOf(int entries) {
    Catalogue catalogue;
    for (int i = 0; i < entries; ++i)
        catalogue.entries().push_back(
            makeEntry("Entry " + std::to_string(i), "/usr/bin/true", "CTRL+ALT+N", kKindOpen));
    return catalogue;
}

void tickWith(benchmark::State& state, const char* held) {
    if (held && !server->xdotool(std::string("keydown ") + held)) state.SkipWithError("xdotool failed");
    auto source = openSource(state);
    if (!source) return;
    const Catalogue catalogue = catalogueOf(static_cast<int>(state.range(0)));
    int currentIndex = 0, fired = 0;
    for (auto _ : state) {
        pollTick(catalogue, *source, currentIndex, [&] { ++fired; });
        benchmark::DoNotOptimize(currentIndex);
    }
    if (held) server->xdotool(std::string("keyup ") + held);
    if (fired != 0) state.SkipWithError("an entry fired although no combination was held");
    if (held && !source->anyDown()) state.SkipWithError("the held key was not seen");
}

void BM_TickShiftHeld(benchmark::State& state) { tickWith(state, "shift"); }
BENCHMARK(BM_TickShiftHeld)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_TickNoKeyHeld(benchmark::State& state) { tickWith(state, nullptr); }
BENCHMARK(BM_TickNoKeyHeld)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

// One query, the unit the tick is made of.
void BM_KeyStateQuery(benchmark::State& state) {
    auto source = openSource(state);
    if (!source) return;
    const KeyStateSource& keys = *source;
    int vk = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(keys.keyState(vk));
        vk = (vk + 1) & 0xFF;
    }
}
BENCHMARK(BM_KeyStateQuery);

// refresh() with no events queued: what an idle tick costs besides the walk.
void BM_RefreshIdle(benchmark::State& state) {
    auto source = openSource(state);
    if (!source) return;
    for (auto _ : state) source->refresh();
}
BENCHMARK(BM_RefreshIdle)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    Xvfb xvfb;
    if (!xvfb.running()) {
        std::fprintf(stderr, "%s\n", xvfb.error().c_str());
        return 1;
    }
    server = &xvfb;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
