#include "serveraccess.h"

#include "davurl.h"
#include "profile.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <filesystem>

namespace carddav {
namespace {

std::string hex(unsigned char c, bool upper) {
    const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    return {digits[c >> 4], digits[c & 15]};
}

// The hex digits of a fingerprint in lower case; anything but hex and ':' spoils it.
std::string plainHex(std::string_view print) {
    std::string out;
    for (char c : print) {
        if (c == ':') continue;
        if (!std::isxdigit(static_cast<unsigned char>(c))) return {};
        out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return out;
}

// The record's section: its path's hash (a path may hold what a section
// name cannot), the path itself kept in the record and compared on read.
std::string sectionOf(const std::string& bookPath) {
    std::uint64_t h = 1469598103934665603ULL;
    for (char c : bookPath) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ULL;
    std::string out = "Book ";
    for (int shift = 56; shift >= 0; shift -= 8) out += hex(static_cast<unsigned char>(h >> shift), false);
    return out;
}

// Values hold Windows-1252 only: bytes past ASCII, '%' and controls are escaped.
std::string escape(std::string_view s) {
    std::string out;
    for (char c : s) {
        const auto u = static_cast<unsigned char>(c);
        if (u >= 0x80 || u < 0x20 || c == '%') out += "%" + hex(u, true);
        else out += c;
    }
    return out;
}

std::string unescape(std::string_view s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '%' && i + 2 < s.size() && std::isxdigit(static_cast<unsigned char>(s[i + 1])) && std::isxdigit(static_cast<unsigned char>(s[i + 2]))) {
            out += static_cast<char>(std::stoi(std::string(s.substr(i + 1, 2)), nullptr, 16));
            i += 2;
        } else {
            out += s[i];
        }
    }
    return out;
}

// The book's full path, so that one book has one record however it was named.
std::string fullPath(const std::string& bookPath) {
    std::error_code ec;
    const std::filesystem::path p = std::filesystem::weakly_canonical(std::filesystem::absolute(bookPath, ec), ec);
    return ec ? bookPath : p.string();
}

// Readable values are cut at this length; an origin list longer than this is no list a user built.
constexpr std::size_t kValueCapacity = 8192;

}  // namespace

Status CheckServerAddress(const std::string& server) {
    const std::optional<DavUrl> url = DavUrl::parse(server);
    if (!url) return Status::failure(EINVAL, "The server's address must begin with https://.");
    if (url->scheme == "https") return {};
    if (url->isLoopback()) return {};
    return Status::failure(EACCES, "Plain http is only for a server on this machine; use an https address.");
}

std::string ExactOrigin(const std::string& url) {
    const std::optional<DavUrl> u = DavUrl::parse(url);
    return u ? u->origin() : std::string();
}

ServerAccess AccessTo(const std::string& server, const std::string& user, const std::string& password,
                      const std::string& pin) {
    ServerAccess a;
    a.user = user;
    a.password = password;
    if (const std::optional<DavUrl> u = DavUrl::parse(server)) {
        a.origins.push_back(u->origin());
        if (!pin.empty()) {
            a.pinHost = u->host;
            a.pin = pin;
        }
    }
    return a;
}

bool PasswordMayGoTo(const ServerAccess& access, const std::string& url) {
    const std::optional<DavUrl> u = DavUrl::parse(url);
    if (!u || (u->scheme != "https" && !u->isLoopback())) return false;
    const std::string origin = u->origin();
    return std::find(access.origins.begin(), access.origins.end(), origin) != access.origins.end();
}

std::string GroupedFingerprint(std::string_view digest) {
    std::string out;
    for (char c : digest) {
        if (!out.empty()) out += ':';
        out += hex(static_cast<unsigned char>(c), true);
    }
    return out;
}

bool SameFingerprint(std::string_view a, std::string_view b) {
    const std::string x = plainHex(a);
    return !x.empty() && x == plainHex(b);
}

std::string CertificateQuestion(const std::string& host, const std::string& problem, const std::string& fingerprint,
                                bool anotherThanTrusted) {
    return "The certificate of " + host + " is not trusted: " + problem +
           (anotherThanTrusted ? ", and it is not the one you trusted before" : "") +
           ".\n\nSHA-256 fingerprint:\n" + fingerprint + "\n\nTrust this certificate for " + host +
           " in this book's sync?";
}

std::optional<BookServer> LoadBookServer(const std::string& file, const std::string& bookPath) {
    const ProfileFile f(file);
    const std::string path = fullPath(bookPath);
    const std::string section = sectionOf(path);
    if (unescape(f.read(section, "Path", "", kValueCapacity)) != path) return std::nullopt;
    BookServer s;
    s.server = f.read(section, "Server", "", kValueCapacity);
    s.user = unescape(f.read(section, "User", "", kValueCapacity));
    s.collection = unescape(f.read(section, "Collection", "", kValueCapacity));
    const std::string origins = f.read(section, "Origins", "", kValueCapacity);
    for (std::size_t at = 0; at < origins.size();) {
        const std::size_t space = std::min(origins.find(' ', at), origins.size());
        if (space > at) s.origins.push_back(origins.substr(at, space - at));
        at = space + 1;
    }
    s.pinHost = f.read(section, "PinHost", "", kValueCapacity);
    s.pin = f.read(section, "Pin", "", kValueCapacity);
    if (s.server.empty()) return std::nullopt;
    return s;
}

Status SaveBookServer(const std::string& file, const std::string& bookPath, const BookServer& server) {
    const ProfileFile f(file);
    const std::string path = fullPath(bookPath);
    const std::string section = sectionOf(path);
    std::string origins;
    for (const std::string& o : server.origins) origins += (origins.empty() ? "" : " ") + o;
    const bool ok = f.write(section, "Path", escape(path)) && f.write(section, "Server", server.server) &&
                    f.write(section, "User", escape(server.user)) &&
                    f.write(section, "Collection", escape(server.collection)) && f.write(section, "Origins", origins) &&
                    f.write(section, "PinHost", server.pinHost) && f.write(section, "Pin", server.pin);
    if (!ok) return Status::failure(EIO, "the server's settings could not be written to " + file);
    return {};
}

Status CheckSetUp(const SyncSettings& settings, const std::optional<BookServer>& setUp) {
    const std::string collection = ExactOrigin(settings.collection);
    const bool same = setUp && ExactOrigin(settings.server) == setUp->server && settings.user == setUp->user &&
                      !collection.empty() &&
                      std::find(setUp->origins.begin(), setUp->origins.end(), collection) != setUp->origins.end();
    if (same) return {};
    const std::string where = collection.empty() ? settings.collection : collection;
    return Status::failure(EACCES, "This book's sync file names the server " + where + " (user \"" + settings.user +
                                       "\"), which has not been set up for this book here. Sync with it and send "
                                       "the password there?");
}

ServerAccess AccessOf(const BookServer& server) {
    ServerAccess a;
    a.user = server.user;
    a.origins = server.origins;
    a.pinHost = server.pinHost;
    a.pin = server.pin;
    return a;
}

}  // namespace carddav
