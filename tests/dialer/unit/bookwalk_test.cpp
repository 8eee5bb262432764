// Finding the records of a book file side by side must find exactly what a
// plain walk from the start finds, wherever the parts begin: in the middle
// of a text, on a length, in a run of empty entries, or on damage.
#include "bookwalk.h"

#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <string>
#include <vector>

using namespace std::string_literals;

namespace {

std::string field(std::string_view text) {
    std::string out;
    out += static_cast<char>(text.size() & 0xFF);
    out += static_cast<char>(text.size() >> 8);
    out += text;
    return out;
}

// Entries of varied shape: short and long texts, texts that read as
// lengths, empty entries.
std::string book(int entries, unsigned seed) {
    std::mt19937 rng(seed);
    std::string out;
    for (int i = 0; i < entries; ++i) {
        for (int f = 0; f < 18; ++f) {
            const int kind = static_cast<int>(rng() % 10);
            std::string text;
            if (kind < 4) text = std::string(rng() % 12, static_cast<char>('a' + rng() % 26));
            else if (kind < 6) text = std::string(rng() % 3, '\0');                  // lengths of zero inside
            else if (kind < 7) text = std::string(1 + rng() % 300, '\x01');            // jumps of 257
            else if (kind < 8) text = "\xE9\xFF\x80" + std::string(rng() % 5, 'x');  // negative as lengths
            out += field(text);
        }
    }
    return out;
}

void expectSameWalk(const std::string& bytes, const char* what) {
    const RecordWalk plain = walkRecords(bytes);
    for (std::size_t threads : {2u, 3u, 7u, 16u}) {
        SideBySide side(threads);
        for (std::size_t least : {1u, 5u, 37u, 1000u}) {
            const RecordWalk parts = walkRecords(bytes, side, least);
            ASSERT_EQ(parts.whole, plain.whole) << what << ", " << threads << " threads, parts of " << least;
            ASSERT_EQ(parts.starts, plain.starts) << what << ", " << threads << " threads, parts of " << least;
        }
    }
}

}  // namespace

TEST(BookWalk, PartsFindWhatAPlainWalkFinds) {
    const std::string whole = book(400, 1);
    struct Case {
        const char* what;
        std::string bytes;
    };
    std::vector<Case> cases = {
        {"nothing", ""},
        {"whole entries", whole},
        {"empty entries only (a guess at an odd byte never meets the walk)", std::string(36 * 500, '\0')},
        {"empty entries and one odd byte", std::string(36 * 500, '\0') + "x"},
        {"cut inside a length", whole + "\x05"},
        {"cut inside a text", whole + field("Tail") + "\x09\x00" "abc"s},
        {"a negative length in the middle", whole.substr(0, whole.size() / 2) + "\x00\x80"s + whole.substr(whole.size() / 2)},
        {"garbage", book(0, 0) + std::string(5000, '\xAB')},
    };
    // A few megabytes: far from the end, whole records are read at once.
    std::string big = book(40000, 41);
    std::string bigDamaged = big;
    const RecordWalk bigWalk = walkRecords(big);
    bigDamaged[bigWalk.starts[bigWalk.starts.size() * 3 / 10] + 1] = '\x80';  // a negative length
    cases.push_back({"a big book", big});
    cases.push_back({"a big book, damaged in its first third", bigDamaged});
    cases.push_back({"a big book of empty entries", std::string(36 * 100000, '\0')});
    for (const Case& c : cases) expectSameWalk(c.bytes, c.what);
    for (unsigned seed = 2; seed < 40; ++seed) {
        std::string bytes = book(60, seed);
        std::mt19937 rng(seed);
        if (seed % 3 == 0 && !bytes.empty()) bytes[rng() % bytes.size()] = static_cast<char>(rng());  // damaged anywhere
        if (seed % 4 == 0) bytes.resize(rng() % (bytes.size() + 1));                                  // cut anywhere
        expectSameWalk(bytes, ("random book " + std::to_string(seed)).c_str());
    }
}

TEST(BookWalk, TheRecordsAndTheirEnd) {
    const std::string one = field("Lee") + field("Ann") + std::string(32, '\0');
    const RecordWalk walk = walkRecords(one + one + field("Ng"));
    EXPECT_EQ(std::vector<std::size_t>(walk.starts.begin(), walk.starts.end()), (std::vector<std::size_t>{0, one.size()}));
    EXPECT_EQ(walk.whole, 2 * one.size());  // where the broken entry starts
}

// Every part of every round runs exactly once, however the helpers wake.
TEST(SideBySide, RunsEachPartOnceInEveryRound) {
    SideBySide side(6);
    for (std::size_t round = 0; round < 2000; ++round) {
        const std::size_t parts = round % 13;
        std::vector<std::atomic<int>> ran(parts);
        side.run(parts, [&](std::size_t part) { ran[part].fetch_add(1); });
        for (std::size_t p = 0; p < parts; ++p) ASSERT_EQ(ran[p].load(), 1) << "round " << round << ", part " << p;
    }
}
