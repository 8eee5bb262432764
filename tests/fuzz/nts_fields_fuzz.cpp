// Any datagram as an NTS reply: an authenticator's parts stay inside its
// field, and checking it as a reply never accepts a forgery nor overfills
// the cookie jar.
#include "check.h"
#include "fields.h"
#include "session.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    if (const auto fields = ntp::parseExtensionFields(ntp::afterHeader(bytes))) {
        for (const ntp::ExtensionField& f : *fields) {
            FUZZ_CHECK(nts::fieldStart(bytes, f) >= ntp::kHeaderSize);
            if (const auto auth = nts::readAuthenticator(f.value)) {
                FUZZ_CHECK(auth->nonce.data() >= f.value.data() &&
                           auth->ciphertext.data() + auth->ciphertext.size() <= f.value.data() + f.value.size());
            }
        }
    }

    // The identifier the fuzzer most likely matches: all zeros.
    nts::CookieJar jar;
    nts::AeadKey c2s{}, s2c{};
    c2s.fill(0x11);
    s2c.fill(0x22);
    const std::vector<nts::Bytes> cookies(3, nts::Bytes(64, 0xc0));
    jar.fill(c2s, s2c, cookies);
    const nts::UniqueId id{};
    const nts::ReplyCheck check = nts::openReply(jar, bytes, id);
    FUZZ_CHECK(check != nts::ReplyCheck::Authentic);
    FUZZ_CHECK(jar.size() <= nts::kJarCapacity);
    return 0;
}
