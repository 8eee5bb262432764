// Contacts in and out of the book as vCard: the mapping between a card and
// the eighteen fields of an `Entry`, the import of a file into entries and
// the export of entries as one file.
//
// The mapping, both ways (4.0 names; 2.1 and 3.0 cards read the same):
//
//   Card property                          Entry field            Export
//   -------------------------------------  ---------------------  ---------------------------
//   N family                               LastName               N:Last;First;;;
//   N given (+ " " + additional names)     FirstName              FN:First Last
//   FN, only where N is empty: the words   FirstName, LastName
//     before the last blank, the last one     (all of it to LastName for KIND:org)
//   first ADR with TYPE=home, else first:  (one ADR;TYPE=home, when any part is set)
//     street, first line                   Address1               street = Address1 "\n" Address2
//     street's further lines, extended     Address2
//       address, PO box (", " between)
//     locality / region / code / country   City/State/Postcode/Country
//   TEL with TYPE cell (or mobile)         Cell                   TEL;TYPE=cell
//   TEL with TYPE fax or pager             Pager                  TEL;TYPE=fax
//   TEL with TYPE work                     WorkPhone              TEL;TYPE=work,voice
//   TEL with TYPE home, or no such type    HomePhone              TEL;TYPE=home,voice
//     (the first TEL of each kind; "tel:" of a URI dropped)
//   first EMAIL                            Email                  EMAIL
//   first URL                              Web                    URL
//   NOTE                                   Comments               NOTE (line breaks as "\n")
//   X-OMBREL-CUSTOMn;X-CAPTION=caption     the custom field whose X-OMBREL-CUSTOM1..3 with the
//                                          caption is the same       captions of this book
//
// What a card has beyond these fields is appended to Comments, one labelled
// line each, so nothing the user had is dropped silently:
//   a further TEL, EMAIL, URL or ADR ("Phone (work,voice): ...", "E-mail: ...",
//   "Web: ...", "Address (work): ..."); ORG "Organisation", TITLE "Job title",
//   ROLE "Role", NICKNAME "Nickname", BDAY "Birthday", ANNIVERSARY
//   "Anniversary", IMPP "Messaging", RELATED "Related", CATEGORIES
//   "Categories", N's prefix and suffix "Name prefix"/"Name suffix", a
//   custom value whose caption this book does not have (its caption as the
//   label). Pictures, sounds and keys cannot be kept; the summary says so.
//   The card's bookkeeping (VERSION, PRODID, UID, REV, KIND, LABEL, vendor
//   X- properties, ...) is not user data and is passed over.
//
// Line breaks inside a single-line field become a blank; Comments keep CR LF
// like every Comments box of the dialer.
//
// A contact that the book file cannot hold, because a field has a character
// outside Windows-1252 or is longer than 32,767 characters, is refused with
// its name and the reason; the others are imported.
#pragma once

#include "entry.h"
#include "vcard.h"

#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct Refusal {
    std::string name;     // the contact's name as the user knows it
    int line = 0;         // where its card begins
    std::string reason;   // why the book cannot hold it, in words
};

struct ImportResult {
    std::vector<Entry> entries;      // the contacts to add, in file order
    std::vector<Refusal> refused;
    int cards = 0;                   // cards read (imported + refused)
    int binaryDropped = 0;           // cards that had pictures, sounds or keys
    bool damaged = false;            // reading stopped at damage
    int damageLine = 0;
    std::string damage;              // what is wrong there
    bool cancelled = false;          // the progress callback asked to stop
};

// `progress` (may be empty) hears (bytes read, bytes in all) every 64 KiB
// read, inside a card too, and once at the end;
// returning false stops the import (`cancelled`, no entries).
using ImportProgress = std::function<bool(std::size_t done, std::size_t total)>;

ImportResult ImportContacts(std::string_view bytes, const CustomCaptions& captions,
                            const ImportProgress& progress = {});

// One card as an entry; the refusal's reason when the book cannot hold it.
// `binaryDropped` is set when the card had data the book has no place for.
std::optional<Entry> EntryFromCard(const vcard::Card& card, const CustomCaptions& captions,
                                   Refusal* refusal, bool* binaryDropped = nullptr);

// The card as far as the book can hold it: characters Windows-1252 lacks
// become "?" and a field over 32,767 characters is cut. `exact` (may be
// null) says whether nothing had to be changed.
Entry EntryFromCardAsFarAsPossible(const vcard::Card& card, const CustomCaptions& captions, bool* exact);

// The same, and where each part of the entry came from, for a patch that
// writes back only what the user changed: the property (its index in
// `card.properties`) that fed each field, -1 for none, and the lines of
// Comments as the mapping joined them (CR LF between), each with its
// property: the card's notes, then the labelled lines of what the book has
// no field for.
struct CardMapping {
    struct CommentLine {
        int property;
        bool note;          // a NOTE's text (may hold line breaks); else one labelled line
        std::string text;
    };
    Entry entry;
    std::array<int, kFieldCount> source{};
    std::vector<CommentLine> comments;
    bool exact = true;
};
CardMapping MapCard(const vcard::Card& card, const CustomCaptions& captions);

// vCard 4.0, UTF-8, CR LF, folded at 75 octets: one card per entry, in the
// order given.
std::string ExportContacts(const std::vector<const Entry*>& entries, const CustomCaptions& captions);
void AppendCard(std::string& out, const Entry& entry, const CustomCaptions& captions);

// The summary the user reads after an import ("Imported 3 contacts. ...").
// Names at most `maxNames` refused contacts, then says how many more.
std::string ImportSummary(const ImportResult& result, std::size_t maxNames = 20);
