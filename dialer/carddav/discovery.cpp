#include "discovery.h"

#include "davurl.h"
#include "davxml.h"

#include <algorithm>
#include <cerrno>

namespace carddav {
namespace {

// Redirects followed in one step of discovery (RFC 6764 has one; a few
// hosting set-ups add one or two).
constexpr int kMaxRedirects = 5;

// The origins the password may go to while discovering, and the decision
// for each URL discovery is led to.
class Route {
public:
    Route(const std::string& server, const std::vector<std::string>& accepted) : accepted_(accepted) {
        if (const std::optional<DavUrl> u = DavUrl::parse(server)) accepted_.push_back(u->origin());
    }

    // Ok when a request may go to `url` (reached from `from`); else the
    // reason, with `leadsTo` set when the user may accept the origin.
    Status next(const std::string& from, const std::string& url, std::string& leadsTo) const {
        const std::optional<DavUrl> to = DavUrl::parse(url);
        if (!to) return Status::failure(EPROTO, "The address books could not be listed: the server sent us on to "
                                                    "something that is no web address.");
        if (std::find(accepted_.begin(), accepted_.end(), to->origin()) != accepted_.end()) return {};
        const std::optional<DavUrl> was = DavUrl::parse(from);
        if (to->scheme != "https") {
            const bool downgrade = was && was->scheme == "https";
            return Status::failure(EACCES, "The address books could not be listed: the server sent us on to " +
                                               to->origin() +
                                               (downgrade ? ", from https to plain http" : ", another server on plain http") +
                                               "; the password does not go there.");
        }
        leadsTo = to->origin();
        return Status::failure(EAGAIN, "The server sends the search on to " + leadsTo +
                                           ", another server. Send the password there?");
    }

private:
    std::vector<std::string> accepted_;
};

struct Step {
    HttpResponse response;
    std::string at;       // where the answer came from
    Status refused;       // not sent: why
};

// One request, following redirects to where the route allows.
Step sendFollowing(HttpClient& client, const Route& route, HttpRequest request, std::string& leadsTo) {
    Step step;
    std::string from = request.url;
    for (int hops = 0;; ++hops) {
        step.refused = route.next(from, request.url, leadsTo);
        if (!step.refused.ok()) return step;
        step.response = std::move(client.send({request}).front());
        const int status = step.response.status;
        if (status >= 300 && status < 400 && !step.response.location.empty() && hops < kMaxRedirects) {
            from = request.url;
            request.url = ResolveUrl(request.url, step.response.location);
            continue;
        }
        step.at = request.url;
        return step;
    }
}

}  // namespace

DiscoveryResult Discover(HttpClient& client, const std::string& server, const std::vector<std::string>& accepted) {
    DiscoveryResult result;
    result.status = CheckServerAddress(server);
    if (!result.status.ok()) return result;
    const Route route(server, accepted);
    auto fail = [&](const Step& step, std::string_view doing) {
        if (!step.refused.ok()) {
            result.status = step.refused;
            return result;
        }
        const HttpResponse& r = step.response;
        result.status = FailureOf(r, doing, /*discovering=*/true);
        result.refusedPassword = r.status == 401;
        result.untrustedCertificate = r.untrustedCertificate;
        result.certificateFingerprint = r.certificateFingerprint;
        result.certificateProblem = r.certificateProblem;
        result.certificateHost = r.certificateHost;
        return result;
    };
    auto parse = [&](const Step& step, dav::MultiStatus& ms) {
        return step.refused.ok() && step.response.status == 207 && dav::ParseMultiStatus(step.response.body, ms).ok();
    };
    // The principal: through the well-known address, else at the address given.
    dav::MultiStatus ms;
    Step step = sendFollowing(client, route, Propfind(OriginOf(server) + "/.well-known/carddav", dav::PropfindPrincipal(), 0),
                              result.leadsTo);
    if (!step.refused.ok() || step.response.status == 0) return fail(step, "looking for the address books");
    std::string principal;
    if (parse(step, ms))
        for (const dav::Response& x : ms.responses)
            if (!x.principal.empty()) principal = ResolveUrl(step.at, x.principal);
    if (principal.empty()) {
        step = sendFollowing(client, route, Propfind(server, dav::PropfindPrincipal(), 0), result.leadsTo);
        if (!step.refused.ok() || step.response.status != 207) return fail(step, "looking for the address books");
        if (const Status s = dav::ParseMultiStatus(step.response.body, ms); !s.ok()) {
            result.status = s;
            return result;
        }
        for (const dav::Response& x : ms.responses)
            if (!x.principal.empty()) principal = ResolveUrl(step.at, x.principal);
    }
    std::string home;
    if (!principal.empty()) {
        step = sendFollowing(client, route, Propfind(principal, dav::PropfindHomeSet(), 0), result.leadsTo);
        if (!step.refused.ok()) return fail(step, "looking for the address books");
        if (parse(step, ms))
            for (const dav::Response& x : ms.responses)
                if (!x.homeSet.empty()) home = ResolveUrl(step.at, x.homeSet);
    }
    if (home.empty()) home = principal.empty() ? server : principal;
    step = sendFollowing(client, route, Propfind(home, dav::PropfindBooks(), 1), result.leadsTo);
    if (!step.refused.ok() || step.response.status != 207) return fail(step, "listing the address books");
    if (const Status s = dav::ParseMultiStatus(step.response.body, ms); !s.ok()) {
        result.status = s;
        return result;
    }
    for (const dav::Response& x : ms.responses) {
        if (!x.addressBook) continue;
        const std::string url = WithSlash(ResolveUrl(step.at, x.href));
        // A book elsewhere is one the password would follow there.
        if (const Status s = route.next(step.at, url, result.leadsTo); !s.ok()) {
            result.status = s;
            result.books.clear();
            return result;
        }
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
