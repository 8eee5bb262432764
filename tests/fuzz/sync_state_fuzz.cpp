// The sync state file on any bytes: what reads is written back the same.
#include "check.h"
#include "syncstate.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    carddav::SyncState state;
    std::string print;
    if (!carddav::DecodeState(bytes, state, print).ok()) return 0;
    // Positions are against a book; with none, every record has none.
    const Book empty;
    const std::string text = carddav::EncodeState(state, empty, print);
    carddav::SyncState again;
    std::string print2;
    FUZZ_CHECK(carddav::DecodeState(text, again, print2).ok());
    FUZZ_CHECK(print2 == print);
    FUZZ_CHECK(again.records.size() == state.records.size());
    for (std::size_t i = 0; i < state.records.size(); ++i) {
        FUZZ_CHECK(again.records[i].href == state.records[i].href);
        FUZZ_CHECK(again.records[i].etag == state.records[i].etag);
        FUZZ_CHECK(again.records[i].uid == state.records[i].uid);
        FUZZ_CHECK(again.records[i].fingerprint == state.records[i].fingerprint);
        FUZZ_CHECK(again.records[i].pending == state.records[i].pending);
    }
    FUZZ_CHECK(again.settings.collection == state.settings.collection);
    FUZZ_CHECK(again.syncToken == state.syncToken);
    return 0;
}
