// NTS key establishment records (RFC 8915 section 4): the request this
// client sends and the reader for the server's answer. Each record is a
// 16-bit type (top bit: critical), a 16-bit body length and the body; a
// message ends with an End of Message record.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace nts {

using Bytes = std::vector<std::uint8_t>;

enum KeRecordType : std::uint16_t {
    kEndOfMessage = 0,
    kNextProtocol = 1,
    kError = 2,
    kWarning = 3,
    kAeadAlgorithm = 4,
    kNewCookie = 5,
    kServer = 6,
    kPort = 7,
};

constexpr std::uint16_t kCriticalBit = 0x8000;
constexpr std::uint16_t kProtocolNtpV4 = 0;
constexpr std::uint16_t kAeadAesSivCmac256 = 15;
// A cookie goes out in every request, with placeholders of its size; real
// ones are about a hundred bytes. chrony takes none longer either.
constexpr std::size_t kMaxCookieSize = 256;

struct KeRecord {
    bool critical = false;
    std::uint16_t type = 0;
    Bytes body;
};

// Appends one record.
void appendKeRecord(Bytes& out, std::uint16_t type, bool critical, std::span<const std::uint8_t> body);

// The client's request: NTPv4 as the next protocol, AES-SIV-CMAC-256 as the
// only algorithm, End of Message.
Bytes keRequest();

// Splits a message into records. Complete: an End of Message record was read
// (bytes after it are left alone); NeedMore: the bytes end inside the message;
// Malformed: a record that cannot be.
struct KeMessage {
    enum Status { Complete, NeedMore, Malformed } status = NeedMore;
    std::vector<KeRecord> records;
    std::size_t consumed = 0;  // bytes up to and including End of Message
    std::string problem;       // Malformed: why, for the status line
};
KeMessage splitKeRecords(std::span<const std::uint8_t> bytes);

// What the server's answer says, checked against what we asked for.
struct KeAnswer {
    enum Status {
        Accepted,
        ServerError,        // the server sent an Error record (code in errorCode)
        NoCommonAlgorithm,  // no algorithm, or one we did not offer
        NoCommonProtocol,   // NTPv4 not chosen
        NoCookies,
        Malformed,          // a record broke the rules (what in problem)
    } status = Malformed;
    std::uint16_t errorCode = 0;
    std::uint16_t algorithm = 0;
    std::vector<Bytes> cookies;
    std::string server;                // empty: the key establishment host
    std::optional<std::uint16_t> port; // empty: 123
    std::string problem;
};
KeAnswer readKeAnswer(const std::vector<KeRecord>& records);

// "Unrecognized Critical Record", "Bad Request", "Internal Server Error" or
// "error <code>".
std::string keErrorName(std::uint16_t code);

}  // namespace nts
