// Any four bytes from a time server, under any zone answer: the reply reads
// as a real date and time, setting the clock sets exactly that, and nothing
// before the trusted floor reaches the clock.
#include "check.h"
#include "clocksync.h"
#include "fakeclock.h"
#include "timeproto.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>

namespace {

bool plausible(const LocalDateTime& t) {
    return t.year >= 1900 && t.year <= 2104 && t.month >= 1 && t.month <= 12 && t.day >= 1 &&
           t.day <= 31 && t.hour >= 0 && t.hour <= 23 && t.minute >= 0 && t.minute <= 59 &&
           t.second >= 0 && t.second <= 59;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    timeproto::TimeReply reply{};
    for (auto& b : reply) b = input.ConsumeIntegral<std::uint8_t>();
    FakeTimeZone zone;
    zone.info.result = input.ConsumeIntegralInRange(-1, 2);
    zone.info.bias = input.ConsumeIntegralInRange(-24 * 60, 24 * 60);
    zone.info.daylightBias = input.ConsumeIntegralInRange(-120, 120);
    FakeClock clock;
    clock.current = {input.ConsumeIntegralInRange(1970, 2035), input.ConsumeIntegralInRange(1, 12),
                     input.ConsumeIntegralInRange(1, 28), input.ConsumeIntegralInRange(0, 23),
                     input.ConsumeIntegralInRange(0, 59), input.ConsumeIntegralInRange(0, 59)};
    clock.earliest = input.ConsumeIntegralInRange<std::int64_t>(0, timeproto::kTwoTo32);

    const std::int64_t server = timeproto::decodeReply(reply);
    FUZZ_CHECK(server >= 0 && server < timeproto::kTwoTo32);
    FUZZ_CHECK(timeproto::decodeReply(timeproto::encodeReply(server)) == server);

    // Within 68 years of the clock, in whichever era that is.
    const std::int64_t near = timeproto::decodeReplyNear(reply, clocksync::clockUtcSeconds(clock, zone.info));
    const std::int64_t pivot = clocksync::clockUtcSeconds(clock, zone.info);
    FUZZ_CHECK(near - pivot >= -(timeproto::kTwoTo32 / 2) && near - pivot < timeproto::kTwoTo32 / 2);
    FUZZ_CHECK((near - server) % timeproto::kTwoTo32 == 0);

    const LocalDateTime shown = clocksync::readReply(reply, zone, clock);
    FUZZ_CHECK(plausible(shown));
    FUZZ_CHECK(timeproto::dateTimeFromSeconds(timeproto::secondsSince1900(shown)) == shown);

    const clocksync::Result result = clocksync::applyReply(reply, zone, clock);
    FUZZ_CHECK(result.received == shown);
    if (near < clock.earliest) {
        FUZZ_CHECK(!result.clock.ok() && !result.clockTouched && clock.calls.empty());
    } else if (result.clockTouched) {
        FUZZ_CHECK(clock.current == shown);
    } else {
        FUZZ_CHECK(clock.calls.empty());
    }
    return 0;
}
