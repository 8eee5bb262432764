// Any bytes from a key establishment server: the records read back to the
// bytes they came from, and an accepted answer always has what a client
// needs to go on.
#include "check.h"
#include "kerecords.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    const nts::KeMessage message = nts::splitKeRecords(bytes);
    if (message.status != nts::KeMessage::Complete) return 0;
    FUZZ_CHECK(message.consumed <= size);

    nts::Bytes again;
    for (const nts::KeRecord& r : message.records) {
        FUZZ_CHECK(r.type != nts::kEndOfMessage && r.type < 0x8000);
        nts::appendKeRecord(again, r.type, r.critical, r.body);
    }
    nts::appendKeRecord(again, nts::kEndOfMessage, (data[message.consumed - 4] & 0x80) != 0, {});
    FUZZ_CHECK(again.size() == message.consumed && std::equal(again.begin(), again.end(), data));

    const nts::KeAnswer answer = nts::readKeAnswer(message.records);
    if (answer.status == nts::KeAnswer::Accepted) {
        FUZZ_CHECK(answer.algorithm == nts::kAeadAesSivCmac256);
        FUZZ_CHECK(!answer.cookies.empty());
        FUZZ_CHECK(!answer.port || *answer.port != 0);
    } else {
        FUZZ_CHECK(answer.cookies.empty() && !answer.problem.empty());
    }
    return 0;
}
