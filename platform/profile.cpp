#include "profile.h"

#include "cp1252.h"
#include "safefile.h"
#include "xdg.h"

#include <algorithm>
#include <sys/stat.h>
#include <vector>

namespace {

std::string_view trim(std::string_view s) {
    const char* blanks = " \t\r";
    auto b = s.find_first_not_of(blanks);
    if (b == std::string_view::npos) return {};
    auto e = s.find_last_not_of(blanks);
    return s.substr(b, e - b + 1);
}

bool sameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; };
               return lower(x) == lower(y);
           });
}

// One line of the file as it stands, with what it means.
struct Line {
    std::string text;        // without its line end
    std::string end;         // its own line end, kept as it was; new lines get the file's
    enum Kind { Other, Section, Key } kind = Other;
    std::string name;        // section or key name, trimmed
    std::size_t valueAt = 0; // for keys: where the value starts in `text`

    explicit Line(std::string t, Kind k = Other) : text(std::move(t)), kind(k) {}
};

struct Parsed {
    std::vector<Line> lines;
    std::string eol = "\n";
    bool existed = false;
};

Parsed parse(const std::string& path) {
    Parsed p;
    std::string raw;
    if (!readFile(path, raw).ok()) return p;
    p.existed = true;
    const std::string text = cp1252::toUtf8(raw);
    // CR LF, LF and a lone CR (old editors' files) all end a line. New
    // lines end in CR LF where the file has any, in CR where it has only
    // those, else in LF.
    if (raw.find("\r\n") != std::string::npos) p.eol = "\r\n";
    else if (raw.find('\r') != std::string::npos && raw.find('\n') == std::string::npos) p.eol = "\r";
    std::size_t at = 0;
    while (at < text.size()) {
        const auto end = text.find_first_of("\r\n", at);
        std::string_view row(text.data() + at, (end == std::string::npos ? text.size() : end) - at);
        std::string lineEnd;
        if (end != std::string::npos)
            lineEnd = text.compare(end, 2, "\r\n") == 0 ? "\r\n" : std::string(1, text[end]);
        at = end == std::string::npos ? text.size() : end + lineEnd.size();
        Line line{std::string(row)};
        line.end = std::move(lineEnd);
        std::string_view t = trim(row);
        if (!t.empty() && t.front() == '[') {
            auto close = t.find(']');
            line.kind = Line::Section;
            line.name = std::string(trim(t.substr(1, close == std::string_view::npos ? t.size() - 1 : close - 1)));
        } else if (!t.empty() && t.front() != ';') {
            auto eq = row.find('=');
            if (eq != std::string_view::npos) {
                line.kind = Line::Key;
                line.name = std::string(trim(row.substr(0, eq)));
                line.valueAt = eq + 1;
            }
        }
        p.lines.push_back(std::move(line));
    }
    return p;
}

// Index range [begin, end) of the section's body; begin == npos when absent.
std::pair<std::size_t, std::size_t> findSection(const Parsed& p, std::string_view section) {
    section = trim(section);
    for (std::size_t i = 0; i < p.lines.size(); ++i) {
        if (p.lines[i].kind == Line::Section && sameName(p.lines[i].name, section)) {
            std::size_t j = i + 1;
            while (j < p.lines.size() && p.lines[j].kind != Line::Section) ++j;
            return {i + 1, j};
        }
    }
    return {std::string::npos, 0};
}

std::size_t findKey(const Parsed& p, std::pair<std::size_t, std::size_t> range, std::string_view key) {
    key = trim(key);
    for (std::size_t i = range.first; i < range.second; ++i)
        if (p.lines[i].kind == Line::Key && sameName(p.lines[i].name, key)) return i;
    return std::string::npos;
}

bool store(const std::string& path, const Parsed& p, bool secret) {
    std::string text;
    for (const Line& line : p.lines) {
        text += line.text;
        text += line.end.empty() ? p.eol : line.end;
    }
    auto bytes = cp1252::fromUtf8(text);
    if (!bytes) return false;
    // A file that holds a secret is the user's alone, whatever it was before.
    return replaceFile(path, *bytes, {}, 0600, secret ? 0600 : 07777).ok();
}

bool validName(std::string_view name, char forbidden) {
    return !trim(name).empty() && name.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos &&
           name.find(forbidden) == std::string_view::npos;
}

// A key line starting with '[' reads back as a section, one with ';' as a
// comment: such a key could be written but never read.
bool validKey(std::string_view key) {
    const std::string_view t = trim(key);
    return validName(key, '=') && t.front() != '[' && t.front() != ';';
}

}  // namespace

ProfileFile::ProfileFile(std::string path) : path_(std::move(path)) {}

std::string ProfileFile::read(std::string_view section, std::string_view key,
                              std::string_view defaultValue, std::size_t capacity) const {
    Parsed p = parse(path_);
    std::string value(defaultValue);
    auto range = findSection(p, section);
    if (range.first != std::string::npos) {
        auto i = findKey(p, range, key);
        if (i != std::string::npos) {
            // A value ends at a NUL, as the Windows profile service reads it.
            std::string_view v = std::string_view(p.lines[i].text).substr(p.lines[i].valueAt);
            v = trim(v.substr(0, v.find('\0')));
            if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
                v = v.substr(1, v.size() - 2);
            value = std::string(v);
        }
    }
    // Cut by characters, not bytes: the capacity is the Windows buffer's.
    std::size_t chars = 0, at = 0;
    while (at < value.size() && chars < capacity) {
        unsigned char c = static_cast<unsigned char>(value[at]);
        at += c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        ++chars;
    }
    value.resize(std::min(at, value.size()));
    return value;
}

bool ProfileFile::write(std::string_view section, std::string_view key, std::string_view value) const {
    return write(section, key, value, false);
}

bool ProfileFile::writeSecret(std::string_view section, std::string_view key, std::string_view value) const {
    return write(section, key, value, true);
}

bool ProfileFile::write(std::string_view section, std::string_view key, std::string_view value, bool secret) const {
    // A value ends at a NUL when read, so one holding a NUL could never read back.
    if (!validName(section, ']') || !validKey(key) || value.find('\0') != std::string_view::npos) return false;
    std::string clean(value);
    std::replace_if(clean.begin(), clean.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
    if (!cp1252::fromUtf8(clean)) return false;

    Parsed p = parse(path_);
    auto range = findSection(p, section);
    const std::string keyLine = std::string(trim(key)) + "=" + clean;
    if (range.first == std::string::npos) {
        if (!p.lines.empty() && !trim(p.lines.back().text).empty()) p.lines.emplace_back("");
        p.lines.emplace_back("[" + std::string(trim(section)) + "]", Line::Section);
        p.lines.emplace_back(keyLine, Line::Key);
    } else if (auto i = findKey(p, range, key); i != std::string::npos) {
        Line& line = p.lines[i];
        line.text = line.text.substr(0, line.valueAt) + clean;
    } else {
        // After the section's last non-blank line, so blank separators stay below it.
        std::size_t at = range.second;
        while (at > range.first && trim(p.lines[at - 1].text).empty()) --at;
        p.lines.insert(p.lines.begin() + static_cast<std::ptrdiff_t>(at), Line(keyLine, Line::Key));
    }
    return store(path_, p, secret);
}

bool ProfileFile::removeKey(std::string_view section, std::string_view key) const {
    Parsed p = parse(path_);
    auto range = findSection(p, section);
    if (range.first == std::string::npos) return true;
    auto i = findKey(p, range, key);
    if (i == std::string::npos) return true;
    p.lines.erase(p.lines.begin() + static_cast<std::ptrdiff_t>(i));
    return store(path_, p, false);
}

std::string kelmarConfigPath(std::string_view fileName) {
    const std::string base = xdg::configHome();
    ::mkdir(base.c_str(), 0700);
    std::string folder = base + "/Kelmar";
    ::mkdir(folder.c_str(), 0700);
    return folder + "/" + std::string(fileName);
}
