// Any bytes as a book file: decoding never fails or overreads, and saving
// what was read reads back the same (load(save(x)) == x); a book that loads
// cleanly saves to the very bytes it came from.
#include "bookfile.h"
#include "check.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    Book book;
    const LoadResult loaded = DecodeBook(bytes, book);
    FUZZ_CHECK(loaded.listed == book.names().size());
    FUZZ_CHECK(loaded.ok() || loaded.damageAt <= size);

    std::string saved;
    FUZZ_CHECK(EncodeBook(book, saved).ok());
    if (loaded.ok()) FUZZ_CHECK(saved == bytes);

    Book again;
    FUZZ_CHECK(DecodeBook(saved, again).ok());
    FUZZ_CHECK(again.entries() == book.entries());
    return 0;
}
