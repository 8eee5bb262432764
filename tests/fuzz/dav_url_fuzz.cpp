// A server's hrefs against a collection URL, both from the input (the
// collection, a line break, the href). Besides not crashing: the normal
// form reads back as itself, a key is its own key and names a resource on
// the origin it says, and loopback is the same for either spelling.
#include "check.h"
#include "davurl.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::size_t cut = bytes.find('\n');
    const std::string_view base = bytes.substr(0, cut);
    const std::string_view href = cut == std::string_view::npos ? std::string_view() : bytes.substr(cut + 1);
    const std::optional<carddav::DavUrl> c = carddav::DavUrl::parse(base);
    if (!c) return 0;
    const std::optional<carddav::DavUrl> again = carddav::DavUrl::parse(c->str());
    FUZZ_CHECK(again && again->str() == c->str() && again->origin() == c->origin());
    FUZZ_CHECK(again->isLoopback() == c->isLoopback());
    const carddav::DavUrl collection = c->withSlash();
    const std::string key = carddav::HrefKey(collection, href);
    if (key.empty()) return 0;
    FUZZ_CHECK(carddav::HrefKey(collection, key) == key);
    const std::optional<carddav::DavUrl> target = collection.resolve(key);
    const std::optional<carddav::DavUrl> direct = collection.resolve(href);
    FUZZ_CHECK(target && direct && target->origin() == direct->origin());
    return 0;
}
