// Entries with any text: saving refuses exactly the books holding a field
// the file cannot store, and writes the others as bytes that read back as
// the same live entries.
#include "bookfile.h"
#include "check.h"
#include "cp1252.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

bool storable(const Entry& e) {
    for (int f = 0; f < kFieldCount; ++f) {
        const auto bytes = cp1252::fromUtf8(e.field(Field(f)));
        if (!bytes || bytes->size() > static_cast<std::size_t>(kMaxFieldLength)) return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    std::vector<Entry> entries, live;
    bool allStorable = true;
    while (input.remaining_bytes() > 0 && entries.size() < 64) {
        Entry e;
        for (int f = 0; f < kFieldCount; ++f) {
            // Mostly short fields, now and then one past the file's limit.
            const std::size_t most = input.ConsumeBool() ? 40000 : 64;
            e.field(Field(f)) = input.ConsumeRandomLengthString(most);
        }
        e.Deleted = input.ConsumeBool() ? 1 : 0;
        if (!e.Deleted) {
            allStorable = allStorable && storable(e);
            live.push_back(e);
        }
        entries.push_back(std::move(e));
    }
    Book book;
    book.assign(entries);

    std::string saved;
    const Status encoded = EncodeBook(book, saved);
    const bool ok = encoded.ok();
    FUZZ_CHECK(ok == allStorable);
    FUZZ_CHECK(ok || !encoded.text().empty());
    if (!ok) return 0;
    Book back;
    FUZZ_CHECK(DecodeBook(saved, back).ok());
    FUZZ_CHECK(std::equal(back.entries().begin(), back.entries().end(), live.begin(), live.end()));
    return 0;
}
