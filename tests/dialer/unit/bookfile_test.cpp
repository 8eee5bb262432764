// The book file format both ways, and what loading makes of damaged files.
#include "bookfile.h"
#include "cp1252.h"
#include "people.h"
#include "testdir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <initializer_list>
#include <memory>
#include <string>
#include <thread>

using namespace std::string_literals;

namespace {

// One field as the file holds it: 16-bit little-endian length, then bytes.
std::string field(std::string_view bytes) {
    std::string out;
    out += static_cast<char>(bytes.size() & 0xFF);
    out += static_cast<char>(bytes.size() >> 8);
    out += bytes;
    return out;
}

// An entry from its fields in file order; the rest are empty.
std::string entryBytes(std::initializer_list<std::string_view> fileOrder) {
    std::string out;
    int n = 0;
    for (std::string_view f : fileOrder) out += field(f), ++n;
    for (; n < kFieldCount; ++n) out += field("");
    return out;
}

Entry leeAnn() { return person("Lee", "Ann"); }

std::string encode(const Book& book) {
    std::string bytes;
    const Status encoded = EncodeBook(book, bytes);
    EXPECT_TRUE(encoded.ok()) << encoded.text();
    return bytes;
}

}  // namespace

TEST(BookFormat, EmptyEntryIsThirtySixZeroBytesAndListsAsASpace) {
    Book book;
    book.AddEntry(Entry{});
    EXPECT_EQ(encode(book), std::string(36, '\0'));

    Book back;
    ASSERT_TRUE(DecodeBook(std::string(36, '\0'), back).ok());
    ASSERT_EQ(back.size(), 1);
    EXPECT_EQ(back.at(0), Entry{});
    ASSERT_EQ(back.names().size(), 1);
    EXPECT_EQ(back.names().text(0), " ");
}

TEST(BookFormat, LeeAnnIsTheDocumentedBytes) {
    const std::string expected = "\x03\x00Lee\x03\x00" "Ann"s + std::string(32, '\0');
    Book book;
    book.AddEntry(leeAnn());
    EXPECT_EQ(encode(book), expected);

    Book back;
    ASSERT_TRUE(DecodeBook(expected, back).ok());
    EXPECT_EQ(back.at(0), leeAnn());
    EXPECT_EQ(back.names().text(0), "Lee Ann");
    EXPECT_EQ(back.names().link(0), 0);
}

TEST(BookFormat, FieldsAreStoredInFileOrderWithCountryTenth) {
    Entry e;
    for (int i = 0; i < kFieldCount; ++i) e.field(static_cast<Field>(i)) = std::string(1, char('a' + i));
    Book book;
    book.AddEntry(e);
    // Declaration order a..r; Country (h) follows WorkPhone (i) and HomePhone (j).
    std::string expected;
    for (char c : "abcdefgijhklmnopqr"s) expected += field(std::string(1, c));
    EXPECT_EQ(encode(book), expected);

    Book back;
    ASSERT_TRUE(DecodeBook(expected, back).ok());
    EXPECT_EQ(back.at(0), e);
    EXPECT_EQ(back.at(0).field(Field::Country), "h");
}

TEST(BookFormat, TextIsWindows1252OneBytePerCharacter) {
    Entry e = leeAnn();
    e.field(Field::LastName) = "Müller";
    e.field(Field::Comments) = "5 €, “quoted”";
    Book book;
    book.AddEntry(e);
    const std::string bytes = encode(book);
    EXPECT_EQ(bytes.substr(0, 8), "\x06\x00M\xFCller"s);
    EXPECT_NE(bytes.find(field("5 \x80, \x93quoted\x94")), std::string::npos);

    Book back;
    ASSERT_TRUE(DecodeBook(bytes, back).ok());
    EXPECT_EQ(back.at(0), e);
}

TEST(BookFormat, EveryByteValueComesBackUnchanged) {
    std::string all;
    for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
    const std::string file = entryBytes({"Lee", all, "", "", "", "", "", "", "", all});
    Book book;
    ASSERT_TRUE(DecodeBook(file, book).ok());
    EXPECT_EQ(encode(book), file);
}

TEST(BookFormat, LongestFieldRoundTripsAndOneMoreIsRefused) {
    Entry e;
    e.field(Field::Comments) = std::string(kMaxFieldLength, 'x');
    Book book;
    book.AddEntry(e);
    const std::string bytes = encode(book);
    EXPECT_EQ(bytes.size(), 36u + kMaxFieldLength);
    Book back;
    ASSERT_TRUE(DecodeBook(bytes, back).ok());
    EXPECT_EQ(back.at(0).field(Field::Comments).size(), static_cast<std::size_t>(kMaxFieldLength));

    // 32,767 characters, but "é" takes two bytes in memory: still fits.
    book.at(0).field(Field::Comments) = std::string(kMaxFieldLength - 1, 'x') + "é";
    encode(book);

    book.at(0).field(Field::Comments) += "x";
    std::string out;
    const Status encoded = EncodeBook(book, out);
    const std::string& reason = encoded.text();
    EXPECT_FALSE(encoded.ok());
    EXPECT_NE(reason.find("Comments"), std::string::npos) << reason;
    EXPECT_NE(reason.find("32,767"), std::string::npos) << reason;
}

TEST(BookFormat, CharacterWindows1252LacksIsRefusedNotReplaced) {
    Entry e = leeAnn();
    e.field(Field::City) = "Αθήνα";
    Book book;
    book.AddEntry(e);
    std::string out;
    const Status encoded = EncodeBook(book, out);
    const std::string& reason = encoded.text();
    EXPECT_FALSE(encoded.ok());
    EXPECT_NE(reason.find("City"), std::string::npos) << reason;
    EXPECT_NE(reason.find("Lee Ann"), std::string::npos) << reason;
}

TEST(BookFormat, DeletedEntriesAreLeftOutButStayInTheBook) {
    Book book;
    book.AddEntry(leeAnn());
    Entry bob;
    bob.field(Field::LastName) = "Brown";
    book.AddEntry(bob);
    book.DeleteItem(book.names().rowOfLink(0));
    EXPECT_EQ(book.size(), 2);
    EXPECT_EQ(book.at(0).Deleted, 1);
    EXPECT_EQ(encode(book), entryBytes({"Brown"}));
}

TEST(BookLoad, ZeroBytesIsAnEmptyBook) {
    Book book;
    book.AddEntry(leeAnn());
    const LoadResult r = DecodeBook("", book);
    EXPECT_TRUE(r.ok());
    EXPECT_EQ(book.size(), 0);
    EXPECT_EQ(book.names().size(), 0);
}

// Files that end inside an entry or hold an impossible length: the entries
// before the damage stay loaded and listed, the caller learns where.
TEST(BookLoad, DamagedFilesKeepTheEntriesBeforeTheDamage) {
    const std::string one = entryBytes({"Lee", "Ann"});
    const std::string two = entryBytes({"Ng", "Bo", "1 Road"});
    const std::string negative = "\x02\x00Ng\xFF\xFF"s;  // first name length -1
    struct Case {
        const char* name;
        std::string bytes;
        int listed;
        std::size_t damageAt;
        int kept;  // entries in the book, the broken one included
    } cases[] = {
        {"one odd byte after an entry", one + "\x05", 1, one.size(), 1},
        {"ends inside a length", one + field("Ng") + "\x02", 1, one.size() + 4, 2},
        {"ends inside a text", one + "\x09\x00Ng"s, 1, one.size(), 2},
        {"ends between fields", one + two.substr(0, 16), 1, one.size() + 16, 2},
        {"ends after an empty field", one + std::string(6, '\0'), 1, one.size() + 6, 1},
        {"negative length", one + negative + one, 1, one.size() + 4, 2},
        {"negative first length", "\x00\x80"s + one, 0, 0, 0},
        {"length beyond the end", one + "\xFF\x7F" "abc", 1, one.size(), 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Book book;
        const LoadResult r = DecodeBook(c.bytes, book);
        EXPECT_TRUE(r.damaged);
        EXPECT_EQ(r.listed, c.listed);
        EXPECT_EQ(r.damageAt, c.damageAt);
        EXPECT_EQ(book.size(), c.kept);
        EXPECT_EQ(book.names().size(), c.listed);
        if (c.listed > 0) {
            EXPECT_EQ(book.names().text(0), "Lee Ann");
        }
    }
}

TEST(BookLoad, BrokenEntryIsWrittenBackWithItsMissingFieldsEmpty) {
    Book book;
    DecodeBook(entryBytes({"Lee", "Ann"}) + field("Ng") + field("Bo") + "\x06\x00" "1 Ro"s, book);
    ASSERT_EQ(book.size(), 2);
    EXPECT_EQ(book.at(1).field(Field::LastName), "Ng");
    EXPECT_EQ(book.at(1).field(Field::Address1), "1 Ro");
    EXPECT_EQ(encode(book), entryBytes({"Lee", "Ann"}) + entryBytes({"Ng", "Bo", "1 Ro"}));
}

// A book big enough to be read in parts: the parts join in file order, the
// names list is the same as one made entry by entry, and damage after the
// whole entries is found and numbered as in a small book.
TEST(BookLoad, BigBookReadsInOrderWithItsDamageAtTheEnd) {
    std::vector<Entry> entries;
    for (int i = 0; i < 60000; ++i) {
        Entry e = person(("N\xC3\xBC" + std::to_string(i * 7919 % 100003)).c_str(), "Al");
        e.field(Field::Comments) = std::string(40 + i % 50, 'c');
        entries.push_back(std::move(e));
    }
    Book written;
    written.assign(entries);
    const std::string whole = encode(written);
    ASSERT_GT(whole.size(), 4u << 20);
    std::string bytes = whole;
    bytes += field("Ng") + "\x09\x00" "Bo"s;  // the file ends inside the next entry's first name
    Book book;
    const LoadResult r = DecodeBook(bytes, book);
    EXPECT_TRUE(r.damaged);
    EXPECT_EQ(r.damageAt, whole.size() + 4);
    EXPECT_EQ(r.listed, static_cast<int>(entries.size()));
    EXPECT_NE(r.status.text().find("entry " + std::to_string(entries.size() + 1)), std::string::npos);
    ASSERT_EQ(book.size(), static_cast<int>(entries.size()) + 1);
    EXPECT_TRUE(std::equal(entries.begin(), entries.end(), book.entries().begin()));
    EXPECT_EQ(book.at(book.size() - 1).field(Field::FirstName), "Bo");

    Book oneByOne;
    for (const Entry& e : entries) oneByOne.AddEntry(e);
    EXPECT_EQ(book.names().links(), oneByOne.names().links());
}

// A read book's entries borrow their texts from memory the book keeps;
// edits, copies into another book and reordering must each leave every
// entry with texts of its own once that memory goes.
TEST(BookLoad, ReadEntriesSurviveEditsCopiesAndTheBookGoing) {
    std::vector<Entry> entries;
    for (int i = 0; i < 50000; ++i) {
        Entry e = person(("Z\xC3\xA9" + std::to_string(i * 7919 % 100003)).c_str(), "Al");
        e.field(Field::Comments) = std::string(60 + i % 40, 'x');
        entries.push_back(std::move(e));
    }
    Book written;
    written.assign(entries);
    const std::string bytes = encode(written);
    ASSERT_GT(bytes.size(), 4u << 20);  // read in parts side by side

    auto book = std::make_unique<Book>();
    ASSERT_TRUE(DecodeBook(bytes, *book).ok());
    ASSERT_TRUE(book->at(0).borrowsRecord());
    book->at(1).field(Field::City) = "Oslo";         // a field changed in place
    book->UpdateItem(0, person("Aaron", "Zed"));       // an entry replaced
    book->DeleteItem(book->size() - 1);
    Book other;
    other.AddEntry(book->at(2));                       // a copy into another book
    other.AddEntry(std::move(book->at(3)));            // and one moved there
    BookEntries copies = book->entries();
    book->SortByLastName();
    const std::string sortedBytes = encode(*book);
    book.reset();

    EXPECT_EQ(copies[1].field(Field::City), "Oslo");
    EXPECT_EQ(copies[1].field(Field::LastName), entries[1].field(Field::LastName));
    EXPECT_EQ(copies[5], entries[5]);
    EXPECT_EQ(other.at(0), entries[2]);
    EXPECT_EQ(other.at(1), entries[3]);
    EXPECT_FALSE(other.at(1).borrowsRecord());
    Book reread;
    ASSERT_TRUE(DecodeBook(sortedBytes, reread).ok());
    EXPECT_EQ(reread.size(), static_cast<int>(entries.size()) - 1);
    EXPECT_EQ(reread.names().text(0), " ");  // what the move left behind
    EXPECT_EQ(reread.names().text(1), "Aaron Zed");
}

// A read entry's texts are decoded on first read; threads that read the
// same entries at once all see the same texts (one decode wins, the others
// are dropped unseen).
TEST(BookLoad, EntriesReadFromSeveralThreadsAtOnceAgree) {
    std::vector<Entry> entries;
    for (int i = 0; i < 2000; ++i) {
        Entry e = person(("M\xC3\xBCller " + std::to_string(i)).c_str(), "\xC3\x89mile");
        e.field(Field::Comments) = std::string(static_cast<std::size_t>(i % 50), 'c');
        entries.push_back(std::move(e));
    }
    Book written;
    written.assign(entries);
    Book book;
    ASSERT_TRUE(DecodeBook(encode(written), book).ok());
    std::vector<std::thread> readers;
    std::atomic<int> wrong{0};
    for (int t = 0; t < 8; ++t)
        readers.emplace_back([&] {
            for (int i = 0; i < book.size(); ++i)
                if (book.at(i).field(Field::LastName) != entries[static_cast<std::size_t>(i)].field(Field::LastName) ||
                    book.at(i).field(Field::Comments).size() != static_cast<std::size_t>(i % 50))
                    ++wrong;
        });
    for (std::thread& r : readers) r.join();
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_EQ(book.entries(), written.entries());
}

// The read is split into parts, each decoded on its own; a damaged tail
// and a file that is one long run of empty entries are still read as one.
TEST(BookLoad, PartsOfABigBookMeetWhereverTheFileEnds) {
    std::string bytes;
    for (int i = 0; i < 40000; ++i)
        bytes += entryBytes({"Name" + std::to_string(i), "", "", "", "", "", "", "", "", "",
                             std::string(100, static_cast<char>('a' + i % 26))});
    const std::size_t whole = bytes.size();
    ASSERT_GT(whole, 4u << 20);
    bytes += std::string(36 * 100, '\0');  // empty entries: no text, no block
    bytes += field("Tail") + "\x05";       // a length cut in half
    Book book;
    const LoadResult r = DecodeBook(bytes, book);
    EXPECT_TRUE(r.damaged);
    EXPECT_EQ(r.damageAt, bytes.size() - 1);
    EXPECT_EQ(r.listed, 40000 + 100);
    ASSERT_EQ(book.size(), 40000 + 100 + 1);
    EXPECT_EQ(book.at(39999).field(Field::LastName), "Name39999");
    EXPECT_EQ(book.at(39999).field(Field::Email), std::string(100, static_cast<char>('a' + 39999 % 26)));
    EXPECT_EQ(book.at(40000).textSize(), 0u);
    EXPECT_EQ(book.at(book.size() - 1).field(Field::LastName), "Tail");
    EXPECT_EQ(encode(book).substr(0, whole), bytes.substr(0, whole));
}

// Names that share their first eight or sixteen key bytes, or the whole
// key but for accents, or everything: a read book lists them as adding
// them one by one does.
TEST(BookLoad, ReadBookListsNamesThatShareTheirStartAsAddedOnes) {
    const char* const lasts[] = {"Featherstonehaugh", "featherstonehaugh", "Feather", "F\xC3\xA9" "atherstone",
                                 "Smith", "\xC3\x96sterreicher-M\xC3\xBC" "ller", "", "\tTab"};
    const char* const firsts[] = {"Jo", "Johannes", "\xC3\x89mile", "Emile", "", "Johannes-Maximilian"};
    std::vector<Entry> entries;
    for (int i = 0; i < 3000; ++i) entries.push_back(person(lasts[i * 5 % 8], firsts[i * 11 % 6]));
    Book written;
    written.assign(entries);
    Book read;
    ASSERT_TRUE(DecodeBook(encode(written), read).ok());
    Book oneByOne;
    for (const Entry& e : entries) oneByOne.AddEntry(e);
    EXPECT_EQ(read.names().links(), oneByOne.names().links());
}

class BookLoadFile : public TestDir {};

TEST_F(BookLoadFile, MissingFileIsCreatedEmpty) {
    const std::string book = path("new.bok");
    Book b;
    b.AddEntry(leeAnn());
    EXPECT_TRUE(LoadBook(book, b).ok());
    EXPECT_EQ(b.size(), 0);
    EXPECT_TRUE(std::filesystem::exists(book));
    EXPECT_EQ(std::filesystem::file_size(book), 0u);
}

TEST_F(BookLoadFile, UnreadablePathsClearTheBookAndSayWhy) {
    for (const std::string& bad : {path("folder.bok"), path("no/such/folder/x.bok")}) {
        SCOPED_TRACE(bad);
        std::filesystem::create_directories(path("folder.bok"));
        Book b;
        b.AddEntry(leeAnn());
        const LoadResult r = LoadBook(bad, b);
        EXPECT_TRUE(r.cannotOpen());
        EXPECT_FALSE(r.status.text().empty());
        EXPECT_EQ(b.size(), 0);
        EXPECT_EQ(LoadFailureMessage(bad, r), "Can't open file " + bad);
    }
}

TEST_F(BookLoadFile, DamagedMessageNamesTheFileAndWhatWasKept) {
    const std::string book = path("home.bok");
    spit(book, entryBytes({"Lee", "Ann"}) + "\x03\x00" "Ng"s);
    Book b;
    const LoadResult r = LoadBook(book, b);
    ASSERT_TRUE(r.damaged);
    const std::string message = LoadFailureMessage(book, r);
    EXPECT_NE(message.find(book + " is damaged"), std::string::npos) << message;
    EXPECT_NE(message.find("The 1 entries before"), std::string::npos) << message;
    EXPECT_NE(message.find(path("home.BAK")), std::string::npos) << message;
}

// A read book saves its unchanged entries as the bytes they were read from
// (big stretches of them straight from the memory the book keeps), and
// what changed, was deleted or has no text, as any book would.
TEST(BookFormat, AReadBookWritesBackWhatItReadAroundItsChanges) {
    std::vector<Entry> entries;
    for (int i = 0; i < 20000; ++i)
        entries.push_back(i % 9973 == 0 ? Entry{} : person(("N" + std::to_string(i)).c_str(), "\xC3\xA9"));
    Book written;
    written.assign(entries);
    Book read;
    ASSERT_TRUE(DecodeBook(encode(written), read).ok());
    EXPECT_EQ(encode(read), encode(written));

    read.DeleteItem(read.names().rowOfLink(5000));
    read.at(15000).field(Field::City) = "Ely";
    read.at(12000).field(Field::LastName) = "N12000";  // the same text again: still as read
    EXPECT_TRUE(read.at(12000).borrowsRecord());
    entries.erase(entries.begin() + 5000);
    entries[14999].field(Field::City) = "Ely";
    Book expected;
    expected.assign(entries);
    EXPECT_EQ(encode(read), encode(expected));
}

// Saving writes each field in Windows-1252 or refuses the book, whatever
// its letters, wherever they fall among the fields.
TEST(BookFormat, FieldsAreStoredOrRefusedWhateverTheirLetters) {
    struct Case {
        const char* what;
        std::string first, second;  // the last and first names
        bool storable;
    } cases[] = {
        {"plain", "Lee", "Ann", true},
        {"Latin-1 letters", "M\xC3\xBCller", "\xC3\xA9" "lodie \xC3\xBF", true},
        {"a letter last, then the next field", "Jos\xC3\xA9", "\xC3\x80", true},
        {"no-break space and the signs", "\xC2\xA0\xC2\xA9\xC2\xBF", "x", true},
        {"the five C1 letters the file has", "\xC2\x81\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D", "", true},
        {"a C1 letter it has not", "\xC2\x80", "", false},
        {"the euro sign and curly quotes", "\xE2\x82\xAC \xE2\x80\x9Cq\xE2\x80\x9D", "\xC5\x92", true},
        {"a letter Windows-1252 lacks", "\xC4\x80", "", false},
        {"a lead byte cut by the field's end", "Jos\xC3", "Ann", false},
        {"a stray second byte", "\xA9", "", false},
        {"a NUL inside a text", std::string("a\0b", 3), "c", true},
        {"the longest field", std::string(32767, 'x'), "\xC3\xA9", true},
        {"one past it", std::string(32767, 'x') + "\xC3\xA9", "", false},
    };
    for (const Case& c : cases) {
        Entry e = person("", "");
        e.field(Field::LastName) = c.first;
        e.field(Field::FirstName) = c.second;
        e.field(Field::Comments) = "end";
        Book book;
        book.AddEntry(e);
        std::string bytes;
        const Status encoded = EncodeBook(book, bytes);
        ASSERT_EQ(encoded.ok(), c.storable) << c.what << ": " << encoded.text();
        if (!c.storable) continue;
        std::string expected;
        for (std::size_t position = 0; position < kFieldCount; ++position)
            expected += field(*cp1252::fromUtf8(e.fileText(position)));
        EXPECT_EQ(bytes, expected) << c.what;
    }
}
