#include "cardpatch.h"

#include "vcard.h"
#include "vcardbook.h"

#include <array>
#include <fcntl.h>
#include <optional>
#include <unistd.h>
#include <vector>

namespace carddav {
namespace {

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// One content line of a card as it was written, and what the patch needs of it.
struct Line {
    std::string raw;       // the physical lines, with their line ends, exactly as read
    std::string group;     // "item1." or ""
    std::string name;      // upper case
    std::string params;    // from the first ";" up to the ":" ("" without parameters)
    std::string value;     // the value, still escaped
    std::vector<std::string> words;  // the parameters' words, lower case ("type", "cell", ...)
    bool binary = false;
    bool removed = false;
    std::optional<std::string> replacement;  // a new logical line
};

std::vector<std::string> paramWords(std::string_view params) {
    std::vector<std::string> words(1);
    for (char c : params) {
        if (c == ';' || c == ',' || c == '=' || c == '"') {
            if (!words.back().empty()) words.emplace_back();
        } else {
            words.back() += lower(c);
        }
    }
    if (words.back().empty()) words.pop_back();
    return words;
}

std::vector<Line> splitCard(std::string_view card) {
    std::vector<Line> lines;
    std::size_t at = 0;
    while (at < card.size()) {
        Line line;
        std::string logical;
        bool first = true;
        // A physical line, then every continuation (a line that starts with a blank or tab).
        while (at < card.size() && (first || card[at] == ' ' || card[at] == '\t')) {
            std::size_t end = card.find_first_of("\r\n", at);
            if (end == std::string_view::npos) end = card.size();
            logical.append(card.substr(at + (first ? 0 : 1), end - at - (first ? 0 : 1)));
            std::size_t next = end;
            if (next < card.size() && card[next] == '\r') ++next;
            if (next < card.size() && card[next] == '\n') ++next;
            line.raw.append(card.substr(at, next - at));
            at = next;
            first = false;
        }
        // name[;params]:value, with a group before the name.
        std::size_t colon = std::string::npos;
        bool quoted = false;
        for (std::size_t i = 0; i < logical.size(); ++i) {
            if (logical[i] == '"') quoted = !quoted;
            else if (logical[i] == ':' && !quoted) {
                colon = i;
                break;
            }
        }
        const std::string head = logical.substr(0, colon == std::string::npos ? logical.size() : colon);
        if (colon != std::string::npos) line.value = logical.substr(colon + 1);
        const std::size_t semi = head.find(';');
        std::string name = head.substr(0, semi);
        if (semi != std::string::npos) line.params = head.substr(semi);
        const std::size_t dot = name.rfind('.');
        if (dot != std::string::npos) {
            line.group = name.substr(0, dot + 1);
            name = name.substr(dot + 1);
        }
        for (char& c : name) c = upper(c);
        line.name = name;
        line.words = paramWords(line.params);
        for (const std::string& w : line.words)
            if (w == "b" || w == "base64") line.binary = true;
        if (line.value.rfind("data:", 0) == 0) line.binary = true;
        lines.push_back(std::move(line));
    }
    return lines;
}

bool hasWord(const Line& line, std::string_view word) {
    for (const std::string& w : line.words)
        if (w == word) return true;
    return false;
}

// Which field a TEL line feeds, as the import decides it.
Field phoneField(const Line& line) {
    if (hasWord(line, "cell") || hasWord(line, "mobile") || hasWord(line, "iphone")) return Field::Cell;
    if (hasWord(line, "fax") || hasWord(line, "pager")) return Field::Pager;
    if (hasWord(line, "work")) return Field::WorkPhone;
    return Field::HomePhone;
}

std::string trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return std::string(s);
}

std::string joinComponents(const std::vector<std::string>& parts) {
    std::string out;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i) out += ';';
        out += vcard::EscapeValue(parts[i]);
    }
    return out;
}

// The card's NOTE lines as the import joins them into Comments.
std::string notesOf(const std::vector<Line>& lines) {
    std::string out;
    for (const Line& l : lines) {
        if (l.name != "NOTE" || l.binary) continue;
        std::string note = vcard::UnescapeValue(l.value);
        std::string crlf;
        for (std::size_t i = 0; i < note.size(); ++i) {
            if (note[i] == '\r' || note[i] == '\n') {
                if (note[i] == '\r' && i + 1 < note.size() && note[i + 1] == '\n') ++i;
                crlf += "\r\n";
            } else {
                crlf += note[i];
            }
        }
        if (crlf.empty()) continue;
        if (!out.empty()) out += "\r\n";
        out += crlf;
    }
    return out;
}

constexpr std::array<Field, 3> kCustomFields = {Field::Custom1, Field::Custom2, Field::Custom3};

}  // namespace

Entry EntryFromCardText(std::string_view text, const CustomCaptions& captions, bool* exact) {
    vcard::Reader reader(text);
    vcard::Card card;
    if (!reader.next(card)) {
        if (exact) *exact = false;
        return Entry{};
    }
    return EntryFromCardAsFarAsPossible(card, captions, exact);
}

std::string CardUid(std::string_view card) {
    for (const Line& l : splitCard(card))
        if (l.name == "UID") return trimmed(l.value);
    return {};
}

std::string PatchCard(std::string_view server, const Entry& edited, const CustomCaptions& captions) {
    const Entry base = EntryFromCardText(server, captions);
    auto changed = [&](Field f) { return base.field(f).view() != edited.field(f).view(); };
    auto text = [&](Field f) { return std::string(edited.field(f).view()); };
    std::vector<Line> lines = splitCard(server);
    std::vector<std::string> added;
    auto find = [&](auto&& wanted) -> Line* {
        for (Line& l : lines)
            if (!l.binary && !l.removed && wanted(l)) return &l;
        return nullptr;
    };
    // Sets the first line `wanted` picks to name:value (removed when the value
    // is empty), or adds `fresh` + value.
    auto set = [&](Line* line, const std::string& value, const std::string& fresh) {
        if (line) {
            if (value.empty()) line->removed = true;
            else line->replacement = line->group + line->name + line->params + ":" + vcard::EscapeValue(value);
        } else if (!value.empty()) {
            added.push_back(fresh + vcard::EscapeValue(value));
        }
    };

    if (changed(Field::LastName) || changed(Field::FirstName)) {
        Line* n = find([](const Line& l) { return l.name == "N"; });
        std::vector<std::string> parts = n ? vcard::SplitComponents(n->value) : std::vector<std::string>{};
        parts.resize(std::max<std::size_t>(parts.size(), 5));
        if (changed(Field::LastName)) parts[0] = text(Field::LastName);
        if (changed(Field::FirstName)) {
            parts[1] = text(Field::FirstName);
            parts[2].clear();  // the book's first name held the additional names too
        }
        const std::string value = joinComponents(parts);
        if (n) n->replacement = n->group + "N" + n->params + ":" + value;
        else added.push_back("N:" + value);
        const std::string full = trimmed(text(Field::FirstName) + " " + text(Field::LastName));
        Line* fn = find([](const Line& l) { return l.name == "FN"; });
        if (fn) fn->replacement = fn->group + "FN" + fn->params + ":" + vcard::EscapeValue(full);
        else added.push_back("FN:" + vcard::EscapeValue(full));
    }

    const Field place[] = {Field::Address1, Field::Address2, Field::City, Field::State, Field::Postcode,
                           Field::Country};
    bool placeChanged = false;
    for (Field f : place) placeChanged = placeChanged || changed(f);
    if (placeChanged) {
        Line* adr = find([](const Line& l) { return l.name == "ADR" && hasWord(l, "home"); });
        if (!adr) adr = find([](const Line& l) { return l.name == "ADR"; });
        std::vector<std::string> parts = adr ? vcard::SplitComponents(adr->value) : std::vector<std::string>{};
        parts.resize(std::max<std::size_t>(parts.size(), 7));
        if (changed(Field::Address1) || changed(Field::Address2)) {
            std::string street = text(Field::Address1);
            if (!edited.field(Field::Address2).empty()) (street += '\n') += text(Field::Address2);
            parts[0].clear();
            parts[1].clear();
            parts[2] = street;
        }
        if (changed(Field::City)) parts[3] = text(Field::City);
        if (changed(Field::State)) parts[4] = text(Field::State);
        if (changed(Field::Postcode)) parts[5] = text(Field::Postcode);
        if (changed(Field::Country)) parts[6] = text(Field::Country);
        bool empty = true;
        for (const std::string& p : parts) empty = empty && p.empty();
        const std::string value = joinComponents(parts);
        if (adr) {
            if (empty) adr->removed = true;
            else adr->replacement = adr->group + "ADR" + adr->params + ":" + value;
        } else if (!empty) {
            added.push_back("ADR;TYPE=home:" + value);
        }
    }

    const std::pair<Field, const char*> phones[] = {
        {Field::HomePhone, "TEL;TYPE=home,voice:"},
        {Field::WorkPhone, "TEL;TYPE=work,voice:"},
        {Field::Cell, "TEL;TYPE=cell:"},
        {Field::Pager, "TEL;TYPE=fax:"},
    };
    for (const auto& [field, head] : phones) {
        if (!changed(field)) continue;
        const Field f = field;
        Line* tel = find([f](const Line& l) {
            return l.name == "TEL" && phoneField(l) == f && !trimmed(vcard::UnescapeValue(l.value)).empty();
        });
        set(tel, text(f), head);
    }
    if (changed(Field::Email)) set(find([](const Line& l) { return l.name == "EMAIL"; }), text(Field::Email), "EMAIL:");
    if (changed(Field::Web)) set(find([](const Line& l) { return l.name == "URL"; }), text(Field::Web), "URL:");
    if (changed(Field::Comments)) {
        // The import appends what the book has no field for to the notes;
        // that tail is no note of its own.
        const std::string notes = notesOf(lines);
        const std::string_view was = base.field(Field::Comments).view();
        std::string now = text(Field::Comments);
        const std::string_view tail = was.substr(std::min(notes.size(), was.size()));
        if (!tail.empty() && now.size() >= tail.size() && now.compare(now.size() - tail.size(), tail.size(), tail) == 0)
            now.resize(now.size() - tail.size());
        Line* note = find([](const Line& l) { return l.name == "NOTE"; });
        // Further NOTE lines were joined into the one box: the box replaces them all.
        for (Line& l : lines)
            if (&l != note && l.name == "NOTE") l.removed = true;
        set(note, now, "NOTE:");
    }
    for (std::size_t i = 0; i < kCustomFields.size(); ++i) {
        if (!changed(kCustomFields[i])) continue;
        const std::string name = "X-OMBREL-CUSTOM" + std::to_string(i + 1);
        std::string head = name;
        if (!captions[i].empty()) head += ";X-CAPTION=" + vcard::QuoteParam(captions[i]);
        set(find([&](const Line& l) { return l.name == name; }), text(kCustomFields[i]), head + ":");
    }

    std::string out;
    out.reserve(server.size() + 256);
    for (const Line& l : lines) {
        if (l.removed) continue;
        if (l.name == "END" && !added.empty()) {
            for (const std::string& a : added) vcard::AppendFolded(out, a);
            added.clear();
        }
        if (l.replacement) {
            vcard::AppendFolded(out, *l.replacement);
        } else {
            out += l.raw;
            if (!l.raw.empty() && l.raw.back() != '\n') out += "\r\n";
        }
    }
    return out;
}

std::string NewCard(const Entry& entry, std::string_view uid, const CustomCaptions& captions) {
    std::string card;
    AppendCard(card, entry, captions);
    // The UID goes right after PRODID, before the end.
    const std::size_t end = card.rfind("END:VCARD");
    std::string line;
    vcard::AppendFolded(line, "UID:" + vcard::EscapeValue(uid));
    card.insert(end, line);
    return card;
}

std::string NewUid() {
    unsigned char bytes[16] = {};
    const int fd = ::open("/dev/urandom", O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        [[maybe_unused]] const ssize_t got = ::read(fd, bytes, sizeof bytes);
        ::close(fd);
    }
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0f) | 0x40);
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3f) | 0x80);
    static const char hex[] = "0123456789abcdef";
    std::string out;
    for (int i = 0; i < 16; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) out += '-';
        out += hex[bytes[i] >> 4];
        out += hex[bytes[i] & 15];
    }
    return out;
}

std::uint64_t Fingerprint(const Entry& entry) {
    std::uint64_t h = 1469598103934665603ULL;
    for (int f = 0; f < kFieldCount; ++f) {
        const FieldView field = entry.field(static_cast<Field>(f));
        for (char c : field.view()) {
            h ^= static_cast<unsigned char>(c);
            h *= 1099511628211ULL;
        }
        h ^= 0x1f;
        h *= 1099511628211ULL;
    }
    return h;
}

}  // namespace carddav
