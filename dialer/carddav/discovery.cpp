#include "discovery.h"

#include "davxml.h"

#include <cctype>
#include <cerrno>

namespace carddav {
namespace {

Status CheckServerAddressOf(const std::string& url);

// One request, following redirects (a server's well-known address is one).
// The credentials go along, so a redirect to plain http elsewhere is not followed.
HttpResponse sendFollowing(HttpClient& client, HttpRequest request, std::string* finalUrl = nullptr) {
    for (int hops = 0;; ++hops) {
        if (!CheckServerAddressOf(request.url).ok()) {
            HttpResponse refused;
            refused.error = "the server sent us on to " + request.url + ", which is not safe for the password";
            return refused;
        }
        HttpResponse r = std::move(client.send({request}).front());
        if (r.status >= 300 && r.status < 400 && !r.location.empty() && hops < 5) {
            request.url = ResolveUrl(request.url, r.location);
            continue;
        }
        if (finalUrl) *finalUrl = request.url;
        return r;
    }
}

Status CheckServerAddressOf(const std::string& url) { return CheckServerAddress(url); }

}  // namespace


Status CheckServerAddress(const std::string& server) {
    auto lowerPrefix = [&](std::string_view p) {
        if (server.size() < p.size()) return false;
        for (std::size_t i = 0; i < p.size(); ++i)
            if (std::tolower(static_cast<unsigned char>(server[i])) != p[i]) return false;
        return true;
    };
    if (lowerPrefix("https://") && server.size() > 8) return {};
    if (lowerPrefix("http://")) {
        std::string host = server.substr(7);
        host = host.substr(0, host.find_first_of("/?#"));
        const std::size_t at = host.rfind('@');
        if (at != std::string::npos) host = host.substr(at + 1);
        if (!host.empty() && host.front() == '[') host = host.substr(1, host.find(']') - 1);
        else host = host.substr(0, host.rfind(':') == std::string::npos ? host.size() : host.rfind(':'));
        if (host == "localhost" || host == "::1" || host.rfind("127.", 0) == 0) return {};
        return Status::failure(EACCES, "Plain http is only for a server on this machine; use an https address.");
    }
    return Status::failure(EINVAL, "The server's address must begin with https://.");
}

DiscoveryResult Discover(HttpClient& client, const std::string& server) {
    DiscoveryResult result;
    result.status = CheckServerAddress(server);
    if (!result.status.ok()) return result;
    auto fail = [&](const HttpResponse& r, std::string_view doing) {
        result.status = FailureOf(r, doing, /*discovering=*/true);
        result.untrustedCertificate = r.untrustedCertificate;
        result.certificateFingerprint = r.certificateFingerprint;
        return result;
    };
    // The principal: through the well-known address, else at the address given.
    std::string at;
    dav::MultiStatus ms;
    HttpResponse r = sendFollowing(client, Propfind(OriginOf(server) + "/.well-known/carddav", dav::PropfindPrincipal(), 0), &at);
    if (r.status == 0) return fail(r, "looking for the address books");
    std::string principal;
    if (r.status == 207 && dav::ParseMultiStatus(r.body, ms).ok())
        for (const dav::Response& x : ms.responses)
            if (!x.principal.empty()) principal = ResolveUrl(at, x.principal);
    if (principal.empty()) {
        r = sendFollowing(client, Propfind(server, dav::PropfindPrincipal(), 0), &at);
        if (r.status != 207) return fail(r, "looking for the address books");
        if (const Status s = dav::ParseMultiStatus(r.body, ms); !s.ok()) {
            result.status = s;
            return result;
        }
        for (const dav::Response& x : ms.responses)
            if (!x.principal.empty()) principal = ResolveUrl(at, x.principal);
    }
    std::string home;
    if (!principal.empty()) {
        r = sendFollowing(client, Propfind(principal, dav::PropfindHomeSet(), 0), &at);
        if (r.status == 207 && dav::ParseMultiStatus(r.body, ms).ok())
            for (const dav::Response& x : ms.responses)
                if (!x.homeSet.empty()) home = ResolveUrl(at, x.homeSet);
    }
    if (home.empty()) home = principal.empty() ? server : principal;
    r = sendFollowing(client, Propfind(home, dav::PropfindBooks(), 1), &at);
    if (r.status != 207) return fail(r, "listing the address books");
    if (const Status s = dav::ParseMultiStatus(r.body, ms); !s.ok()) {
        result.status = s;
        return result;
    }
    for (const dav::Response& x : ms.responses) {
        if (!x.addressBook) continue;
        const std::string url = WithSlash(ResolveUrl(at, x.href));
        std::string name = x.displayName;
        if (name.empty()) {
            std::string path = dav::HrefPath(x.href);
            while (!path.empty() && path.back() == '/') path.pop_back();
            name = path.substr(path.rfind('/') + 1);
        }
        result.books.push_back({url, name});
    }
    if (result.books.empty())
        result.status = Status::failure(ENOENT, "The server has no address book for this user.");
    return result;
}

}  // namespace carddav
