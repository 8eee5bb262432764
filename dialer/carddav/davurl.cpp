#include "davurl.h"

#include <arpa/inet.h>
#include <cstring>
#include <netinet/in.h>
#include <vector>

namespace carddav {
namespace {

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Characters a path segment may hold as they are (RFC 3986 pchar, less "%").
bool plainInPath(unsigned char c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
    return std::strchr("-._~!$&'()*+,;=:@", c) != nullptr && c != '\0';
}

void escapeByte(std::string& out, unsigned char c) {
    static const char hex[] = "0123456789ABCDEF";
    out += '%';
    out += hex[c >> 4];
    out += hex[c & 15];
}

// One spelling of the percent-encoding; "/" kept as the separator.
std::string canonicalEscapes(std::string_view path) {
    std::string out;
    out.reserve(path.size());
    for (std::size_t i = 0; i < path.size(); ++i) {
        const auto c = static_cast<unsigned char>(path[i]);
        if (c == '%' && i + 2 < path.size() && hexValue(path[i + 1]) >= 0 && hexValue(path[i + 2]) >= 0) {
            const auto v = static_cast<unsigned char>(hexValue(path[i + 1]) * 16 + hexValue(path[i + 2]));
            if (plainInPath(v)) out += static_cast<char>(v);
            else escapeByte(out, v);
            i += 2;
        } else if (c == '/' || plainInPath(c)) {
            out += static_cast<char>(c);
        } else {
            escapeByte(out, c);  // a lone "%", blanks, UTF-8 bytes, ...
        }
    }
    return out;
}

// A query in one form: bytes a query may not hold as they are are escaped,
// escapes are kept (decoding "%26" would change what the query says) in
// upper case.
std::string canonicalQuery(std::string_view query) {
    std::string out;
    static const char hex[] = "0123456789ABCDEF";
    for (std::size_t i = 0; i < query.size(); ++i) {
        const auto c = static_cast<unsigned char>(query[i]);
        if (c == '%' && i + 2 < query.size() && hexValue(query[i + 1]) >= 0 && hexValue(query[i + 2]) >= 0) {
            out += '%';
            out += hex[hexValue(query[i + 1])];
            out += hex[hexValue(query[i + 2])];
            i += 2;
        } else if (c == '/' || c == '?' || plainInPath(c)) {
            out += static_cast<char>(c);
        } else {
            escapeByte(out, c);
        }
    }
    return out;
}

// RFC 3986 §5.2.4, on a path that starts with "/".
std::string removeDotSegments(std::string_view path) {
    std::vector<std::string_view> segments;
    std::size_t at = 1;
    bool endsAsDirectory = false;
    while (at <= path.size()) {
        std::size_t slash = path.find('/', at);
        if (slash == std::string_view::npos) slash = path.size();
        const std::string_view segment = path.substr(at, slash - at);
        const bool last = slash == path.size();
        if (segment == ".") {
            endsAsDirectory = last;
        } else if (segment == "..") {
            if (!segments.empty()) segments.pop_back();
            endsAsDirectory = last;
        } else {
            segments.push_back(segment);
            endsAsDirectory = false;
        }
        at = slash + 1;
    }
    std::string out;
    for (std::string_view s : segments) {
        out += '/';
        out += s;
    }
    if (out.empty() || endsAsDirectory) out += '/';
    return out;
}

bool hostNameChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_';
}

int defaultPort(std::string_view scheme) { return scheme == "https" ? 443 : 80; }

// "scheme://authority" + rest; the rest starts at the path.
std::optional<DavUrl> parseAbsolute(std::string_view url) {
    const std::size_t colon = url.find(':');
    if (colon == std::string_view::npos || url.substr(colon, 3) != "://") return std::nullopt;
    DavUrl u;
    for (char c : url.substr(0, colon)) u.scheme += lower(c);
    if (u.scheme != "http" && u.scheme != "https") return std::nullopt;
    std::string_view rest = url.substr(colon + 3);
    const std::size_t end = rest.find_first_of("/?#");
    std::string_view authority = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end);
    if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
    std::string_view port;
    if (!authority.empty() && authority.front() == '[') {
        const std::size_t close = authority.find(']');
        if (close == std::string_view::npos) return std::nullopt;
        const std::string v6(authority.substr(1, close - 1));
        in6_addr a{};
        if (inet_pton(AF_INET6, v6.c_str(), &a) != 1) return std::nullopt;
        for (char c : v6) u.host += lower(c);
        const std::string_view after = authority.substr(close + 1);
        if (!after.empty()) {
            if (after.front() != ':') return std::nullopt;
            port = after.substr(1);
        }
    } else {
        const std::size_t c = authority.find(':');
        std::string_view host = authority.substr(0, c);
        if (c != std::string_view::npos) port = authority.substr(c + 1);
        if (!host.empty() && host.back() == '.') host.remove_suffix(1);
        // Labels are never empty ("a..b", ".a"): a name has one spelling.
        if (!host.empty() && (host.front() == '.' || host.back() == '.')) return std::nullopt;
        for (char ch : host) {
            const char l = lower(ch);
            if (!hostNameChar(l) || (l == '.' && !u.host.empty() && u.host.back() == '.')) return std::nullopt;
            u.host += l;
        }
    }
    if (u.host.empty()) return std::nullopt;
    if (port.empty()) {
        u.port = defaultPort(u.scheme);
    } else {
        if (port.size() > 5) return std::nullopt;
        int p = 0;
        for (char c : port) {
            if (c < '0' || c > '9') return std::nullopt;
            p = p * 10 + (c - '0');
        }
        if (p < 1 || p > 65535) return std::nullopt;
        u.port = p;
    }
    if (const std::size_t hash = rest.find('#'); hash != std::string_view::npos) rest = rest.substr(0, hash);
    std::string_view path = rest;
    if (const std::size_t q = rest.find('?'); q != std::string_view::npos) {
        path = rest.substr(0, q);
        u.query = canonicalQuery(rest.substr(q + 1));
    }
    u.path = NormalPath(path);
    return u;
}

}  // namespace

std::string NormalPath(std::string_view path) {
    std::string p = canonicalEscapes(path);
    if (p.empty() || p.front() != '/') p.insert(p.begin(), '/');
    return removeDotSegments(p);
}

bool IsLoopbackHost(std::string_view written) {
    std::string host;
    for (char c : written) host += lower(c);
    if (host.size() > 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
    if (!host.empty() && host.back() == '.') host.pop_back();
    if (host == "localhost") return true;
    in_addr v4{};
    if (inet_pton(AF_INET, host.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
    in6_addr v6{};
    if (inet_pton(AF_INET6, host.c_str(), &v6) == 1) {
        if (IN6_IS_ADDR_LOOPBACK(&v6)) return true;
        if (IN6_IS_ADDR_V4MAPPED(&v6)) return v6.s6_addr[12] == 127;
    }
    return false;
}

std::string DavUrl::origin() const {
    std::string out = scheme + "://";
    if (host.find(':') != std::string::npos) out += "[" + host + "]";
    else out += host;
    if (port != defaultPort(scheme)) out += ":" + std::to_string(port);
    return out;
}

std::string DavUrl::str() const { return origin() + path + (query.empty() ? std::string() : "?" + query); }

DavUrl DavUrl::withSlash() const {
    DavUrl u = *this;
    if (u.path.empty() || u.path.back() != '/') u.path += '/';
    return u;
}

bool DavUrl::isLoopback() const { return IsLoopbackHost(host); }

std::optional<DavUrl> DavUrl::parse(std::string_view url) { return parseAbsolute(url); }

std::optional<DavUrl> DavUrl::resolve(std::string_view href) const {
    while (!href.empty() && (href.front() == ' ' || href.front() == '\t' || href.front() == '\r' || href.front() == '\n'))
        href.remove_prefix(1);
    while (!href.empty() && (href.back() == ' ' || href.back() == '\t' || href.back() == '\r' || href.back() == '\n'))
        href.remove_suffix(1);
    if (const std::size_t colon = href.find(':');
        colon != std::string_view::npos && href.find_first_of("/?#") > colon) {
        return parseAbsolute(href);  // has a scheme of its own
    }
    if (href.substr(0, 2) == "//") return parseAbsolute(scheme + ":" + std::string(href));
    DavUrl u = *this;
    u.query.clear();
    if (const std::size_t hash = href.find('#'); hash != std::string_view::npos) href = href.substr(0, hash);
    std::string_view path = href;
    if (const std::size_t q = href.find('?'); q != std::string_view::npos) {
        path = href.substr(0, q);
        u.query = canonicalQuery(href.substr(q + 1));
    } else if (href.empty()) {
        u.query = query;
    }
    if (path.empty()) return u;
    if (path.front() == '/') {
        u.path = NormalPath(path);
    } else {
        const std::size_t slash = this->path.rfind('/');
        u.path = NormalPath(this->path.substr(0, slash + 1) + std::string(path));
    }
    return u;
}

std::string HrefKey(const DavUrl& collection, std::string_view href) {
    const std::optional<DavUrl> u = collection.resolve(href);
    if (!u) return {};
    // A path that starts with "//" would read back as another host: such a
    // key keeps its origin.
    const bool pathOnly = u->sameOrigin(collection) && u->path.rfind("//", 0) != 0;
    std::string key = pathOnly ? u->path : u->origin() + u->path;
    // One slash at the end makes no other resource; two would (and the
    // key must stay its own key).
    if (key.size() > 1 && key.back() == '/' && key[key.size() - 2] != '/') key.pop_back();
    if (!u->query.empty()) key += "?" + u->query;
    return key;
}

bool SameCollection(std::string_view a, std::string_view b) {
    const std::optional<DavUrl> x = DavUrl::parse(a), y = DavUrl::parse(b);
    if (!x || !y) return a == b;
    return x->withSlash().str() == y->withSlash().str();
}

}  // namespace carddav
