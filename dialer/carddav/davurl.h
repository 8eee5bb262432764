// The URLs the sync speaks to: parsed once, at the boundary, into scheme,
// host, port and path, so that every later comparison of two hrefs, two
// origins or an address with this machine is made on parsed parts and
// never on how a server happened to spell them.
//
// Normal form (what `parse` and `resolve` give):
//   - scheme and host in lower case; an IPv6 host without its brackets; a
//     trailing dot of a host name dropped;
//   - the port always set: 80 for http, 443 for https when none is written;
//   - user information ("user:pw@") dropped: the host is what follows the
//     last "@" of the authority;
//   - the path with its dot segments removed and its percent-encoding in
//     one form: an escape that stands for a character allowed as it is in
//     a path (letters, digits, "-._~!$&'()*+,;=:@") is decoded, every other
//     byte outside that set is escaped, with upper-case hex. So
//     "/c/ann%40x.vcf", "/c/ann@x.vcf" and "/c/ann%40x%2Evcf" are one path;
//     "%2F" stays escaped, since decoding it would change the segments;
//   - an empty path is "/"; the fragment is dropped; the query is kept, its
//     escapes in upper case and what a query may not hold as it is escaped
//     (a query's "%26" is not decoded: it would change what it says).
//
// Only http and https are accepted, and a host of letters, digits, "-",
// "." and "_" without empty labels (or an IPv6 address in brackets).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace carddav {

struct DavUrl {
    std::string scheme;   // "http" or "https"
    std::string host;     // lower case; IPv6 without brackets
    int port = 0;
    std::string path;     // normal form, starts with "/"
    std::string query;    // without its "?"; "" when none

    // scheme://host[:port], the port only when it is not the scheme's own.
    std::string origin() const;
    // The whole URL in normal form.
    std::string str() const;
    // The same URL with a "/" at the end of its path (a collection).
    DavUrl withSlash() const;
    // Whether requests to this URL stay on this machine: the host is an
    // address in 127.0.0.0/8, ::1 or ::ffff:127.x.y.z, or the name
    // "localhost".
    bool isLoopback() const;
    bool sameOrigin(const DavUrl& other) const {
        return scheme == other.scheme && host == other.host && port == other.port;
    }

    // An absolute http or https URL; nothing when it is not one.
    static std::optional<DavUrl> parse(std::string_view url);
    // `href` as a server writes it (absolute URL, "//host/path", absolute
    // path or relative path) against this URL; nothing when it is no URL.
    std::optional<DavUrl> resolve(std::string_view href) const;
};

// Whether a host, as written in a URL, is this machine (see isLoopback).
bool IsLoopbackHost(std::string_view host);

// A path in normal form (see above).
std::string NormalPath(std::string_view path);

// The key every href comparison of the sync uses: `href` resolved against
// the collection, as its normal path when it is on the collection's
// origin (else its whole normal URL), without a trailing "/". Two
// spellings of one resource give one key; "" when `href` is no URL.
std::string HrefKey(const DavUrl& collection, std::string_view href);

// Whether two addresses, as typed or as a state file keeps them, name one
// collection (its trailing "/" or not); as written when either is no URL.
bool SameCollection(std::string_view a, std::string_view b);

}  // namespace carddav
