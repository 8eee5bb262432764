// Any bytes as a book file: decoding never fails or overreads, and saving
// what was read reads back the same (load(save(x)) == x); a book that loads
// cleanly saves to the very bytes it came from, both as read (its records
// written back) and once its entries hold decoded texts of their own. The
// side-by-side search for the records finds what a plain walk finds.
#include "bookfile.h"
#include "bookwalk.h"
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
    const Book copy(book);  // texts of its own, encoded afresh
    std::string copySaved;
    FUZZ_CHECK(EncodeBook(copy, copySaved).ok());
    FUZZ_CHECK(copySaved == saved);

    Book again;
    FUZZ_CHECK(DecodeBook(saved, again).ok());
    FUZZ_CHECK(again.entries() == book.entries());

    static SideBySide side(4);
    const RecordWalk plain = walkRecords(bytes);
    for (std::size_t least : {1u, 7u, 64u}) {
        const RecordWalk parts = walkRecords(bytes, side, least);
        FUZZ_CHECK(parts.whole == plain.whole && parts.starts == plain.starts);
    }
    return 0;
}
