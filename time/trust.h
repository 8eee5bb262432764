// When a server's time is believed enough to set the clock, and how long an
// exchange may take. Plain rules, shared by the main window's exchange and
// the host test; the connections only measure and report.
//
//   floor      a time before this program was built (Clock::earliestTrusted)
//              is a broken server, whatever the protocol
//   panic      NTP and NTS do not step the clock by more than kPanicSeconds
//              unattended, as ntpd does not: a server that far off is more
//              likely wrong than the clock. A sync the user started may
//              confirm the step; the first sync after start, on a clock
//              still before the floor (a flat clock battery), is exempt.
//   age        a Time Protocol reply carries the second the server sent it;
//              one that took longer than kMaxReplyAgeMs to arrive whole is
//              that old, and setting the clock by it would set it late
//   deadline   every exchange ends within its deadline, connect and reply
//              together: "no answer from <host> within N s"
#pragma once

#include "clock.h"

#include <cstdint>
#include <string>

namespace trust {

// ntpd's panic threshold.
constexpr std::int64_t kPanicSeconds = 1000;
// The Time Protocol sends whole seconds; a reply older than this would set
// the clock more than that late.
constexpr int kMaxReplyAgeMs = 2000;
// Time Protocol: look-up, connect and the 4 bytes. A host that answers at
// all does so within a second; the host test's 11 ticks stay longer.
constexpr int kTimeDeadlineMs = 10000;
// NTS key establishment: look-up, every address's connect, TLS and the
// whole answer.
constexpr int kKeyEstablishmentDeadlineMs = 10000;
// NTP and NTS: a burst of 4 requests 2 s apart and a 2 s last wait take 8 s;
// the rest is the look-up and the other addresses of the name.
constexpr int kNtpDeadlineMs = 15000;

inline int deadlineSeconds(int ms) { return (ms + 999) / 1000; }
// "no answer from <host> within 10 s"
std::string noAnswerText(const std::string& host, int deadlineMs);

enum class Verdict {
    Take,         // set the clock
    BeforeFloor,  // refused: earlier than this program
    Panic,        // refused unless the user confirms: more than kPanicSeconds away
};

struct Judgement {
    Verdict verdict = Verdict::Take;
    std::string text;  // the refusal, one line; empty when taken
};

// `received` is the server's time in local terms (for the text), `serverUtc`
// the same in UTC seconds since 1900, `offsetNanos` server minus clock.
// `firstSinceStart`: no sync has run since the program started.
Judgement judgeNtp(const LocalDateTime& received, std::int64_t serverUtc, std::int64_t offsetNanos,
                   std::int64_t clockUtc, std::int64_t floorUtc, bool firstSinceStart);
// The Time Protocol: the floor only.
Judgement judgeTimeProtocol(const LocalDateTime& received, std::int64_t serverUtc, std::int64_t floorUtc);

// "The server's time (1987-01-01 00:00:00) is earlier than this program; the clock was not set."
std::string beforeFloorText(const LocalDateTime& received);
// "The server's time differs from this clock by -1262303999 s, more than 1000 s; the clock was not set."
std::string panicText(std::int64_t offsetNanos);
// The question a user who started the sync is asked.
std::string panicQuestion(const LocalDateTime& received, std::int64_t offsetNanos);
// "The reply of <host> took 9.0 s to arrive, so its time is that old; the clock was not set."
std::string staleText(const std::string& host, std::int64_t ageMs);

// Whole seconds of an offset, rounded to the nearest, with its sign: "+3600", "-1262303999".
std::string signedSeconds(std::int64_t offsetNanos);

}  // namespace trust
