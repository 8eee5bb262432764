#include "syncstate.h"

#include "cardpatch.h"
#include "safefile.h"

#include <cerrno>
#include <charconv>
#include <sys/stat.h>
#include <unordered_map>

namespace carddav {
namespace {

constexpr std::string_view kMagic = "Kelmar sync state 1";

// Tabs, line breaks and "%" in a value are written as %XX.
std::string escape(std::string_view s) {
    std::string out;
    static const char hex[] = "0123456789ABCDEF";
    for (char c : s) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || c == '%' || u == 0x7f) {
            out += '%';
            out += hex[u >> 4];
            out += hex[u & 15];
        } else {
            out += c;
        }
    }
    return out;
}

std::string unescape(std::string_view s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '%' && i + 2 < s.size()) {
            int v = 0;
            const auto r = std::from_chars(s.data() + i + 1, s.data() + i + 3, v, 16);
            if (r.ec == std::errc() && r.ptr == s.data() + i + 3) {
                out += static_cast<char>(v);
                i += 2;
                continue;
            }
        }
        out += s[i];
    }
    return out;
}

std::vector<std::string_view> fields(std::string_view line) {
    std::vector<std::string_view> out;
    std::size_t at = 0;
    for (;;) {
        const std::size_t tab = line.find('\t', at);
        out.push_back(line.substr(at, tab == std::string_view::npos ? std::string_view::npos : tab - at));
        if (tab == std::string_view::npos) return out;
        at = tab + 1;
    }
}

std::string hex64(std::uint64_t v) {
    char buffer[17];
    auto r = std::to_chars(buffer, buffer + 16, v, 16);
    return std::string(buffer, r.ptr);
}

}  // namespace

std::string StatePath(std::string_view bookPath) { return std::string(bookPath) + ".sync"; }

std::string BookIdentity(const std::string& path) {
    struct stat st {};
    if (path.empty() || ::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return {};
    auto ns = [](const timespec& t) {
        return std::to_string(t.tv_sec) + "." + std::to_string(t.tv_nsec);
    };
    return "file " + std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino) + " " +
           std::to_string(st.st_size) + " " + ns(st.st_mtim) + " " + ns(st.st_ctim);
}

Status DecodeState(std::string_view text, SyncState& state, std::string& bookFingerprint) {
    state = SyncState{};
    bookFingerprint.clear();
    std::size_t at = 0;
    bool first = true;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = text.substr(at, end - at);
        at = end + 1;
        if (first) {
            if (line != kMagic) return Status::failure(EPROTO, "not a sync state file");
            first = false;
            continue;
        }
        const std::vector<std::string_view> f = fields(line);
        const std::string_view key = f[0];
        auto value = [&](std::size_t i) { return i < f.size() ? unescape(f[i]) : std::string(); };
        if (key == "server") state.settings.server = value(1);
        else if (key == "user") state.settings.user = value(1);
        else if (key == "collection") state.settings.collection = value(1);
        else if (key == "certificate") state.settings.certificate = value(1);
        else if (key == "options") {
            state.settings.onOpen = value(1) == "1";
            state.settings.onSave = value(2) == "1";
            const std::string minutes = value(3);
            int m = 0;
            std::from_chars(minutes.data(), minutes.data() + minutes.size(), m);
            state.settings.everyMinutes = m < 0 ? 0 : m;
        } else if (key == "token") state.syncToken = value(1);
        else if (key == "last") {
            state.lastTime = value(1);
            state.lastOutcome = value(2);
        } else if (key == "book") bookFingerprint = value(1);
        else if (key == "card") {
            if (f.size() < 7) return Status::failure(EPROTO, "a card line of the sync state is damaged");
            Record r;
            const std::string pos = value(1), fp = value(2);
            if (std::from_chars(pos.data(), pos.data() + pos.size(), r.entry).ec != std::errc()) r.entry = -1;
            if (std::from_chars(fp.data(), fp.data() + fp.size(), r.fingerprint, 16).ec != std::errc())
                return Status::failure(EPROTO, "a card line of the sync state is damaged");
            r.inexact = value(3) == "1";
            r.etag = value(4);
            r.uid = value(5);
            r.href = value(6);
            r.pending = value(7) == "1";
            if (r.href.empty()) return Status::failure(EPROTO, "a card line of the sync state has no href");
            state.records.push_back(std::move(r));
        }
        // Unknown keys come from a later version: passed over.
    }
    if (first) return Status::failure(EPROTO, "the sync state file is empty");
    return {};
}

std::string EncodeState(const SyncState& state, const Book& book, std::string_view bookFingerprint) {
    // Positions count the live entries, as the book file holds them.
    std::vector<int> position(static_cast<std::size_t>(book.size()), -1);
    int live = 0;
    for (int i = 0; i < book.size(); ++i)
        if (!book.at(i).Deleted) position[static_cast<std::size_t>(i)] = live++;
    const SyncSettings& s = state.settings;
    std::string out(kMagic);
    out += "\nserver\t" + escape(s.server) + "\nuser\t" + escape(s.user) + "\ncollection\t" + escape(s.collection) +
           "\ncertificate\t" + escape(s.certificate) + "\noptions\t" + (s.onOpen ? "1" : "0") + "\t" +
           (s.onSave ? "1" : "0") + "\t" + std::to_string(s.everyMinutes) + "\ntoken\t" + escape(state.syncToken) +
           "\nlast\t" + escape(state.lastTime) + "\t" + escape(state.lastOutcome) + "\nbook\t" +
           escape(bookFingerprint) + "\n";
    for (const Record& r : state.records) {
        const int pos = r.entry >= 0 && r.entry < book.size() ? position[static_cast<std::size_t>(r.entry)] : -1;
        out += "card\t" + std::to_string(pos) + "\t" + hex64(r.fingerprint) + "\t" + (r.inexact ? "1" : "0") + "\t" +
               escape(r.etag) + "\t" + escape(r.uid) + "\t" + escape(r.href) + "\t" + (r.pending ? "1" : "0") + "\n";
    }
    return out;
}

void LinkByContent(SyncState& state, const Book& book) {
    std::unordered_multimap<std::uint64_t, int> byPrint;
    std::vector<bool> taken(static_cast<std::size_t>(book.size()), false);
    for (const Record& r : state.records)
        if (r.entry >= 0 && r.entry < book.size()) taken[static_cast<std::size_t>(r.entry)] = true;
    for (int i = 0; i < book.size(); ++i)
        if (!book.at(i).Deleted && !taken[static_cast<std::size_t>(i)]) byPrint.emplace(Fingerprint(book.at(i)), i);
    for (Record& r : state.records) {
        if (r.entry >= 0) continue;
        auto it = byPrint.find(r.fingerprint);
        if (it == byPrint.end()) continue;
        r.entry = it->second;
        byPrint.erase(it);
    }
}

Status LoadState(const std::string& bookPath, const Book& book, SyncState& state) {
    state = SyncState{};
    std::string text;
    const Status read = readFile(StatePath(bookPath), text);
    if (!read.ok()) {
        if (read.code() == ENOENT) return {};
        state.stale = true;
        return read;
    }
    std::string fingerprint;
    const Status decoded = DecodeState(text, state, fingerprint);
    if (!decoded.ok()) {
        SyncState settingsOnly;
        settingsOnly.settings = state.settings;
        state = std::move(settingsOnly);
        state.stale = true;
        return decoded;
    }
    state.restored = true;
    const std::string identity = BookIdentity(bookPath);
    state.stale = identity.empty() || fingerprint != identity;
    if (!state.stale) {
        // Position k is the k-th entry of the file, which is entry k in
        // memory; a record without a position is a deletion made here.
        for (Record& r : state.records)
            if (r.entry >= book.size()) r.entry = -1;
    } else {
        for (Record& r : state.records) r.entry = -1;
        LinkByContent(state, book);
    }
    return {};
}

Status SaveState(const std::string& bookPath, const Book& book, const SyncState& state) {
    const std::string identity = BookIdentity(bookPath);
    if (identity.empty()) return Status::failure(ENOENT, "the book's file is not there to keep the sync beside");
    return replaceFile(StatePath(bookPath), EncodeState(state, book, identity), std::string(), 0600);
}

}  // namespace carddav
