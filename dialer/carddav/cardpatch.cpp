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

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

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

// Lines of a text whose breaks may be CR LF, CR or LF.
std::vector<std::string> linesOf(std::string_view text) {
    std::vector<std::string> lines(1);
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' || text[i] == '\n') {
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            lines.emplace_back();
        } else {
            lines.back() += text[i];
        }
    }
    return lines;
}

// One property of the server's card as the patch leaves it.
struct Line {
    std::string_view raw;      // as written, folding and line end included
    bool removed = false;
    std::optional<std::string> replacement;  // a new logical line
};

// "item1.TEL;TYPE=cell" of a content line as written: all before the value.
std::string headOf(std::string_view raw) {
    std::string logical;
    for (std::size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] == '\r' || raw[i] == '\n') {
            // A fold: the line break and the one blank after it go.
            std::size_t next = i + (raw[i] == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n' ? 2 : 1);
            if (next < raw.size() && (raw[next] == ' ' || raw[next] == '\t')) ++next;
            i = next - 1;
            continue;
        }
        logical += raw[i];
    }
    bool quoted = false;
    for (std::size_t i = 0; i < logical.size(); ++i) {
        if (logical[i] == '"') quoted = !quoted;
        else if (logical[i] == ':' && !quoted) return logical.substr(0, i);
    }
    return logical;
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

std::string CardUid(std::string_view text) {
    vcard::Reader reader(text);
    vcard::Card card;
    if (!reader.next(card)) return {};
    for (const vcard::Property& p : card.properties)
        if (p.name == "UID") return trimmed(vcard::UnescapeValue(p.value));
    return {};
}

std::string PatchCard(std::string_view server, const Entry& edited, const CustomCaptions& captions) {
    vcard::Reader reader(server);
    vcard::Card card;
    if (!reader.next(card)) return NewCard(edited, CardUid(server), captions);
    const std::string_view text = reader.text();
    const CardMapping base = MapCard(card, captions);
    auto changed = [&](Field f) { return base.entry.field(f).view() != edited.field(f).view(); };
    auto value = [&](Field f) { return std::string(edited.field(f).view()); };
    std::vector<Line> lines(card.properties.size());
    for (std::size_t i = 0; i < lines.size(); ++i)
        lines[i].raw = text.substr(card.properties[i].begin, card.properties[i].end - card.properties[i].begin);
    std::vector<std::string> added;
    // The property that fed `f`, else the first of that name.
    auto sourceOf = [&](Field f) { return base.source[static_cast<std::size_t>(f)]; };
    auto first = [&](std::string_view name) {
        for (std::size_t i = 0; i < card.properties.size(); ++i)
            if (card.properties[i].name == name && !card.properties[i].binary) return static_cast<int>(i);
        return -1;
    };
    auto rewrite = [&](int at, const std::string& escapedValue) {
        lines[static_cast<std::size_t>(at)].replacement = headOf(lines[static_cast<std::size_t>(at)].raw) + ":" + escapedValue;
    };
    // The property `at` (or a new line `fresh`) holds `v` now; none when empty.
    auto set = [&](int at, const std::string& v, const std::string& fresh) {
        if (at >= 0) {
            if (v.empty()) lines[static_cast<std::size_t>(at)].removed = true;
            else rewrite(at, vcard::EscapeValue(v));
        } else if (!v.empty()) {
            added.push_back(fresh + vcard::EscapeValue(v));
        }
    };

    if (changed(Field::LastName) || changed(Field::FirstName)) {
        int n = sourceOf(Field::LastName);
        if (n >= 0 && card.properties[static_cast<std::size_t>(n)].name != "N") n = first("N");
        std::vector<std::string> parts =
            n >= 0 ? vcard::SplitComponents(card.properties[static_cast<std::size_t>(n)].value) : std::vector<std::string>{};
        parts.resize(std::max<std::size_t>(parts.size(), 5));
        if (changed(Field::LastName)) parts[0] = value(Field::LastName);
        if (changed(Field::FirstName)) {
            parts[1] = value(Field::FirstName);
            parts[2].clear();  // the book's first name held the additional names too
        }
        if (n >= 0) rewrite(n, joinComponents(parts));
        else added.push_back("N:" + joinComponents(parts));
        const std::string full = trimmed(value(Field::FirstName) + " " + value(Field::LastName));
        const int fn = first("FN");
        if (fn >= 0) rewrite(fn, vcard::EscapeValue(full));
        else added.push_back("FN:" + vcard::EscapeValue(full));
    }

    const Field place[] = {Field::Address1, Field::Address2, Field::City, Field::State, Field::Postcode,
                           Field::Country};
    bool placeChanged = false;
    for (Field f : place) placeChanged = placeChanged || changed(f);
    if (placeChanged) {
        const int adr = sourceOf(Field::Address1);
        std::vector<std::string> parts =
            adr >= 0 ? vcard::SplitComponents(card.properties[static_cast<std::size_t>(adr)].value) : std::vector<std::string>{};
        parts.resize(std::max<std::size_t>(parts.size(), 7));
        if (changed(Field::Address1) || changed(Field::Address2)) {
            std::string street = value(Field::Address1);
            if (!edited.field(Field::Address2).empty()) (street += '\n') += value(Field::Address2);
            parts[0].clear();
            parts[1].clear();
            parts[2] = street;
        }
        if (changed(Field::City)) parts[3] = value(Field::City);
        if (changed(Field::State)) parts[4] = value(Field::State);
        if (changed(Field::Postcode)) parts[5] = value(Field::Postcode);
        if (changed(Field::Country)) parts[6] = value(Field::Country);
        bool empty = true;
        for (const std::string& p : parts) empty = empty && p.empty();
        if (adr >= 0) {
            if (empty) lines[static_cast<std::size_t>(adr)].removed = true;
            else rewrite(adr, joinComponents(parts));
        } else if (!empty) {
            added.push_back("ADR;TYPE=home:" + joinComponents(parts));
        }
    }

    const std::pair<Field, const char*> plain[] = {
        {Field::HomePhone, "TEL;TYPE=home,voice:"}, {Field::WorkPhone, "TEL;TYPE=work,voice:"},
        {Field::Cell, "TEL;TYPE=cell:"},            {Field::Pager, "TEL;TYPE=fax:"},
        {Field::Email, "EMAIL:"},                   {Field::Web, "URL:"},
    };
    for (const auto& [field, fresh] : plain)
        if (changed(field)) set(sourceOf(field), value(field), fresh);

    if (changed(Field::Comments)) {
        // Comments hold the card's notes and, after them, a labelled line
        // for each property the book has no field for. Those lines are
        // their properties' own: taken out of the box (each once, wherever
        // the user left it), what is left is the note. A labelled line the
        // user deleted takes its property with it; one that fed a field too
        // (the N of a name prefix) stays.
        std::vector<std::string> box = linesOf(value(Field::Comments));
        std::vector<bool> taken(box.size(), false);
        for (const CardMapping::CommentLine& c : base.comments) {
            if (c.note) continue;
            bool found = false;
            for (std::size_t i = 0; i < box.size() && !found; ++i)
                if (!taken[i] && box[i] == c.text) found = taken[i] = true;
            if (found || c.property < 0) continue;
            bool feedsField = false;
            for (int s : base.source) feedsField = feedsField || s == c.property;
            if (!feedsField) lines[static_cast<std::size_t>(c.property)].removed = true;
        }
        std::string note;
        bool any = false;
        for (std::size_t i = 0; i < box.size(); ++i) {
            if (taken[i]) continue;
            if (any) note += "\r\n";
            note += box[i];
            any = true;
        }
        while (note.size() >= 2 && note.compare(note.size() - 2, 2, "\r\n") == 0) note.resize(note.size() - 2);
        // Further NOTE lines were joined into the one box: the box replaces them all.
        int kept = -1;
        for (const CardMapping::CommentLine& c : base.comments)
            if (c.note && c.property >= 0) {
                if (kept < 0) kept = c.property;
                else lines[static_cast<std::size_t>(c.property)].removed = true;
            }
        if (kept < 0) kept = first("NOTE");
        set(kept, note, "NOTE:");
    }
    for (std::size_t i = 0; i < kCustomFields.size(); ++i) {
        if (!changed(kCustomFields[i])) continue;
        std::string head = "X-OMBREL-CUSTOM" + std::to_string(i + 1);
        if (!captions[i].empty()) head += ";X-CAPTION=" + vcard::QuoteParam(captions[i]);
        set(sourceOf(kCustomFields[i]), value(kCustomFields[i]), head + ":");
    }

    // The card as it was, but for the lines changed; new lines before its END.
    std::string out;
    out.reserve(server.size() + 256);
    std::size_t at = 0;
    const std::size_t firstAt = card.properties.empty() ? 0 : card.properties.front().begin;
    out.append(text.substr(0, firstAt));
    at = firstAt;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const vcard::Property& p = card.properties[i];
        out.append(text.substr(at, p.begin - at));  // blank lines, a nested card
        at = p.end;
        if (lines[i].removed) continue;
        if (lines[i].replacement) {
            vcard::AppendFolded(out, *lines[i].replacement);
        } else {
            out.append(lines[i].raw);
            if (lines[i].raw.empty() || lines[i].raw.back() != '\n') out += "\r\n";
        }
    }
    // What follows: END:VCARD (and anything after the card).
    std::string_view rest = text.substr(at);
    if (!added.empty()) {
        std::size_t end = std::string_view::npos;
        for (std::size_t i = 0; i + 9 <= rest.size(); ++i) {
            bool match = true;
            for (std::size_t k = 0; k < 9 && match; ++k) match = lower(rest[i + k]) == "end:vcard"[k];
            if (match) {
                end = i;
                break;
            }
        }
        if (end == std::string_view::npos) end = 0;
        out.append(rest.substr(0, end));
        for (const std::string& a : added) vcard::AppendFolded(out, a);
        rest = rest.substr(end);
    }
    out.append(rest);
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
