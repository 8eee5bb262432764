// The names list: its order, its links, find as you type, and the book
// operations that change it.
#include "book.h"
#include "cp1252.h"
#include "people.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <random>

#include <string>
#include <vector>

namespace {

std::vector<std::string> texts(const NamesList& list) {
    std::vector<std::string> out;
    for (int r = 0; r < list.size(); ++r) out.push_back(list.text(r));
    return out;
}

// A names list over plain texts: link i shows texts[i].
class TextList : public NamesList {
public:
    TextList() : TextList(std::make_shared<std::vector<std::string>>()) {}
    int insert(std::string text, int link) {
        if (texts_->size() <= static_cast<std::size_t>(link)) texts_->resize(static_cast<std::size_t>(link) + 1);
        (*texts_)[static_cast<std::size_t>(link)] = std::move(text);
        return NamesList::insert(link);
    }

private:
    explicit TextList(std::shared_ptr<std::vector<std::string>> texts)
        : NamesList([texts](int link, std::string& out) { out = texts->at(static_cast<std::size_t>(link)); }),
          texts_(std::move(texts)) {}
    std::shared_ptr<std::vector<std::string>> texts_;
};

TextList listOf(std::initializer_list<const char*> items) {
    TextList list;
    int link = 0;
    for (const char* t : items) list.insert(t, link++);
    return list;
}

}  // namespace

TEST(NamesList, SortsWithoutRegardToCaseThenAccents) {
    const NamesList list = listOf({"smith Zoe", "Ávila Eva", "Brown Al", "Avila Eva", "SMITH Amy",
                                   "Zeller Jo", "Müller Kai", "Muller Kai", "avila Bo", " Ann"});
    EXPECT_THAT(texts(list), ::testing::ElementsAre(" Ann", "avila Bo", "Avila Eva", "Ávila Eva",
                                                    "Brown Al", "Muller Kai", "Müller Kai",
                                                    "SMITH Amy", "smith Zoe", "Zeller Jo"));
}

TEST(NamesList, EqualNamesKeepTheirOwnLinksInTheOrderAdded) {
    TextList list = listOf({"Lee Ann", "Brown Al", "lee ann"});
    EXPECT_EQ(list.rowFor("LEE ANN"), 3);
    EXPECT_EQ(list.insert("LEE ANN", 7), 3);
    EXPECT_THAT(texts(list), ::testing::ElementsAre("Brown Al", "Lee Ann", "lee ann", "LEE ANN"));
    EXPECT_EQ(list.link(1), 0);
    EXPECT_EQ(list.link(2), 2);
    EXPECT_EQ(list.link(3), 7);
    EXPECT_EQ(list.rowOfLink(7), 3);
    EXPECT_EQ(list.rowOfLink(9), -1);
}

// The search starts at the second item and reaches the first one last.
TEST(NamesList, FindAsYouTypeOrder) {
    const NamesList list = listOf({"Smart Al", "Baker Bo", "smith Cy", "Smith Di", "Zane Ed", "Müller Jo"});
    // Sorted: Baker Bo, Müller Jo, Smart Al, smith Cy, Smith Di, Zane Ed
    struct Case {
        const char* typed;
        int row;
    } cases[] = {
        {"sm", 2},      {"SM", 2},     {"smi", 3},  {"Smith D", 4}, {"z", 5},
        {"b", 0},       // only the first item matches
        {"", 1},        // everything matches: the second item
        {"mü", 1},      {"MÜ", 1},     {"mu", -1},  // accents count, case does not
        {"q", -1},      {"Zane Ed and more", -1},
    };
    for (const Case& c : cases) EXPECT_EQ(list.findPrefix(c.typed), c.row) << '"' << c.typed << '"';

    EXPECT_EQ(listOf({"Lee Ann"}).findPrefix(""), 0);
    EXPECT_EQ(TextList{}.findPrefix(""), -1);
    // First and second both match: the second wins.
    EXPECT_EQ(listOf({"Smith B", "Smith A"}).findPrefix("smith"), 1);
}

TEST(NamesList, FindSkipsAccentedNeighboursThatDoNotMatch) {
    const NamesList list = listOf({"Mueller A", "Müller B", "Muller C", "Mutter D"});
    // Sorted: Mueller A, Müller B, Muller C, Mutter D (ü files under u)
    EXPECT_EQ(list.findPrefix("mul"), 2);
    EXPECT_EQ(list.findPrefix("mül"), 1);
    EXPECT_EQ(list.findPrefix("mut"), 3);
    EXPECT_EQ(list.findPrefix("mue"), 0);
}

class RecordingObserver : public NamesListObserver {
public:
    void beforeInsert(int row) override { log.push_back("insert " + std::to_string(row)); }
    void afterInsert() override { log.push_back("inserted"); }
    void beforeRemove(int row) override { log.push_back("remove " + std::to_string(row)); }
    void afterRemove() override { log.push_back("removed"); }
    void beforeReset() override { log.push_back("reset"); }
    void afterReset() override { log.push_back("was reset"); }
    void linksChanged() override { log.push_back("links"); }
    std::vector<std::string> log;
};

TEST(BookList, AddUpdateDeleteKeepTheListInStep) {
    Book book;
    RecordingObserver seen;
    book.setObserver(&seen);
    EXPECT_EQ(book.AddEntry(person("Young", "Ann")), 0);
    EXPECT_EQ(book.AddEntry(person("Brown", "Al")), 1);
    EXPECT_EQ(book.AddEntry(person("Young", "Ann")), 2);
    EXPECT_THAT(texts(book.names()), ::testing::ElementsAre("Brown Al", "Young Ann", "Young Ann"));

    // Update: listed again under the new name, same link.
    Entry shown = person("Adams", "Ann");
    shown.field(Field::City) = "Leeds";
    seen.log.clear();
    EXPECT_EQ(book.UpdateItem(2, shown), 2);
    EXPECT_THAT(seen.log, ::testing::ElementsAre("remove 2", "removed", "insert 0", "inserted"));
    EXPECT_THAT(texts(book.names()), ::testing::ElementsAre("Adams Ann", "Brown Al", "Young Ann"));
    EXPECT_EQ(book.names().link(0), 2);
    EXPECT_EQ(book.at(2).field(Field::City), "Leeds");

    // Delete: marked, unlisted, still in the book.
    EXPECT_EQ(book.DeleteItem(1), 1);
    EXPECT_EQ(book.size(), 3);
    EXPECT_EQ(book.at(1).Deleted, 1);
    EXPECT_EQ(book.liveCount(), 2);
    EXPECT_THAT(texts(book.names()), ::testing::ElementsAre("Adams Ann", "Young Ann"));

    seen.log.clear();
    book.clear();
    EXPECT_THAT(seen.log, ::testing::ElementsAre("reset", "was reset"));
    EXPECT_EQ(book.names().size(), 0);
}

TEST(BookList, AddedEntryIsAlwaysLive) {
    Book book;
    Entry e = person("Lee", "Ann");
    e.Deleted = 1;
    book.AddEntry(e);
    EXPECT_EQ(book.at(0).Deleted, 0);
    EXPECT_EQ(book.names().size(), 1);
}

TEST(BookList, SortByLastNameReordersTheBookAndTheLinksFollow) {
    Book book;
    book.AddEntry(person("Young", "Ann"));
    book.AddEntry(person("brown", "Cy"));
    book.AddEntry(person("Brown", "Al"));
    book.AddEntry(person("Adams", "Bo"));
    book.DeleteItem(book.names().rowOfLink(3));
    RecordingObserver seen;
    book.setObserver(&seen);
    book.SortByLastName();
    std::vector<std::string> order;
    for (const Entry& e : book.entries()) order.push_back(ListText(e));
    EXPECT_THAT(order, ::testing::ElementsAre("Adams Bo", "Brown Al", "Young Ann", "brown Cy"));
    EXPECT_EQ(book.at(0).Deleted, 1);
    EXPECT_THAT(seen.log, ::testing::ElementsAre("links"));
    for (int r = 0; r < book.names().size(); ++r)
        EXPECT_EQ(book.names().text(r), ListText(book.at(book.names().link(r))));
}

// Many adds, updates, deletes and bulk adds on a book against a plain model:
// the texts in the list's order, each tie in the order the item came in.
TEST(BookList, StaysSortedAndStableThroughManyChanges) {
    static const char* const kNames[] = {"Lee", "lee", "Léa", "Ng", "Ávila", "avila", "O'Neil", "", "Zoë"};
    std::mt19937 rng(5);
    auto randomPerson = [&] {
        return person(kNames[rng() % std::size(kNames)], kNames[rng() % std::size(kNames)]);
    };
    Book book;
    std::vector<int> model;  // links in list order
    auto modelInsert = [&](int link) {
        const auto keyOf = [&](int l) { return NameSortKey(ListText(book.at(l))); };
        const auto at = std::upper_bound(model.begin(), model.end(), keyOf(link),
                                         [&](const std::string& k, int l) { return k < keyOf(l); });
        model.insert(at, link);
    };
    for (int step = 0; step < 3000; ++step) {
        const unsigned what = rng() % 10;
        if (what < 5 || model.empty()) {
            modelInsert(book.AddEntry(randomPerson()));
        } else if (what < 7) {
            const int row = static_cast<int>(rng() % model.size());
            const int index = book.UpdateItem(row, randomPerson());
            model.erase(model.begin() + row);
            modelInsert(index);
        } else if (what < 9) {
            const int row = static_cast<int>(rng() % model.size());
            book.DeleteItem(row);
            model.erase(model.begin() + row);
        } else {
            std::vector<Entry> more;
            for (int i = 0; i < 5; ++i) more.push_back(randomPerson());
            const int first = book.AddEntries(std::move(more));
            for (int i = 0; i < 5; ++i) modelInsert(first + i);
        }
        ASSERT_EQ(book.names().size(), static_cast<int>(model.size()));
    }
    EXPECT_EQ(book.names().links(), model);
    for (int r = 0; r < book.names().size(); ++r) ASSERT_EQ(book.names().link(r), model[static_cast<std::size_t>(r)]);
    EXPECT_EQ(book.names().rowOfLink(model.back()), static_cast<int>(model.size()) - 1);

    // Find as you type against a search of every row: accents count, case does not.
    const auto secondary = [](std::string_view text) {
        const std::string key = NameSortKey(text);
        return key.substr(key.find('\0') + 1);
    };
    for (const char* typed : {"", "l", "LE", "lé", "Lee l", "a", "á", "Ávila Z", "o'n", "zoë", "zoe", "q"}) {
        const std::string wanted = secondary(typed);
        int expected = -1;
        for (std::size_t r = 0; r < model.size(); ++r) {
            if (secondary(ListText(book.at(model[r]))).rfind(wanted, 0) != 0) continue;
            expected = static_cast<int>(r);
            if (r > 0) break;
        }
        EXPECT_EQ(book.names().findPrefix(typed), expected) << typed;
    }
}

// The head a read book sorts by is the start of the full key, for plain
// and accented names alike (else a big book would list in another order
// than one filled name by name).
TEST(NamesList, SortHeadIsTheStartOfTheKey) {
    const std::pair<const char*, const char*> names[] = {
        {"", ""}, {"Lee", "Ann"}, {"lee", ""}, {"", "Bo"}, {"Abc", "D"}, {"Smithson", "Jo"}, {"Smithsonian", "Johannes"}, {"Ab", "Cdefghijklmnopq"},
        {"\xC3\x81vila", "Eva"}, {"M\xC3\xBCller", "\xC3\x9F"}, {"\xC5\xA0imon", "x"},
        {"Tab\tName", "Q"}, {"O'Neil", "Z"}, {"\x01", "\x7F"}, {"Bad\xFF", "utf"},
    };
    for (const auto& [last, first] : names) {
        const std::string key = NameSortKey(std::string(last) + " " + first);
        std::uint64_t head[2] = {0, 0};
        for (std::size_t i = 0; i < 16; ++i)
            head[i / 8] = (head[i / 8] << 8) | (i < key.size() ? static_cast<unsigned char>(key[i]) : 0u);
        const NameSortHead got = NameSortHeadOf(last, first);
        EXPECT_EQ(got.first, head[0]) << last << " " << first;
        EXPECT_EQ(got.second, head[1]) << last << " " << first;
    }
}

namespace {

// The head as the whole key gives it: its first sixteen bytes, zeros past.
NameSortHead headOfKey(std::string_view last, std::string_view first) {
    const std::string key = NameSortKey(std::string(last) + " " + std::string(first));
    std::uint64_t head[2] = {0, 0};
    for (std::size_t i = 0; i < 16; ++i)
        head[i / 8] = (head[i / 8] << 8) | (i < key.size() ? static_cast<unsigned char>(key[i]) : 0u);
    return {head[0], head[1]};
}

}  // namespace

// Names where the head's short cuts could go wrong: accents that fall away
// or stay two bytes (÷, þ, ª, U+0080..U+00BF), at the 8th and 16th key byte
// and across them, texts that end just short of or past sixteen, and bytes
// that leave the short cuts (NUL, 3-byte and cut sequences, stray bytes).
TEST(NamesList, SortHeadOfTrickyNames) {
    const std::pair<std::string, std::string> names[] = {
        {"", "\xC3\xA9"}, {"\xC3\x89", ""}, {"\xC3\x9F", "\xC3\x9F"}, {"Gro\xC3\x9F", "J\xC3\xBCrgen"},
        {"\xC3\xB7\xC3\xB7\xC3\xB7\xC3\xB7", "\xC3\xBE\xC3\x9E"}, {"\xC3\xBF\xC5\xB8", "\xC2\xAA\xC2\xBA\xC2\xB5"},
        {"\xC2\x80\xC2\x9F\xC2\xA0", "\xC3\x97\xC3\x80"},
        {"Abcdefg\xC3\xA9", "x"}, {"Abcdef\xC3\xA9", "x"}, {"Abcdefgh", "\xC3\x89mile"},       // accent at byte 8
        {"Abcdefghijklmn\xC3\xB7", ""}, {"Abcdefghijklmno\xC3\xB7", "z"}, {"Abcdefghijklmn", "\xC3\xA9"},  // at byte 16
        {"Abcdefghijklmnop", ""}, {"Abcdefghijklmno", ""}, {"Abcdefghijklmn", ""}, {"Abcdefghijklm", "q"},
        {"\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9"
         "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9",
         "Z"},
        {"M\xC3\xBCller", "Hans-J\xC3\xB6rg"}, {"H\xC3\xA9l\xC3\xA8ne", ""}, {"\xC3\x98rsted", "\xC3\x85se"},
        {std::string("Nul\0l", 5), "x"}, {"A", std::string("\0", 1)}, {"Euro\xE2\x82\xAC", "sign"}, {"\xE2\x82\xAC", ""},
        {"Cut\xC3", ""}, {"Cut\xC3", "x"}, {"\xC3", "\xA9"}, {"Stray\x80", ""}, {"\xC3\x41", "b"}, {"\xC0\x80", ""},
        {"\xFF\xFE", "\xC3\xA9"}, {"Tab\t\x01\x7F", "\x1F"}, {"Ends ", " "}, {"  ", ""},
        {"Abcdefghijklmnopqrstuvwxyz", "\xE2\x82\xAC\xFF"},  // odd bytes past the head
    };
    for (const auto& [last, first] : names) {
        const NameSortHead got = NameSortHeadOf(last, first), wanted = headOfKey(last, first);
        EXPECT_EQ(got.first, wanted.first) << last << " " << first;
        EXPECT_EQ(got.second, wanted.second) << last << " " << first;
    }
}

// Random names of every length from letters, accents, symbols, control
// bytes and broken sequences: the head is always the key's start.
TEST(NamesList, SortHeadOfRandomNamesIsTheStartOfTheKey) {
    std::vector<std::string> pieces = {"a", "Z", "m", " ", "-", "'", "0", "@", "[", "`", "{", "\t", "\x01", "\x7F",
                                       std::string("\0", 1), "\xE2\x82\xAC", "\xC5\xA0", "\xC5\xB8", "\xC5\x93",
                                       "\xC3", "\xC2", "\x80", "\xBF", "\xFF", "\xC0\x80", "\xE2\x82", "\xF0\x9F\x98\x80"};
    for (int cp = 0x80; cp < 0x100; ++cp)  // every two-byte code point below U+0100, twice as likely as the rest
        for (int twice = 0; twice < 2; ++twice) pieces.push_back({static_cast<char>(0xC0 | (cp >> 6)), static_cast<char>(0x80 | (cp & 0x3F))});
    std::mt19937 rng(1868);
    const auto text = [&] {
        std::string t;
        for (int n = static_cast<int>(rng() % 22); n > 0; --n) t += rng() % 3 ? pieces[rng() % pieces.size()] : pieces[rng() % 14];
        return t;
    };
    for (int i = 0; i < 200000; ++i) {
        const std::string last = text(), first = text();
        const NameSortHead got = NameSortHeadOf(last, first), wanted = headOfKey(last, first);
        ASSERT_EQ(got.first, wanted.first) << last << " " << first;
        ASSERT_EQ(got.second, wanted.second) << last << " " << first;
    }
}

// A book big enough to be sorted in parts side by side, with many names
// that share their first eight or sixteen key bytes (or all of them): it
// lists as the whole keys sort, ties in the order given, and stays so
// through inserts and removals, each of which reads the texts of a few
// dozen items at most (the tree stays shallow).
TEST(NamesList, BigListSortsAsItsKeysThroughChanges) {
    static const char* const kLast[] = {"Abcdefghijkl", "abcdefghijkm", "Abcdefgh", "ABCDEFGH\xC3\x89", "M\xC3\xBCller",
                                        "Muller", "Lee", "L\xC3\xA9", "", "Zz", "\xC3\x9F", "Abcdefghijklmnopq"};
    static const char* const kFirst[] = {"Ann", "ann", "\xC3\x81nn", "Bo", "", "Abcdefghijklmnopqrs", "Abcdefghijklmnopqrt"};
    std::mt19937 rng(7);
    auto texts = std::make_shared<std::vector<std::string>>();
    NameSortHeads heads;
    std::vector<int> links;
    const auto addText = [&] {
        const std::string last = kLast[rng() % std::size(kLast)], first = kFirst[rng() % std::size(kFirst)];
        texts->push_back(last + " " + first + (rng() % 4 ? "" : std::to_string(rng() % 100)));
        const std::string& text = texts->back();
        heads.push_back(NameSortHeadOf(std::string_view(text).substr(0, last.size()), std::string_view(text).substr(last.size() + 1)));
        return static_cast<int>(texts->size()) - 1;
    };
    for (int i = 0; i < 150000; ++i) links.push_back(addText());
    std::shuffle(links.begin(), links.end(), rng);  // links in any order
    links.resize(140000);
    std::atomic<int> textsRead{0};  // texts are read side by side while sorting
    NamesList list([texts, &textsRead](int link, std::string& out) {
        ++textsRead;
        out = (*texts)[static_cast<std::size_t>(link)];
    });
    list.assign(links, &heads);

    std::vector<std::string> keys;
    for (const std::string& text : *texts) keys.push_back(NameSortKey(text));
    std::vector<int> model = links;
    std::stable_sort(model.begin(), model.end(), [&](int a, int b) { return keys[static_cast<std::size_t>(a)] < keys[static_cast<std::size_t>(b)]; });
    ASSERT_EQ(list.links(), model);
    for (int row : {0, 1, 4095, 65535, 65536, 139999}) ASSERT_EQ(list.link(row), model[static_cast<std::size_t>(row)]);

    for (int step = 0; step < 600; ++step) {
        if (step % 2) {
            const int link = addText();
            keys.push_back(NameSortKey(texts->back()));
            const auto at = std::upper_bound(model.begin(), model.end(), keys.back(),
                                             [&](const std::string& k, int l) { return k < keys[static_cast<std::size_t>(l)]; });
            textsRead = 0;
            ASSERT_EQ(list.insert(link), at - model.begin());
            ASSERT_LE(textsRead, 60) << "a path of the tree of 140,000 is this long";
            model.insert(at, link);
        } else {
            const int row = static_cast<int>(rng() % model.size());
            list.removeRow(row);
            model.erase(model.begin() + row);
        }
    }
    ASSERT_EQ(list.links(), model);
    for (std::size_t row = 0; row < model.size(); row += 997) ASSERT_EQ(list.link(static_cast<int>(row)), model[row]);
}

// A read book works out its names' heads from the file's Windows-1252
// bytes: they must be the heads of the same names in UTF-8, whatever the
// bytes (the C1 range, NUL, names longer than the head).
TEST(NameSortHead, OfWindows1252NamesIsOfTheSameNamesInUtf8) {
    std::mt19937 rng(1252);
    const std::string letters("aeZ \xE9\xFC\xDF\xF7\xFE\xFF\xC0\xD6\x80\x8A\x9C\x9F\x01\x00\xA0\xE6", 20);
    for (int i = 0; i < 20000; ++i) {
        std::string names[2];
        for (std::string& name : names) {
            const std::size_t length = rng() % (i % 3 == 0 ? 40 : 12);
            for (std::size_t k = 0; k < length; ++k)
                name += i % 2 ? letters[rng() % letters.size()] : static_cast<char>(rng() % 256);
        }
        const NameSortHead ours = NameSortHeadOfWindows1252(names[0], names[1]);
        const NameSortHead utf8 = NameSortHeadOf(cp1252::toUtf8(names[0]), cp1252::toUtf8(names[1]));
        ASSERT_EQ(ours.first, utf8.first) << names[0] << " / " << names[1];
        ASSERT_EQ(ours.second, utf8.second) << names[0] << " / " << names[1];
    }
}
