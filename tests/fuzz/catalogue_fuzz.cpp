// Any bytes as the launcher's "key.bok": every record decodes, encodes back
// to its own bytes, and the file loads with one list line per record.
#include "catalogue.h"
#include "check.h"
#include "scratch.h"

#include <cstddef>
#include <cstdint>

namespace {

struct Lines : EntryList {
    int count = 0;
    void clear() override { count = 0; }
    void addLine(const std::string&, int) override { ++count; }
    void removeLine(int) override { --count; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    for (std::size_t at = 0; at + kRecordSize <= size; at += kRecordSize) {
        const std::string_view record = bytes.substr(at, kRecordSize);
        const CatalogueEntry entry = decodeRecord(record);
        FUZZ_CHECK(encodeRecord(entry) == record);
        (void)listLine(entry);
    }

    const std::string path = fuzzFolder() + "/key.bok";
    putFile(path, bytes);
    Catalogue catalogue;
    Lines lines;
    FUZZ_CHECK(catalogue.load(path, lines).ok());
    FUZZ_CHECK(catalogue.size() == static_cast<int>(size / kRecordSize) && lines.count == catalogue.size());
    return 0;
}
