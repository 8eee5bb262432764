#include "vcardbook.h"

#include "cp1252.h"
#include "utf8.h"

#include <algorithm>

namespace {

using vcard::Card;
using vcard::Property;

bool equalNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
        if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
        if (x != y) return false;
    }
    return true;
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// Lines of a text whose breaks may be CR LF, CR or LF.
std::vector<std::string> splitLines(std::string_view text) {
    std::vector<std::string> lines(1);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            lines.emplace_back();
        } else {
            lines.back() += c;
        }
    }
    return lines;
}

std::string join(const std::vector<std::string>& parts, std::string_view between, std::size_t from = 0) {
    std::string out;
    for (std::size_t i = from; i < parts.size(); ++i) {
        if (i > from) out += between;
        out += parts[i];
    }
    return out;
}

std::string joinNonEmpty(const std::vector<std::string>& parts, std::string_view between) {
    std::string out;
    for (const std::string& p : parts) {
        if (p.empty()) continue;
        if (!out.empty()) out += between;
        out += p;
    }
    return out;
}

bool hasLineBreak(std::string_view text) {
    return std::any_of(text.begin(), text.end(), [](char c) { return c == '\r' || c == '\n'; });
}

// A single-line field: line breaks become blanks.
std::string oneLine(std::string_view text) {
    if (!hasLineBreak(text)) return std::string(text);
    return join(splitLines(text), " ");
}

// Comments: every line break CR LF.
std::string crlf(std::string_view text) {
    if (!hasLineBreak(text)) return std::string(text);
    return join(splitLines(text), "\r\n");
}

std::string withCommas(std::size_t n) {
    std::string digits = std::to_string(n), out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}

// The first character of valid UTF-8 text that Windows-1252 lacks, or "".
std::string firstUnstorable(std::string_view text) {
    for (std::size_t at = 0; at < text.size();) {
        if (static_cast<unsigned char>(text[at]) < 0x80) {  // ASCII is always stored
            ++at;
            continue;
        }
        const std::size_t start = at;
        const std::optional<char32_t> cp = utf8::next(text, at);
        if (!cp || !cp1252::canEncode(*cp)) return std::string(text.substr(start, at - start));
    }
    return {};
}

// Property names of the custom fields; the caption is the X-CAPTION parameter.
constexpr std::array<std::string_view, 3> kCustomNames = {"X-OMBREL-CUSTOM1", "X-OMBREL-CUSTOM2",
                                                           "X-OMBREL-CUSTOM3"};
constexpr std::array<Field, 3> kCustomFields = {Field::Custom1, Field::Custom2, Field::Custom3};

// Properties beyond the fields that are kept as labelled lines of Comments
// (ORG too, whose parts are joined by commas).
struct Labelled {
    std::string_view property;
    std::string_view label;
};
constexpr Labelled kLabelled[] = {
    {"TITLE", "Job title"}, {"ROLE", "Role"},         {"NICKNAME", "Nickname"},
    {"BDAY", "Birthday"},   {"ANNIVERSARY", "Anniversary"}, {"IMPP", "Messaging"},
    {"RELATED", "Related"}, {"CATEGORIES", "Categories"},
};

bool isBinaryKind(std::string_view name) {
    return name == "PHOTO" || name == "LOGO" || name == "SOUND" || name == "KEY";
}

std::string_view stripScheme(std::string_view value, std::string_view scheme) {
    if (value.size() >= scheme.size() && equalNoCase(value.substr(0, scheme.size()), scheme))
        value.remove_prefix(scheme.size());
    return value;
}

class CardMapper {
public:
    CardMapper(const Card& card, const CustomCaptions& captions) : card_(card), captions_(captions) {}

    Entry map(bool* binaryDropped);
    const std::string& problem() const { return problem_; }
    // Which property fed each field, and each line of Comments.
    const std::array<int, kFieldCount>& sources() const { return source_; }
    std::vector<CardMapping::CommentLine> comments() && { return std::move(comments_); }

private:
    // The property's text, unescaped; records a property that could not be read.
    std::string text(const Property& p) {
        if (!p.problem.empty() && problem_.empty()) problem_ = "its " + p.name + " could not be read: " + p.problem;
        return vcard::UnescapeValue(p.value);
    }
    std::vector<std::string> components(const Property& p, std::size_t count) {
        if (!p.problem.empty() && problem_.empty()) problem_ = "its " + p.name + " could not be read: " + p.problem;
        std::vector<std::string> parts = vcard::SplitComponents(p.value);
        parts.resize(std::max(parts.size(), count));
        return parts;
    }
    // One labelled line of Comments, fed by the property being mapped.
    void extra(std::string_view label, std::string_view value) {
        if (!value.empty()) extras_.push_back({at_, false, oneLine(std::string(label) + ": " + std::string(value))});
    }
    int indexOf(const Property& p) const { return static_cast<int>(&p - card_.properties.data()); }
    void fed(Field f, const Property& p) { source_[static_cast<std::size_t>(f)] = indexOf(p); }
    static std::string typed(std::string_view base, const Property& p) {
        const std::string types = p.types();
        return types.empty() ? std::string(base) : std::string(base) + " (" + types + ")";
    }
    void name(Entry& e, const Property* n, const Property* fn, bool organisation);
    void address(Entry& e, const std::vector<const Property*>& adrs);
    void phone(Entry& e, const Property& tel);
    void custom(Entry& e, std::size_t slot, const Property& p);

    const Card& card_;
    const CustomCaptions& captions_;
    std::vector<CardMapping::CommentLine> extras_, comments_;
    std::array<int, kFieldCount> source_ = filledWith(-1);
    int at_ = -1;   // the property being mapped
    std::string problem_;

    static std::array<int, kFieldCount> filledWith(int v) {
        std::array<int, kFieldCount> a{};
        a.fill(v);
        return a;
    }
};

void CardMapper::name(Entry& e, const Property* n, const Property* fn, bool organisation) {
    if (n) {
        at_ = indexOf(*n);
        fed(Field::LastName, *n);
        fed(Field::FirstName, *n);
        const std::vector<std::string> parts = components(*n, 5);
        e.field(Field::LastName) = oneLine(parts[0]);
        std::string first = oneLine(parts[1]);
        const std::string additional = oneLine(parts[2]);
        if (!additional.empty()) first += (first.empty() ? "" : " ") + additional;
        e.field(Field::FirstName) = std::move(first);
        extra("Name prefix", oneLine(parts[3]));
        extra("Name suffix", oneLine(parts[4]));
        if (!e.field(Field::LastName).empty() || !e.field(Field::FirstName).empty()) return;
    }
    if (!fn) return;
    fed(Field::LastName, *fn);
    fed(Field::FirstName, *fn);
    // Only a formatted name: "Ann Lee" is first name Ann, last name Lee.
    const std::string full(trim(oneLine(text(*fn))));
    const std::size_t blank = full.rfind(' ');
    if (organisation) {
        e.field(Field::LastName) = full;
    } else if (blank == std::string::npos) {
        e.field(Field::FirstName) = full;
    } else {
        e.field(Field::FirstName) = std::string(trim(std::string_view(full).substr(0, blank)));
        e.field(Field::LastName) = full.substr(blank + 1);
    }
}

void CardMapper::address(Entry& e, const std::vector<const Property*>& adrs) {
    if (adrs.empty()) return;
    const Property* chosen = adrs.front();
    for (const Property* a : adrs)
        if (a->hasType("home")) {
            chosen = a;
            break;
        }
    for (const Property* a : adrs) {
        at_ = indexOf(*a);
        const std::vector<std::string> parts = components(*a, 7);
        // pobox; extended; street; locality; region; code; country
        if (a != chosen) {
            const std::vector<std::string> shown = {
                joinNonEmpty(splitLines(parts[2]), ", "), oneLine(parts[1]), oneLine(parts[0]),
                oneLine(parts[3]), oneLine(parts[4]), oneLine(parts[5]), oneLine(parts[6])};
            extra(typed("Address", *a), joinNonEmpty(shown, ", "));
            continue;
        }
        std::vector<std::string> lines;
        if (!parts[2].empty()) lines = splitLines(parts[2]);
        if (!parts[1].empty()) lines.push_back(oneLine(parts[1]));
        if (!parts[0].empty()) lines.push_back(oneLine(parts[0]));
        for (Field f : {Field::Address1, Field::Address2, Field::City, Field::State, Field::Postcode, Field::Country})
            fed(f, *a);
        if (!lines.empty()) e.field(Field::Address1) = lines.front();
        e.field(Field::Address2) = join(lines, ", ", 1);
        e.field(Field::City) = oneLine(parts[3]);
        e.field(Field::State) = oneLine(parts[4]);
        e.field(Field::Postcode) = oneLine(parts[5]);
        e.field(Field::Country) = oneLine(parts[6]);
    }
}

void CardMapper::phone(Entry& e, const Property& tel) {
    const std::string whole = oneLine(text(tel));
    std::string_view number = trim(whole);
    // "tel:" of a URI value, however often a writer put it there.
    for (std::string_view bare; (bare = trim(stripScheme(number, "tel:"))) != number;) number = bare;
    if (number.empty()) return;
    Field target = Field::HomePhone;
    if (tel.hasType("cell") || tel.hasType("mobile") || tel.hasType("iphone")) target = Field::Cell;
    else if (tel.hasType("fax") || tel.hasType("pager")) target = Field::Pager;
    else if (tel.hasType("work")) target = Field::WorkPhone;
    auto field = e.field(target);
    if (field.empty()) {
        field = std::string(number);
        fed(target, tel);
    } else {
        extra(typed("Phone", tel), number);
    }
}

void CardMapper::custom(Entry& e, std::size_t slot, const Property& p) {
    const std::string value = oneLine(text(p));
    if (value.empty()) return;
    const std::string* given = p.param("X-CAPTION");
    const std::string_view caption = given ? trim(*given) : std::string_view();
    // The value goes to the field that carries its caption in this book;
    // without a caption, to its own slot when that has none either.
    int target = -1;
    for (std::size_t i = 0; i < captions_.size() && target < 0; ++i)
        if (!caption.empty() && equalNoCase(trim(captions_[i]), caption)) target = static_cast<int>(i);
    if (target < 0 && caption.empty() && trim(captions_[slot]).empty()) target = static_cast<int>(slot);
    if (target >= 0) {
        auto field = e.field(kCustomFields[static_cast<std::size_t>(target)]);
        if (field.empty()) {
            field = value;
            fed(kCustomFields[static_cast<std::size_t>(target)], p);
            return;
        }
    }
    extra(caption.empty() ? "Custom " + std::to_string(slot + 1) : std::string(caption), value);
}

Entry CardMapper::map(bool* binaryDropped) {
    Entry e;
    const Property *n = nullptr, *fn = nullptr;
    std::vector<const Property*> adrs;
    bool organisation = false;
    for (const Property& p : card_.properties) {
        if (p.binary) continue;  // base64 is no text, whatever the property
        if (p.name == "N" && !n) n = &p;
        else if (p.name == "FN" && !fn) fn = &p;
        else if (p.name == "KIND") organisation = equalNoCase(trim(p.value), "org") || equalNoCase(trim(p.value), "group");
        else if (p.name == "ADR") adrs.push_back(&p);
    }
    name(e, n, fn, organisation);
    address(e, adrs);

    for (const Property& p : card_.properties) {
        at_ = indexOf(p);
        if (isBinaryKind(p.name)) {
            if (binaryDropped) *binaryDropped = true;
            continue;
        }
        if (p.binary) continue;
        if (p.name == "TEL") {
            phone(e, p);
        } else if (p.name == "EMAIL" || p.name == "URL") {
            const bool email = p.name == "EMAIL";
            const std::string value(trim(oneLine(text(p))));
            auto field = e.field(email ? Field::Email : Field::Web);
            if (field.empty()) {
                field = value;
                if (!value.empty()) fed(email ? Field::Email : Field::Web, p);
            } else {
                extra(email ? "E-mail" : "Web", value);
            }
        } else if (p.name == "NOTE") {
            const std::string note = crlf(text(p));
            if (!note.empty()) comments_.push_back({at_, true, note});
        } else if (p.name == "ORG") {
            extra("Organisation", joinNonEmpty(components(p, 1), ", "));
        } else {
            for (std::size_t i = 0; i < kCustomNames.size(); ++i)
                if (p.name == kCustomNames[i]) custom(e, i, p);
            for (const Labelled& l : kLabelled)
                if (p.name == l.property) extra(l.label, oneLine(text(p)));
        }
    }
    // The card's notes, then what the book has no field for.
    comments_.insert(comments_.end(), extras_.begin(), extras_.end());
    std::string comments;
    for (const CardMapping::CommentLine& c : comments_) (comments += comments.empty() ? "" : "\r\n") += c.text;
    e.field(Field::Comments) = std::move(comments);
    return e;
}

std::string contactName(const Card& card, const Entry& e) {
    std::string name(trim(std::string(e.field(Field::FirstName)) + " " + std::string(e.field(Field::LastName))));
    if (!name.empty()) return name;
    for (const Property& p : card.properties)
        if (p.name == "FN" && !p.binary) {
            name = std::string(trim(oneLine(vcard::UnescapeValue(p.value))));
            break;
        }
    return name.empty() ? "A contact without a name" : name;
}

}  // namespace

std::optional<Entry> EntryFromCard(const Card& card, const CustomCaptions& captions, Refusal* refusal,
                                   bool* binaryDropped) {
    CardMapper mapper(card, captions);
    Entry e = mapper.map(binaryDropped);
    std::string reason = mapper.problem();
    for (int f = 0; f < kFieldCount && reason.empty(); ++f) {
        const Field field = static_cast<Field>(f);
        const std::string_view text = e.field(field);
        const std::string bad = firstUnstorable(text);
        if (!bad.empty()) {
            reason = "its " + std::string(FieldLabel(field)) + " holds \"" + bad +
                     "\", which an address book cannot store";
        } else if (vcard::CountCodePoints(text) > static_cast<std::size_t>(kMaxFieldLength)) {
            reason = "its " + std::string(FieldLabel(field)) + " has " + withCommas(vcard::CountCodePoints(text)) +
                     " characters; a field holds at most " + withCommas(kMaxFieldLength);
        }
    }
    if (reason.empty()) return e;
    if (refusal) *refusal = Refusal{contactName(card, e), card.line, reason};
    return std::nullopt;
}

Entry EntryFromCardAsFarAsPossible(const Card& card, const CustomCaptions& captions, bool* exact) {
    CardMapping m = MapCard(card, captions);
    if (exact) *exact = m.exact;
    return std::move(m.entry);
}

CardMapping MapCard(const Card& card, const CustomCaptions& captions) {
    CardMapper mapper(card, captions);
    CardMapping m;
    m.entry = mapper.map(nullptr);
    m.source = mapper.sources();
    Entry& e = m.entry;
    bool same = mapper.problem().empty();
    for (int f = 0; f < kFieldCount; ++f) {
        FieldRef field = e.field(static_cast<Field>(f));
        const std::string_view text = field;
        if (firstUnstorable(text).empty() && vcard::CountCodePoints(text) <= static_cast<std::size_t>(kMaxFieldLength))
            continue;
        same = false;
        std::string kept;
        std::size_t count = 0;
        for (std::size_t at = 0; at < text.size() && count < static_cast<std::size_t>(kMaxFieldLength); ++count) {
            const std::size_t start = at;
            const std::optional<char32_t> cp = utf8::next(text, at);
            if (at == start) ++at;  // no progress on bad bytes
            if (cp && cp1252::canEncode(*cp)) kept.append(text.substr(start, at - start));
            else kept += '?';
        }
        field = kept;
    }
    m.exact = same;
    m.comments = std::move(mapper).comments();
    return m;
}

ImportResult ImportContacts(std::string_view bytes, const CustomCaptions& captions, const ImportProgress& progress) {
    ImportResult result;
    // Room for every card, so 100,000 entries are not moved again and again.
    std::size_t expected = 0;
    for (std::size_t at = 0; (at = bytes.find("BEGIN:VCARD", at)) != std::string_view::npos; at += 11) ++expected;
    result.entries.reserve(expected);
    vcard::Reader reader(bytes);
    // By bytes, not cards: one huge card shows its progress and can be stopped too.
    if (progress) reader.onProgress([&](std::size_t at) { return progress(at, reader.size()); });
    Card card;
    while (reader.next(card)) {
        ++result.cards;
        Refusal refusal;
        bool binary = false;
        if (std::optional<Entry> e = EntryFromCard(card, captions, &refusal, &binary))
            result.entries.push_back(std::move(*e));
        else
            result.refused.push_back(std::move(refusal));
        if (binary) ++result.binaryDropped;
    }
    if (reader.stopped()) {
        result.cancelled = true;
        result.entries.clear();
        result.refused.clear();
        return result;
    }
    if (reader.damaged()) {
        result.damaged = true;
        result.damageLine = reader.damageLine();
        result.damage = reader.damage();
    }
    if (progress) progress(reader.size(), reader.size());
    return result;
}

void AppendCard(std::string& out, const Entry& e, const CustomCaptions& captions) {
    using vcard::AppendFolded;
    using vcard::EscapeValue;
    auto f = [&e](Field field) { return std::string_view(e.field(field)); };
    AppendFolded(out, "BEGIN:VCARD");
    AppendFolded(out, "VERSION:4.0");
    AppendFolded(out, "PRODID:-//Kelmar//Ombrel//EN");
    const std::string full(trim(std::string(f(Field::FirstName)) + " " + std::string(f(Field::LastName))));
    AppendFolded(out, "FN:" + EscapeValue(full));
    AppendFolded(out, "N:" + EscapeValue(f(Field::LastName)) + ";" + EscapeValue(f(Field::FirstName)) + ";;;");
    const Field place[] = {Field::Address1, Field::Address2, Field::City, Field::State, Field::Postcode,
                           Field::Country};
    if (std::any_of(std::begin(place), std::end(place), [&](Field x) { return !f(x).empty(); })) {
        std::string street(f(Field::Address1));
        if (!f(Field::Address2).empty()) (street += '\n') += f(Field::Address2);
        AppendFolded(out, "ADR;TYPE=home:;;" + EscapeValue(street) + ";" + EscapeValue(f(Field::City)) + ";" +
                              EscapeValue(f(Field::State)) + ";" + EscapeValue(f(Field::Postcode)) + ";" +
                              EscapeValue(f(Field::Country)));
    }
    const std::pair<Field, const char*> phones[] = {
        {Field::HomePhone, "TEL;TYPE=home,voice:"},
        {Field::WorkPhone, "TEL;TYPE=work,voice:"},
        {Field::Cell, "TEL;TYPE=cell:"},
        {Field::Pager, "TEL;TYPE=fax:"},
    };
    for (const auto& [field, head] : phones)
        if (!f(field).empty()) AppendFolded(out, head + EscapeValue(f(field)));
    if (!f(Field::Email).empty()) AppendFolded(out, "EMAIL:" + EscapeValue(f(Field::Email)));
    if (!f(Field::Web).empty()) AppendFolded(out, "URL:" + EscapeValue(f(Field::Web)));
    if (!f(Field::Comments).empty()) AppendFolded(out, "NOTE:" + EscapeValue(f(Field::Comments)));
    for (std::size_t i = 0; i < kCustomFields.size(); ++i) {
        const std::string_view value = f(kCustomFields[i]);
        if (value.empty()) continue;
        std::string head(kCustomNames[i]);
        if (!captions[i].empty()) head += ";X-CAPTION=" + vcard::QuoteParam(captions[i]);
        AppendFolded(out, head + ":" + EscapeValue(value));
    }
    AppendFolded(out, "END:VCARD");
}

std::string ExportContacts(const std::vector<const Entry*>& entries, const CustomCaptions& captions) {
    std::string out;
    out.reserve(entries.size() * 256);
    for (const Entry* e : entries) AppendCard(out, *e, captions);
    return out;
}

std::string ImportSummary(const ImportResult& r, std::size_t maxNames) {
    const std::size_t imported = r.entries.size();
    std::string text = imported == 0   ? std::string("No contacts were imported.")
                       : imported == 1 ? std::string("Imported 1 contact.")
                                       : "Imported " + withCommas(imported) + " contacts.";
    if (!r.refused.empty()) {
        text += "\n\nNot imported, because the address book cannot hold them:";
        for (std::size_t i = 0; i < r.refused.size() && i < maxNames; ++i) {
            const Refusal& x = r.refused[i];
            text += "\n" + x.name + " (line " + std::to_string(x.line) + "): " + x.reason + ".";
        }
        if (r.refused.size() > maxNames) text += "\n... and " + withCommas(r.refused.size() - maxNames) + " more.";
    }
    if (r.binaryDropped > 0)
        text += "\n\nPictures, sounds and keys of " + withCommas(static_cast<std::size_t>(r.binaryDropped)) +
                (r.binaryDropped == 1 ? " contact were" : " contacts were") +
                " left out: the address book has no place for them.";
    if (r.damaged)
        text += "\n\nThe file is damaged at line " + std::to_string(r.damageLine) + " (" + r.damage +
                "). The import stopped there; contacts after it were not read.";
    if (imported > 0)
        text += "\n\nThe imported contacts are in the book now and are saved with it, as any change is.";
    return text;
}
