#include "kerecords.h"

namespace nts {

namespace {

std::uint16_t be16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] << 8 | p[1]); }

void put16(Bytes& out, std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v >> 8));
    out.push_back(static_cast<std::uint8_t>(v));
}

}  // namespace

void appendKeRecord(Bytes& out, std::uint16_t type, bool critical, std::span<const std::uint8_t> body) {
    put16(out, static_cast<std::uint16_t>((type & 0x7fff) | (critical ? kCriticalBit : 0)));
    put16(out, static_cast<std::uint16_t>(body.size()));
    out.insert(out.end(), body.begin(), body.end());
}

Bytes keRequest() {
    Bytes out;
    const std::uint8_t protocol[] = {0, kProtocolNtpV4};
    const std::uint8_t aead[] = {0, kAeadAesSivCmac256};
    appendKeRecord(out, kNextProtocol, true, protocol);
    appendKeRecord(out, kAeadAlgorithm, false, aead);
    appendKeRecord(out, kEndOfMessage, true, {});
    return out;
}

KeMessage splitKeRecords(std::span<const std::uint8_t> bytes) {
    KeMessage message;
    std::size_t at = 0;
    while (bytes.size() - at >= 4) {
        const std::uint16_t word = be16(&bytes[at]);
        const std::size_t length = be16(&bytes[at + 2]);
        if (bytes.size() - at - 4 < length) return message;
        KeRecord record;
        record.critical = (word & kCriticalBit) != 0;
        record.type = word & 0x7fff;
        record.body.assign(bytes.begin() + static_cast<std::ptrdiff_t>(at + 4),
                           bytes.begin() + static_cast<std::ptrdiff_t>(at + 4 + length));
        at += 4 + length;
        if (record.type == kEndOfMessage) {
            if (length != 0) {
                message.status = KeMessage::Malformed;
                message.problem = "an End of Message record with a body";
                return message;
            }
            message.status = KeMessage::Complete;
            message.consumed = at;
            return message;
        }
        message.records.push_back(std::move(record));
        // A server's answer is a few records; anything far beyond is not one.
        if (message.records.size() > 1024) {
            message.status = KeMessage::Malformed;
            message.problem = "more than 1024 records";
            return message;
        }
    }
    return message;
}

KeAnswer readKeAnswer(const std::vector<KeRecord>& records) {
    KeAnswer answer;
    auto fail = [&](KeAnswer::Status status, std::string problem) {
        answer.status = status;
        answer.problem = std::move(problem);
        answer.cookies.clear();
        return answer;
    };
    bool sawProtocol = false, sawAlgorithm = false, sawPort = false, sawServer = false;
    for (const KeRecord& r : records) {
        switch (r.type) {
        case kError:
            if (r.body.size() != 2) return fail(KeAnswer::Malformed, "an error record of the wrong size");
            answer.errorCode = be16(r.body.data());
            return fail(KeAnswer::ServerError, keErrorName(answer.errorCode));
        case kWarning:
            // Warnings carry nothing this client acts on.
            break;
        case kNextProtocol:
            if (sawProtocol) return fail(KeAnswer::Malformed, "two next-protocol records");
            sawProtocol = true;
            if (r.body.size() != 2 || be16(r.body.data()) != kProtocolNtpV4)
                return fail(KeAnswer::NoCommonProtocol, "the server does not offer NTPv4");
            break;
        case kAeadAlgorithm:
            if (sawAlgorithm) return fail(KeAnswer::Malformed, "two algorithm records");
            sawAlgorithm = true;
            if (r.body.size() != 2 || be16(r.body.data()) != kAeadAesSivCmac256)
                return fail(KeAnswer::NoCommonAlgorithm, "no common algorithm");
            answer.algorithm = kAeadAesSivCmac256;
            break;
        case kNewCookie:
            if (r.body.empty()) return fail(KeAnswer::Malformed, "an empty cookie");
            // Each request carries a cookie and placeholders of its size in
            // one datagram; real cookies are about a hundred bytes.
            if (r.body.size() > kMaxCookieSize) return fail(KeAnswer::Malformed, "a cookie too large to send");
            answer.cookies.push_back(r.body);
            break;
        case kServer:
            if (sawServer || r.body.empty()) return fail(KeAnswer::Malformed, "a bad server record");
            sawServer = true;
            answer.server.assign(r.body.begin(), r.body.end());
            for (char c : answer.server)
                if (static_cast<unsigned char>(c) <= ' ' || static_cast<unsigned char>(c) >= 0x7f)
                    return fail(KeAnswer::Malformed, "a server name that is not one");
            break;
        case kPort:
            if (sawPort || r.body.size() != 2) return fail(KeAnswer::Malformed, "a bad port record");
            sawPort = true;
            answer.port = be16(r.body.data());
            if (*answer.port == 0) return fail(KeAnswer::Malformed, "port 0");
            break;
        default:
            if (r.critical) return fail(KeAnswer::Malformed, "a critical record this client does not know");
            break;
        }
    }
    if (!sawProtocol) return fail(KeAnswer::NoCommonProtocol, "the server does not offer NTPv4");
    if (!sawAlgorithm) return fail(KeAnswer::NoCommonAlgorithm, "no common algorithm");
    if (answer.cookies.empty()) return fail(KeAnswer::NoCookies, "the server sent no cookies");
    answer.status = KeAnswer::Accepted;
    return answer;
}

std::string keErrorName(std::uint16_t code) {
    switch (code) {
    case 0: return "Unrecognized Critical Record";
    case 1: return "Bad Request";
    case 2: return "Internal Server Error";
    default: return "error " + std::to_string(code);
    }
}

}  // namespace nts
