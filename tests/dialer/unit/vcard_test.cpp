// vCard import and export: the value escapes and folding, the mapping to
// the eighteen fields both ways, cards as phones and mail services write
// them, refused contacts and damaged files, and the round trip.
#include "book.h"
#include "people.h"
#include "utf8.h"
#include "vcardbook.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

// Failures show the fields that differ, not bytes.
void PrintTo(const Entry& e, std::ostream* os) {
    *os << "{";
    for (int f = 0; f < kFieldCount; ++f)
        if (!e.field(static_cast<Field>(f)).empty())
            *os << FieldLabel(static_cast<Field>(f)) << "=\"" << std::string_view(e.field(static_cast<Field>(f))).substr(0, 80) << "\" ";
    *os << "Deleted=" << e.Deleted << "}";
}

namespace {

const CustomCaptions kCaptions = {"Birthday", "Spouse", ""};

ImportResult import(std::string_view text, const CustomCaptions& captions = kCaptions) {
    return ImportContacts(text, captions);
}

// The one entry a text imports to.
Entry only(std::string_view text, const CustomCaptions& captions = kCaptions) {
    ImportResult r = import(text, captions);
    EXPECT_EQ(r.entries.size(), 1u) << text;
    EXPECT_TRUE(r.refused.empty()) << (r.refused.empty() ? "" : r.refused[0].reason);
    EXPECT_FALSE(r.damaged) << r.damage;
    return r.entries.empty() ? Entry{} : r.entries[0];
}

std::vector<std::string> physicalLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = text.find("\r\n", at);
        EXPECT_NE(end, std::string::npos) << "every line ends in CR LF";
        if (end == std::string::npos) break;
        lines.push_back(text.substr(at, end - at));
        at = end + 2;
    }
    return lines;
}

TEST(VCardValues, EscapesAreUndoneAsWrittenAndUnknownOnesKept) {
    const std::pair<std::string, std::string> escape[] = {
        {"a,b;c\\d", "a\\,b\\;c\\\\d"},
        {"one\r\ntwo\rthree\nfour", "one\\ntwo\\nthree\\nfour"},
        {"plain €", "plain €"},
    };
    for (const auto& [text, escaped] : escape) {
        EXPECT_EQ(vcard::EscapeValue(text), escaped);
        EXPECT_EQ(vcard::UnescapeValue(escaped), vcard::UnescapeValue(vcard::EscapeValue(text)));
    }
    const std::pair<std::string, std::string> unescape[] = {
        {"a\\,b\\;c\\\\d", "a,b;c\\d"},
        {"x\\ny\\Nz", "x\ny\nz"},
        {"C:\\temp\\", "C:\\temp\\"},  // lone backslashes of a sloppy writer stay
    };
    for (const auto& [raw, text] : unescape) EXPECT_EQ(vcard::UnescapeValue(raw), text) << raw;

    EXPECT_EQ(vcard::SplitComponents("Flat 2\\; rear;10 High St\\, West;;"),
              (std::vector<std::string>{"Flat 2; rear", "10 High St, West", "", ""}));
    EXPECT_EQ(vcard::SplitComponents("trailing\\"), (std::vector<std::string>{"trailing\\"}));

    EXPECT_EQ(vcard::QuoteParam("Spouse"), "Spouse");
    EXPECT_EQ(vcard::QuoteParam("Name day, saint"), "\"Name day, saint\"");
    EXPECT_EQ(vcard::QuoteParam("say \"hi\"^"), "\"say ^'hi^'^^\"");
}

TEST(VCardValues, FoldingKeepsLinesTo75OctetsAndNeverSplitsACharacter) {
    const std::string lines[] = {
        "NOTE:" + std::string(300, 'x'),
        "NOTE:" + [] { std::string s; for (int i = 0; i < 120; ++i) s += "é€😀"; return s; }(),
        "FN:exactly seventy-five octets long ......................................",
        "FN:short",
    };
    for (const std::string& line : lines) {
        std::string out;
        vcard::AppendFolded(out, line);
        std::string unfolded;
        const std::vector<std::string> physical = physicalLines(out);
        for (std::size_t i = 0; i < physical.size(); ++i) {
            EXPECT_LE(physical[i].size(), 75u);
            EXPECT_TRUE(utf8::isValid(physical[i])) << "line " << i << " splits a character";
            if (i > 0) {
                ASSERT_EQ(physical[i][0], ' ');
                unfolded += physical[i].substr(1);
            } else {
                unfolded = physical[i];
            }
        }
        EXPECT_EQ(unfolded, line);
        EXPECT_EQ(physical.size() == 1, line.size() <= 75) << line;
    }
}

TEST(VCardMapping, AnEntryExportsAsThisCardAndImportsBackTheSame) {
    const Entry e = everyField();
    const std::string text = ExportContacts({&e}, kCaptions);
    EXPECT_EQ(text,
              "BEGIN:VCARD\r\n"
              "VERSION:4.0\r\n"
              "PRODID:-//Kelmar//Ombrel//EN\r\n"
              "FN:Siobhán O'Brien\\; Jr\r\n"
              "N:O'Brien\\; Jr;Siobhán;;;\r\n"
              "ADR;TYPE=home:;;Flat 2\\, 10 High St\\nRear building;Köln;NRW;50667;Deutschl\r\n"
              " and\r\n"
              "TEL;TYPE=home,voice:+49 221 2000\r\n"
              "TEL;TYPE=work,voice:+49 221 1000\r\n"
              "TEL;TYPE=cell:+49 170 3000\r\n"
              "TEL;TYPE=fax:+49 221 4000\r\n"
              "EMAIL:siobhan@example.org\r\n"
              "URL:https://example.org/~s?a=1\\;b=2\r\n"
              "NOTE:Met at the fair\\nC:\\\\notes\\, \"quoted\"\r\n"
              "X-OMBREL-CUSTOM1;X-CAPTION=Birthday:12 May\r\n"
              "X-OMBREL-CUSTOM2;X-CAPTION=Spouse:Ciarán\r\n"
              "X-OMBREL-CUSTOM3:blue\r\n"
              "END:VCARD\r\n");
    EXPECT_EQ(only(text), e);

    // Empty fields leave their properties out; the name is always there.
    Entry bare;
    bare.field(Field::FirstName) = "Mum";
    EXPECT_EQ(ExportContacts({&bare}, kCaptions),
              "BEGIN:VCARD\r\nVERSION:4.0\r\nPRODID:-//Kelmar//Ombrel//EN\r\nFN:Mum\r\nN:;Mum;;;\r\n"
              "END:VCARD\r\n");
}

TEST(VCardMapping, CardsImportToTheFieldsTheyMeanAndExtrasJoinTheComments) {
    struct Case {
        const char* what;
        std::string card;
        std::vector<std::pair<Field, std::string>> expect;
    };
    const std::string begin = "BEGIN:VCARD\r\nVERSION:3.0\r\n", end = "END:VCARD\r\n";
    const Case cases[] = {
        {"2.1 bare types, quoted-printable with a soft break and a character set",
         "BEGIN:VCARD\r\nVERSION:2.1\r\nN;CHARSET=ISO-8859-1;ENCODING=QUOTED-PRINTABLE:M=FCller;J=FCrgen\r\n"
         "TEL;HOME;VOICE:030 1111\r\nTEL;WORK;VOICE:030 2222\r\nTEL;CELL:0170 3333\r\nTEL;FAX:030 4444\r\n"
         "TEL;PAGER:030 5555\r\nTEL;TYPE=X-OTHER;TYPE=iPhone:0170 9\r\n"
         "ADR;HOME;ENCODING=QUOTED-PRINTABLE:;;Hauptstra=C3=9Fe 1=\r\n Hinterhaus;Berlin;;;\r\n"
         "NOTE;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:Erste Zeile=0D=0Azweite =\r\nZeile in K=C3=B6ln=\r\n"
         "END:VCARD\r\n",
         {{Field::LastName, "Müller"}, {Field::FirstName, "Jürgen"}, {Field::HomePhone, "030 1111"},
          {Field::WorkPhone, "030 2222"}, {Field::Cell, "0170 3333"}, {Field::Pager, "030 4444"},
          {Field::Address1, "Hauptstraße 1 Hinterhaus"},
          {Field::Comments, "Erste Zeile\r\nzweite Zeile in Köln\r\nPhone (pager): 030 5555\r\n"
                            "Phone (x-other,iphone): 0170 9"}}},
        {"a folded base64 photo of 2.1 is passed over",
         "BEGIN:VCARD\r\nVERSION:2.1\r\nN:Lee;Ann\r\nPHOTO;ENCODING=BASE64;TYPE=JPEG:/9j/4AAQSkZJRgABAQEASABIAAD\r\n"
         " /2wBDAAMCAgMCAgMDAwMEAwMEBQgFBQQEBQoHBwYIDAoMDAsKCwsNDhIQDQ4RDgsLEBYQ\r\n"
         " ERMUFRUVDA8XGBYUGBIUFRT/2wBDAQMEBAUEBQkFBQkUDQsNFBQUFBQUFBQUFBQUFBQU\r\n"
         "\r\nTEL;CELL:555 0100\r\nEND:VCARD\r\n",
         {{Field::LastName, "Lee"}, {Field::FirstName, "Ann"}, {Field::Cell, "555 0100"}}},
        {"an escaped semicolon in a street; a home address wins over an earlier work one",
         begin + "N:Ng;Bo;;;\r\nADR;TYPE=WORK:;;1 Work Rd;Leeds;;LS1 1AA;UK\r\n"
                 "ADR;TYPE=HOME:;;Flat 2\\; rear\\n10 High St;London;;SW1A 1AA;UK\r\n" + end,
         {{Field::Address1, "Flat 2; rear"}, {Field::Address2, "10 High St"}, {Field::City, "London"},
          {Field::Postcode, "SW1A 1AA"}, {Field::Country, "UK"},
          {Field::Comments, "Address (work): 1 Work Rd, Leeds, LS1 1AA, UK"}}},
        {"the extended address and PO box join the second address line",
         begin + "N:Ng;Bo;;;\r\nADR:PO Box 7;Suite 100;1 Main St;Springfield;IL;62701;USA\r\n" + end,
         {{Field::Address1, "1 Main St"}, {Field::Address2, "Suite 100, PO Box 7"}, {Field::State, "IL"}}},
        {"TYPE in its 3.0 and 4.0 forms, groups, a tel: URI",
         "BEGIN:VCARD\r\nVERSION:4.0\r\nN:Roe;Jo;;;\r\nitem1.TEL;type=WORK;type=VOICE:555 0001\r\n"
         "TEL;TYPE=\"cell,voice\":555 0002\r\nTEL;VALUE=uri;TYPE=\"voice,home\":tel:+1-555-0003\r\n"
         "item2.EMAIL;type=INTERNET;type=pref:jo@example.com\r\nEND:VCARD\r\n",
         {{Field::WorkPhone, "555 0001"}, {Field::Cell, "555 0002"}, {Field::HomePhone, "+1-555-0003"},
          {Field::Email, "jo@example.com"}}},
        {"a second e-mail, birthday, organisation and the rest become labelled lines",
         begin + "N:Poe;Al;;Dr.;;\r\nNOTE:Old friend\r\nEMAIL:a@x.org\r\nEMAIL;TYPE=work:al@work.org\r\n"
                 "URL:http://a.org\r\nURL:http://b.org\r\nBDAY:1970-05-12\r\nORG:Acme;Sales\r\n"
                 "TITLE:Manager\r\nNICKNAME:Ally\r\nTEL:555 1\r\nTEL;TYPE=voice:555 2\r\n" + end,
         {{Field::Email, "a@x.org"}, {Field::Web, "http://a.org"}, {Field::HomePhone, "555 1"},
          {Field::Comments, "Old friend\r\nName prefix: Dr.\r\nE-mail: al@work.org\r\nWeb: http://b.org\r\n"
                            "Birthday: 1970-05-12\r\nOrganisation: Acme, Sales\r\nJob title: Manager\r\n"
                            "Nickname: Ally\r\nPhone (voice): 555 2"}}},
        {"only a formatted name: the last word is the last name",
         "BEGIN:VCARD\r\nVERSION:4.0\r\nFN:Mary Ann Smith\r\nEND:VCARD\r\n",
         {{Field::FirstName, "Mary Ann"}, {Field::LastName, "Smith"}}},
        {"a name in base64 is no text: the formatted name stands in",
         begin + "N;ENCODING=b:TGVlO0Fubjs7Ow==\r\nFN:Ann Lee\r\n" + end,
         {{Field::FirstName, "Ann"}, {Field::LastName, "Lee"}, {Field::Comments, ""}}},
        {"an organisation's formatted name is its last name",
         begin + "KIND:org\r\nN:;;;;\r\nFN:Acme Plumbing Ltd\r\n" + end,
         {{Field::LastName, "Acme Plumbing Ltd"}, {Field::FirstName, ""}}},
        {"3.0 folding drops one blank; LF line ends; a byte-order mark",
         "\xEF\xBB\xBF" "BEGIN:VCARD\nVERSION:3.0\nN:Lee;Ann;;;\nNOTE:one two\n  three\nEND:VCARD\n",
         {{Field::Comments, "one two three"}, {Field::LastName, "Lee"}}},
        {"2.1 folding keeps the blank it folds before",
         "BEGIN:VCARD\r\nVERSION:2.1\r\nN:Lee;Ann\r\nNOTE:one two\r\n three\r\nEND:VCARD\r\n",
         {{Field::Comments, "one two three"}}},
        {"custom values go to the field with their caption, else to Comments",
         begin + "N:Lee;Ann;;;\r\nX-OMBREL-CUSTOM3;X-CAPTION=spouse:Bob\r\nX-OMBREL-CUSTOM1;X-CAPTION=\"Pet, name\":Rex\r\n"
                 "X-OMBREL-CUSTOM2:blue\r\nX-OMBREL-CUSTOM3:green\r\n" + end,
         {{Field::Custom2, "Bob"}, {Field::Custom1, ""}, {Field::Custom3, "green"},
          {Field::Comments, "Pet, name: Rex\r\nCustom 2: blue"}}},
        {"a line break in a single-line field becomes a blank",
         begin + "N:Lee;Ann\\nMarie;;;\r\n" + end, {{Field::FirstName, "Ann Marie"}}},
        {"text that is not UTF-8 is read as Windows-1252",
         begin + "N:Gar\xE7on;Fran\xE7ois;;;\r\n" + end, {{Field::LastName, "Garçon"}, {Field::FirstName, "François"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Entry e = only(c.card);
        for (const auto& [field, value] : c.expect) EXPECT_EQ(e.field(field), value) << FieldLabel(field);
    }
}

TEST(VCardMapping, UTF16FilesWithTheirMarkAreRead) {
    const std::string text = "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Śmigły;Zoë;;;\r\nEND:VCARD\r\n";
    // Little- and big-endian UTF-16 of the same (all in the basic plane).
    std::u16string units;
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        char32_t cp = c;
        std::size_t len = 1;
        if (c >= 0xC0) {
            len = c >= 0xE0 ? 3 : 2;
            cp = c & (len == 2 ? 0x1F : 0x0F);
            for (std::size_t k = 1; k < len; ++k) cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        }
        units += static_cast<char16_t>(cp);
        i += len;
    }
    for (bool big : {false, true}) {
        std::string bytes = big ? "\xFE\xFF" : "\xFF\xFE";
        for (char16_t u : units) {
            const char hi = static_cast<char>(u >> 8), lo = static_cast<char>(u & 0xFF);
            bytes += big ? hi : lo;
            bytes += big ? lo : hi;
        }
        // Ś has no Windows-1252 byte: the card is read, and refused for it.
        const ImportResult r = import(bytes);
        ASSERT_EQ(r.refused.size(), 1u) << big;
        EXPECT_EQ(r.refused[0].name, "Zoë Śmigły");
    }
}

TEST(VCardImport, ContactsTheBookCannotHoldAreRefusedByNameAndTheRestImported) {
    const std::string text =
        "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Lee;Ann;;;\r\nEND:VCARD\r\n"
        "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:张伟\r\nN:张;伟;;;\r\nEND:VCARD\r\n"
        "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Long;Lou;;;\r\nNOTE:" + std::string(40000, 'a') + "\r\nEND:VCARD\r\n"
        "BEGIN:VCARD\r\nVERSION:2.1\r\nN;CHARSET=X-NO-SUCH-SET:Odd;Olga\r\nEND:VCARD\r\n"
        "BEGIN:VCARD\r\nVERSION:4.0\r\nN:Roe;Jo;;;\r\nNOTE:Thanks 👍\r\nEND:VCARD\r\n"
        "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Ng;Bo;;;\r\nEND:VCARD\r\n";
    const ImportResult r = import(text);
    ASSERT_EQ(r.entries.size(), 2u);
    EXPECT_EQ(ListText(r.entries[0]), "Lee Ann");
    EXPECT_EQ(ListText(r.entries[1]), "Ng Bo");
    ASSERT_EQ(r.refused.size(), 4u);
    EXPECT_EQ(r.refused[0].name, "伟 张");
    EXPECT_EQ(r.refused[0].line, 5);
    EXPECT_EQ(r.refused[0].reason, "its Lastname holds \"张\", which an address book cannot store");
    EXPECT_EQ(r.refused[1].reason, "its Comments has 40,000 characters; a field holds at most 32,767");
    EXPECT_EQ(r.refused[2].name, "Olga Odd");
    EXPECT_EQ(r.refused[2].reason, "its N could not be read: its character set \"X-NO-SUCH-SET\" is unknown");
    EXPECT_EQ(r.refused[3].reason, "its Comments holds \"👍\", which an address book cannot store");
    EXPECT_EQ(r.cards, 6);

    EXPECT_EQ(ImportSummary(r, 2),
              "Imported 2 contacts.\n\n"
              "Not imported, because the address book cannot hold them:\n"
              "伟 张 (line 5): its Lastname holds \"张\", which an address book cannot store.\n"
              "Lou Long (line 10): its Comments has 40,000 characters; a field holds at most 32,767.\n"
              "... and 2 more.\n\n"
              "The imported contacts are in the book now and are saved with it, as any change is.");
}

TEST(VCardImport, ADamagedFileGivesTheCardsBeforeTheDamageAndSaysWhere) {
    const std::string good = "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Lee;Ann;;;\r\nEND:VCARD\r\n";
    struct Case {
        std::string text;
        int line;
        std::string damage;
    };
    const Case cases[] = {
        {good + good + "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Cut;Off", 9,
         "the file ends inside the card that begins there"},
        {good + "BEGIN:VCARD\r\nN:Ng;Bo;;;\r\nthis is no property\r\nEND:VCARD\r\n" + good, 7,
         "not a vCard property"},
        {good + "\r\n\r\nGarbage between cards\r\n" + good, 7, "text outside any card"},
        {good + "BEGIN:VCARD\r\nTEL;TYPE=\"cell:555\r\nEND:VCARD\r\n", 6, "not a vCard property"},
    };
    for (const Case& c : cases) {
        const ImportResult r = import(c.text);
        EXPECT_TRUE(r.damaged);
        EXPECT_EQ(r.damageLine, c.line) << c.damage;
        EXPECT_EQ(r.damage, c.damage);
        EXPECT_EQ(r.entries.size(), c.line == 9 ? 2u : 1u) << c.damage;
    }
    const ImportResult r = import(cases[0].text);
    EXPECT_NE(ImportSummary(r).find("The file is damaged at line 9 (the file ends inside the card that begins "
                                    "there). The import stopped there; contacts after it were not read."),
              std::string::npos);

    // Cards nested in a 2.1 AGENT belong to their property, not to the file.
    const ImportResult agent = import(
        "BEGIN:VCARD\r\nVERSION:2.1\r\nN:Boss;Big\r\nAGENT:\r\nBEGIN:VCARD\r\nN:Aide;Al\r\nEND:VCARD\r\n"
        "TEL;WORK:555\r\nEND:VCARD\r\n" + good);
    EXPECT_FALSE(agent.damaged);
    ASSERT_EQ(agent.entries.size(), 2u);
    EXPECT_EQ(agent.entries[0].field(Field::WorkPhone), "555");
}

TEST(VCardImport, ProgressIsHeardAndCanStopTheImport) {
    std::string text;
    for (int i = 0; i < 3000; ++i) text += "BEGIN:VCARD\r\nVERSION:3.0\r\nN:P" + std::to_string(i) + ";Q;;;\r\nEND:VCARD\r\n";
    std::vector<std::size_t> heard;
    ImportResult r = ImportContacts(text, kCaptions, [&](std::size_t done, std::size_t total) {
        EXPECT_EQ(total, text.size());
        heard.push_back(done);
        return true;
    });
    EXPECT_EQ(r.entries.size(), 3000u);
    ASSERT_GE(heard.size(), 2u);
    EXPECT_TRUE(std::is_sorted(heard.begin(), heard.end()));
    EXPECT_EQ(heard.back(), text.size());

    r = ImportContacts(text, kCaptions, [](std::size_t, std::size_t) { return false; });
    EXPECT_TRUE(r.cancelled);
    EXPECT_TRUE(r.entries.empty());
}

TEST(VCardImport, OneHugeCardShowsItsProgressAndCanBeStopped) {
    // A card with an 8 MB photo, folded as writers fold it.
    std::string text = "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Lee;Ann;;;\r\nPHOTO;ENCODING=b;TYPE=JPEG:";
    for (int i = 0; i < 8 * 1024 * 1024 / 74; ++i) text += std::string(74, 'Q') + "\r\n ";
    text += "QQ\r\nEND:VCARD\r\n";
    std::vector<std::size_t> heard;
    ImportResult r = ImportContacts(text, kCaptions, [&](std::size_t done, std::size_t) {
        heard.push_back(done);
        return true;
    });
    EXPECT_EQ(r.entries.size(), 1u);
    EXPECT_GE(heard.size(), 100u);  // by bytes: once every 64 KiB at least
    EXPECT_TRUE(std::is_sorted(heard.begin(), heard.end()));

    std::size_t stoppedAt = 0;
    r = ImportContacts(text, kCaptions, [&](std::size_t done, std::size_t) {
        stoppedAt = done;
        return done < text.size() / 4;
    });
    EXPECT_TRUE(r.cancelled);
    EXPECT_FALSE(r.damaged);
    EXPECT_TRUE(r.entries.empty());
    EXPECT_LT(stoppedAt, text.size() / 2);  // stopped inside the card, not at its end
}

TEST(VCardRoundTrip, ExportedEntriesImportAsTheSameEntries) {
    std::vector<Entry> entries = {everyField()};
    Entry streetless;
    streetless.field(Field::LastName) = "Ng";
    streetless.field(Field::Address2) = "only the second line";
    streetless.field(Field::Custom3) = "x";
    entries.push_back(streetless);
    Entry nameless;
    nameless.field(Field::HomePhone) = "555";
    nameless.field(Field::Comments) = "\\n is not a line break; \\, neither\r\n\r\n" + std::string(2000, 'e') + "é";
    entries.push_back(nameless);
    Entry spaced;
    spaced.field(Field::LastName) = "  two  blanks  ";
    spaced.field(Field::FirstName) = "Ann Marie";
    spaced.field(Field::Web) = "a,b;c\\d";
    spaced.field(Field::Comments) = std::string(32767, 'z');
    entries.push_back(spaced);

    std::vector<const Entry*> pointers;
    for (const Entry& e : entries) pointers.push_back(&e);
    for (const CustomCaptions& captions : {kCaptions, CustomCaptions{"a; b", "é \"x\"", "^up"}}) {
        const ImportResult r = import(ExportContacts(pointers, captions), captions);
        EXPECT_TRUE(r.refused.empty());
        EXPECT_EQ(r.entries, entries);
    }
}

TEST(VCardImport, ImportedEntriesJoinTheBookListedInPlace) {
    Book book;
    Entry first, lee, aa, baker;
    first.field(Field::LastName) = "Baker";
    book.AddEntry(first);
    lee.field(Field::LastName) = "Lee";
    aa.field(Field::LastName) = "Aa";
    baker.field(Field::LastName) = "baker";
    baker.Deleted = 1;  // whatever it was, an added entry is live
    EXPECT_EQ(book.AddEntries({lee, aa, baker}), 1);
    ASSERT_EQ(book.size(), 4);
    ASSERT_EQ(book.names().size(), 4);
    const std::pair<std::string, int> rows[] = {{"Aa ", 2}, {"Baker ", 0}, {"baker ", 3}, {"Lee ", 1}};
    for (int row = 0; row < 4; ++row) {
        EXPECT_EQ(book.names().text(row), rows[row].first);
        EXPECT_EQ(book.names().link(row), rows[row].second);
    }
    EXPECT_EQ(book.at(3).Deleted, 0);
}

}  // namespace
