// A server's Multi-Status reply on any bytes, and every card it carries
// through the mapping and the patch an upload would make. Besides not
// crashing: the patch of an unchanged entry keeps what the card maps to.
#include "cardpatch.h"
#include "check.h"
#include "davxml.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    dav::MultiStatus ms;
    if (!dav::ParseMultiStatus(bytes, ms).ok()) return 0;
    const CustomCaptions captions = {"Birthday", "", ""};
    for (const dav::Response& r : ms.responses) {
        (void)dav::HrefPath(r.href);
        if (r.addressData.empty()) continue;
        const Entry mapped = carddav::EntryFromCardText(r.addressData, captions);
        const std::string same = carddav::PatchCard(r.addressData, mapped, captions);
        FUZZ_CHECK(carddav::EntryFromCardText(same, captions) == mapped);
        Entry edited = mapped;
        edited.field(Field::HomePhone) = "030 123";
        (void)carddav::PatchCard(r.addressData, edited, captions);
    }
    return 0;
}
