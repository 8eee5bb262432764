#include "bookrecord.h"

#include "cp1252.h"
#include "filecoding.h"

namespace bookrecord {

namespace {

std::size_t lengthAt(std::string_view bytes, std::size_t at) {
    return static_cast<std::size_t>(static_cast<std::uint16_t>(filecoding::readInt16(bytes, at)));
}

// The Windows-1252 texts of a whole record, in file order.
std::array<std::string_view, kFieldCount> texts(std::string_view record) {
    std::array<std::string_view, kFieldCount> out;
    std::size_t at = 0;
    for (std::string_view& text : out) {
        const std::size_t length = lengthAt(record, at);
        text = record.substr(at + 2, length);
        at += 2 + length;
    }
    return out;
}

}  // namespace

void decodeTexts(std::string_view record, std::string& packed, std::array<std::uint32_t, kFieldCount>& ends) {
    const std::array<std::string_view, kFieldCount> fields = texts(record);
    std::size_t most = 0;
    for (std::string_view text : fields) most += 3 * text.size() + 1;  // three bytes of UTF-8 at most
    packed.resize(most);
    char* const start = packed.data();
    char* out = start;
    for (std::size_t f = 0; f < kFieldCount; ++f) {
        out = cp1252::toUtf8(fields[f], out);
        ends[f] = static_cast<std::uint32_t>(out - start);
        *out++ = '\0';
    }
    packed.resize(static_cast<std::size_t>(out - start));
}

NameFields nameFields(std::string_view record) {
    const std::size_t lastLength = lengthAt(record, 0);
    return {record.substr(2, lastLength), record.substr(4 + lastLength, lengthAt(record, 2 + lastLength))};
}

}  // namespace bookrecord
