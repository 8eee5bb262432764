// Any datagram from the network, as an answer to a request of ours: the
// header and the extension fields after it decode without reading past the
// end, a decoded header encodes back to the same 48 bytes, and the exchange
// takes a sample only from a reply that passed every check.
#include "check.h"
#include "ntpexchange.h"
#include "ntpproto.h"

#include <cstddef>
#include <cstdint>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> datagram(data, size);
    const auto header = ntp::decodeHeader(datagram);
    FUZZ_CHECK(header.has_value() == (size >= ntp::kHeaderSize));
    if (header) {
        const ntp::HeaderBytes again = ntp::encodeHeader(*header);
        FUZZ_CHECK(std::equal(again.begin(), again.end(), data));
    }
    if (const auto fields = ntp::parseExtensionFields(ntp::afterHeader(datagram))) {
        for (const ntp::ExtensionField& f : *fields) {
            FUZZ_CHECK(f.value.data() >= data && f.value.data() + f.value.size() <= data + size);
            FUZZ_CHECK(f.value.size() % 4 == 0);
        }
    }

    // The exchange's cookie is fixed, so inputs can echo it.
    ntp::Seal plain;
    ntp::Exchange exchange(plain, 1, [] { return 0x0102030405060708ULL; });
    exchange.request(1'800'000'000'000'000'000LL);
    const ntp::Exchange::Taken taken = exchange.receive(datagram, 1'800'000'000'001'000'000LL);
    if (taken == ntp::Exchange::Taken::Sample) {
        FUZZ_CHECK(ntp::checkReply(*header, ntp::Timestamp::fromRaw(0x0102030405060708ULL)) == ntp::Verdict::Accepted);
        const ntp::ExchangeResult r = exchange.finish();
        FUZZ_CHECK(r.kind == ntp::ExchangeResult::Kind::Synchronised && r.best.delayNanos >= 0);
    }
    return 0;
}
