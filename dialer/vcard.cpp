#include "vcard.h"

#include "cp1252.h"
#include "utf8.h"

#include <algorithm>
#include <cerrno>
#include <iconv.h>

namespace vcard {
namespace {

char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string upperCase(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = upper(c);
    return out;
}

bool equalNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (upper(a[i]) != upper(b[i])) return false;
    return true;
}

bool isBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view trim(std::string_view s) {
    while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
    return s;
}

// UTF-16 with its byte-order mark, as some Windows programs write vCards.
std::string fromUtf16(std::string_view bytes, bool bigEndian) {
    std::string out;
    out.reserve(bytes.size() / 2);
    auto unit = [&](std::size_t i) -> char32_t {
        const auto a = static_cast<unsigned char>(bytes[i]), b = static_cast<unsigned char>(bytes[i + 1]);
        return bigEndian ? static_cast<char32_t>((a << 8) | b) : static_cast<char32_t>((b << 8) | a);
    };
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        char32_t cp = unit(i);
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 3 < bytes.size()) {
            const char32_t low = unit(i + 2);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                i += 2;
            }
        }
        if (cp >= 0xD800 && cp <= 0xDFFF) cp = 0xFFFD;  // a lone surrogate
        utf8::append(out, cp);
    }
    return out;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    c = upper(c);
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// "=XX" is a byte; an "=" that is not followed by two hex digits is kept.
std::string decodeQuotedPrintable(std::string_view raw) {
    std::string out;
    out.reserve(raw.size());
    for (std::size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] == '=' && i + 2 < raw.size()) {
            const int hi = hexDigit(raw[i + 1]), lo = hexDigit(raw[i + 2]);
            if (hi >= 0 && lo >= 0) {
                out += static_cast<char>(hi * 16 + lo);
                i += 2;
                continue;
            }
        }
        if (raw[i] == '=' && i + 1 == raw.size()) break;  // a soft break at the very end
        out += raw[i];
    }
    return out;
}

bool isWindowsLatin(const std::string& charset) {
    static const char* const kNames[] = {"US-ASCII",   "ASCII",        "ISO-8859-1", "ISO8859-1",
                                         "ISO_8859-1", "LATIN1",       "LATIN-1",    "WINDOWS-1252",
                                         "CP1252",     "X-CP1252",     "ANSI_X3.4-1968"};
    return std::any_of(std::begin(kNames), std::end(kNames), [&](const char* n) { return charset == n; });
}

// Bytes in `charset` to UTF-8; false (with the problem) when it cannot be done.
bool convertCharset(const std::string& bytes, const std::string& charset, std::string& out,
                    std::string& problem) {
    if (charset == "UTF-8" || charset == "UTF8") {
        // A file that says UTF-8 but is not is most likely Windows' own.
        out = utf8::isValid(bytes) ? bytes : cp1252::toUtf8(bytes);
        return true;
    }
    // Files labelled Latin-1 are in practice Windows-1252, which only adds
    // printable characters where Latin-1 has control codes.
    if (isWindowsLatin(charset)) {
        out = cp1252::toUtf8(bytes);
        return true;
    }
    iconv_t cd = iconv_open("UTF-8", charset.c_str());
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        problem = "its character set \"" + charset + "\" is unknown";
        return false;
    }
    std::string result(bytes.size() * 4 + 16, '\0');
    char* in = const_cast<char*>(bytes.data());
    std::size_t inLeft = bytes.size();
    char* to = result.data();
    std::size_t outLeft = result.size();
    const std::size_t done = iconv(cd, &in, &inLeft, &to, &outLeft);
    const bool flushed = done != static_cast<std::size_t>(-1) &&
                         iconv(cd, nullptr, nullptr, &to, &outLeft) != static_cast<std::size_t>(-1);
    iconv_close(cd);
    if (!flushed) {
        problem = "its text is not valid " + charset;
        return false;
    }
    result.resize(result.size() - outLeft);
    out = std::move(result);
    return true;
}

std::string undoCaretEscapes(std::string_view v) {
    std::string out;
    out.reserve(v.size());
    for (std::size_t i = 0; i < v.size(); ++i) {
        if (v[i] == '^' && i + 1 < v.size()) {
            const char next = v[i + 1];
            if (next == 'n' || next == 'N') { out += '\n'; ++i; continue; }
            if (next == '^') { out += '^'; ++i; continue; }
            if (next == '\'') { out += '"'; ++i; continue; }
        }
        out += v[i];
    }
    return out;
}

bool isNameChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_' || c == '.';
}

// The bare words of 2.1 that are not types.
std::string bareParamName(const std::string& word) {
    static const char* const kEncodings[] = {"QUOTED-PRINTABLE", "BASE64", "8BIT", "7BIT", "B"};
    static const char* const kValues[] = {"INLINE", "URL", "CONTENT-ID", "CID"};
    for (const char* e : kEncodings)
        if (word == e) return "ENCODING";
    for (const char* v : kValues)
        if (word == v) return "VALUE";
    return "TYPE";
}

bool hasQuotedPrintable(std::string_view line) {
    const std::size_t colon = line.find(':');
    const std::string head = upperCase(line.substr(0, colon));
    return head.find("QUOTED-PRINTABLE") != std::string::npos;
}

}  // namespace

bool Property::hasType(std::string_view type) const {
    for (const Param& p : params) {
        if (p.name != "TYPE") continue;
        for (const std::string& v : p.values) {
            // A quoted value may still hold a list: TYPE="home,voice".
            std::string_view rest(v);
            for (;;) {
                const std::size_t comma = rest.find(',');
                if (equalNoCase(trim(rest.substr(0, comma)), type)) return true;
                if (comma == std::string_view::npos) break;
                rest.remove_prefix(comma + 1);
            }
        }
    }
    return false;
}

std::string Property::types() const {
    std::string out;
    for (const Param& p : params) {
        if (p.name != "TYPE") continue;
        for (const std::string& v : p.values) {
            if (!out.empty()) out += ',';
            for (char c : v) out += lower(c);
        }
    }
    return out;
}

const std::string* Property::param(std::string_view wanted) const {
    for (const Param& p : params)
        if (p.name == wanted && !p.values.empty()) return &p.values.front();
    return nullptr;
}

Reader::Reader(std::string_view bytes) : text_(bytes) {
    if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF") {
        text_.remove_prefix(3);
    } else if (bytes.size() >= 2 && (bytes.substr(0, 2) == "\xFF\xFE" || bytes.substr(0, 2) == "\xFE\xFF")) {
        owned_ = fromUtf16(bytes.substr(2), bytes[0] == '\xFE');
        text_ = owned_;
    }
}

void Reader::fail(int line, std::string what) {
    damageLine_ = line;
    damage_ = std::move(what);
}

bool Reader::physicalLine(std::string_view& line) {
    if (pos_ >= text_.size()) return false;
    // A plain loop: find_first_of calls memchr once per character.
    std::size_t end = pos_;
    while (end < text_.size() && text_[end] != '\r' && text_[end] != '\n') ++end;
    line = text_.substr(pos_, end - pos_);
    pos_ = end;
    if (pos_ < text_.size()) {
        const bool cr = text_[pos_] == '\r';
        ++pos_;
        if (cr && pos_ < text_.size() && text_[pos_] == '\n') ++pos_;  // CR LF is one line end
    }
    ++line_;
    if (report_ && pos_ >= nextReport_) {
        nextReport_ = pos_ + reportEvery_;
        if (!report_(pos_)) stopped_ = true;
    }
    return true;
}

void Reader::logicalLine(std::string_view first, bool keepFoldBlank, std::string& out) {
    out.assign(first);
    int qp = -1;  // unknown until an "=" at the end asks
    std::string_view next;
    while (!stopped_) {
        // A quoted-printable soft break first: the next line continues this
        // one whether or not it begins with a blank.
        if (!out.empty() && out.back() == '=' && pos_ < text_.size()) {
            if (qp < 0) qp = hasQuotedPrintable(out) ? 1 : 0;
            if (qp == 1) {
                // A soft line break, unless the card ends on the next line
                // (a writer that left a stray "=" must not swallow its END).
                const std::size_t save = pos_;
                const int saveLine = line_;
                physicalLine(next);
                if (!equalNoCase(trim(next), "END:VCARD")) {
                    out.pop_back();
                    out.append(next);
                    continue;
                }
                pos_ = save;
                line_ = saveLine;
            }
        }
        if (pos_ < text_.size() && isBlank(text_[pos_])) {
            physicalLine(next);
            out.append(keepFoldBlank ? next : next.substr(1));
            continue;
        }
        break;
    }
}

bool Reader::parse(const std::string& line, int lineNumber, Property& property) {
    property.line = lineNumber;
    std::size_t i = 0;
    while (i < line.size() && isNameChar(line[i])) ++i;
    std::string_view name = std::string_view(line).substr(0, i);
    while (i < line.size() && isBlank(line[i])) ++i;
    if (name.empty() || i >= line.size() || (line[i] != ';' && line[i] != ':')) return false;
    const std::size_t dot = name.rfind('.');
    if (dot != std::string_view::npos) name.remove_prefix(dot + 1);
    if (name.empty()) return false;
    property.name.assign(name);
    for (char& c : property.name) c = upper(c);

    while (i < line.size() && line[i] == ';') {
        ++i;
        // One parameter: NAME=v1,v2 or a bare word; quotes protect ; : ,
        std::string pname, current;
        std::vector<std::string> values;
        bool quoted = false, sawEquals = false, wasQuoted = false;
        for (; i < line.size(); ++i) {
            const char c = line[i];
            if (c == '"') {
                quoted = !quoted;
                wasQuoted = true;
                continue;
            }
            if (!quoted && (c == ';' || c == ':')) break;
            if (!quoted && c == '=' && !sawEquals) {
                sawEquals = true;
                pname = upperCase(trim(current));
                current.clear();
                continue;
            }
            if (!quoted && c == ',' && sawEquals) {
                values.push_back(undoCaretEscapes(wasQuoted ? std::string_view(current) : trim(current)));
                current.clear();
                wasQuoted = false;
                continue;
            }
            current += c;
        }
        if (quoted) return false;  // an unclosed quote runs to the end of the line
        if (sawEquals) {
            values.push_back(undoCaretEscapes(wasQuoted ? std::string_view(current) : trim(current)));
        } else {
            const std::string word = upperCase(trim(current));
            if (word.empty()) continue;  // "TEL;;HOME"
            pname = bareParamName(word);
            values.push_back(word);
        }
        // Parameters are text too: what is not UTF-8 is Windows-1252.
        for (std::string& v : values)
            if (!utf8::isValid(v)) v = cp1252::toUtf8(v);
        property.params.push_back({std::move(pname), std::move(values)});
    }
    if (i >= line.size() || line[i] != ':') return false;
    const std::string* encoding = property.param("ENCODING");
    const std::string* charset = property.param("CHARSET");
    if (!encoding && !charset) {
        // The common case, straight into the value (whose buffer a reused
        // property keeps).
        property.value.assign(line, i + 1);
        if (!utf8::isValid(property.value)) property.value = cp1252::toUtf8(property.value);
        return true;
    }
    std::string raw = line.substr(i + 1);
    if (encoding) {
        const std::string e = upperCase(*encoding);
        if (e == "B" || e == "BASE64") {
            property.binary = true;
            property.value = std::move(raw);
            return true;
        }
        if (e == "QUOTED-PRINTABLE") raw = decodeQuotedPrintable(raw);
    }
    if (charset) {
        // What could not be read is kept as Windows-1252, so the contact can
        // still be named when it is refused.
        if (!convertCharset(raw, upperCase(*charset), property.value, property.problem))
            property.value = cp1252::toUtf8(raw);
    } else if (utf8::isValid(raw)) {
        property.value = std::move(raw);
    } else {
        property.value = cp1252::toUtf8(raw);
    }
    return true;
}

bool Reader::next(Card& card) {
    card.line = 0;
    card.version.clear();
    std::size_t used = 0;  // properties of the card before are reused, sparing allocations
    auto done = [&card, &used](bool ok) {
        card.properties.resize(used);
        return ok;
    };
    if (damaged() || stopped_) return done(false);

    std::string_view physical;
    for (;;) {
        if (!physicalLine(physical) || stopped_) return done(false);
        const std::string_view t = trim(physical);
        if (t.empty()) continue;
        if (equalNoCase(t, "BEGIN:VCARD")) break;
        fail(line_, "text outside any card");
        return done(false);
    }
    card.line = line_;
    int depth = 0;  // cards inside this one (a 2.1 AGENT) are passed over
    std::string logical;
    for (;;) {
        const std::size_t begin = pos_;
        if (!physicalLine(physical)) {
            fail(card.line, "the file ends inside the card that begins there");
            return done(false);
        }
        const int lineNumber = line_;
        logicalLine(physical, card.version == "2.1", logical);
        const std::size_t end = pos_;
        if (stopped_) return done(false);
        const std::string_view t = trim(logical);
        if (t.empty()) continue;
        if (equalNoCase(t, "END:VCARD")) {
            if (depth == 0) return done(true);
            --depth;
            continue;
        }
        if (equalNoCase(t, "BEGIN:VCARD")) {
            ++depth;
            continue;
        }
        if (depth > 0) continue;
        if (used == card.properties.size()) card.properties.emplace_back();
        Property& property = card.properties[used];
        property.params.clear();
        property.value.clear();
        property.binary = false;
        property.problem.clear();
        if (!parse(logical, lineNumber, property)) {
            fail(lineNumber, "not a vCard property");
            return done(false);
        }
        property.begin = begin;
        property.end = end;
        if (property.name == "VERSION") card.version = std::string(trim(property.value));
        ++used;
    }
}

std::string UnescapeValue(std::string_view raw) {
    if (raw.find('\\') == std::string_view::npos) return std::string(raw);
    std::string out;
    out.reserve(raw.size());
    for (std::size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] == '\\' && i + 1 < raw.size()) {
            const char next = raw[i + 1];
            if (next == 'n' || next == 'N') { out += '\n'; ++i; continue; }
            if (next == '\\' || next == ',' || next == ';') { out += next; ++i; continue; }
        }
        out += raw[i];
    }
    return out;
}

std::vector<std::string> SplitComponents(std::string_view raw) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (std::size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] == '\\') {
            ++i;  // the escaped character is never a separator
            continue;
        }
        if (raw[i] == ';') {
            parts.push_back(UnescapeValue(raw.substr(start, i - start)));
            start = i + 1;
        }
    }
    parts.push_back(UnescapeValue(raw.substr(std::min(start, raw.size()))));
    return parts;
}

std::string EscapeValue(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 8);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        switch (c) {
        case '\\': out += "\\\\"; break;
        case ',': out += "\\,"; break;
        case ';': out += "\\;"; break;
        case '\r':
            if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
            out += "\\n";
            break;
        case '\n': out += "\\n"; break;
        default: out += c;
        }
    }
    return out;
}

std::string QuoteParam(std::string_view text) {
    std::string body;
    bool needsQuotes = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '^') body += "^^";
        else if (c == '"') body += "^'";
        else if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            body += "^n";
        } else {
            needsQuotes = needsQuotes || c == ':' || c == ';' || c == ',' || isBlank(c);
            body += c;
        }
    }
    return needsQuotes ? '"' + body + '"' : body;
}

void AppendFolded(std::string& out, std::string_view line) {
    constexpr std::size_t kFirst = 75, kRest = 74;  // a continuation begins with a blank
    std::size_t at = 0;
    bool first = true;
    for (;;) {
        const std::size_t room = first ? kFirst : kRest;
        if (!first) out += ' ';
        if (line.size() - at <= room) {
            out.append(line.substr(at));
            out += "\r\n";
            return;
        }
        std::size_t cut = at + room;
        // Back to the start of a UTF-8 sequence, so no character is split.
        while (cut > at && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80) --cut;
        if (cut == at) cut = at + room;
        out.append(line.substr(at, cut - at));
        out += "\r\n";
        at = cut;
        first = false;
    }
}

std::size_t CountCodePoints(std::string_view text) {
    return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

}  // namespace vcard
