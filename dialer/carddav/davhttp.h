// The sync's view of HTTP: requests and responses as plain values, and the
// transport that carries them (qthttp.h is the real one).
#pragma once

#include "status.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace carddav {

struct HttpRequest {
    std::string method, url;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
};

struct HttpResponse {
    int status = 0;                 // 0: no answer (see error)
    std::string body;
    std::string etag, location;     // the ETag and Location headers
    std::string error;              // why there was no answer
    bool untrustedCertificate = false;
    std::string certificateFingerprint;   // SHA-256, grouped ("96:8C:..."), with untrustedCertificate
    std::string certificateProblem;       // what is wrong with it: "it is self-signed", ...
    std::string certificateHost;          // the host that showed it
};

// The transport: sends the requests (at once where it can) and returns one
// response each, in order. The user's credentials go only where
// PasswordMayGoTo allows (serveraccess.h). Redirects are not followed; the
// caller decides whether to follow them.
class HttpClient {
public:
    virtual ~HttpClient() = default;
    virtual std::vector<HttpResponse> send(const std::vector<HttpRequest>& requests) = 0;
};

// What went wrong, in one line: "Sync stopped while <doing>: <why>." (or,
// discovering, "The address books could not be listed: <why>.").
Status FailureOf(const HttpResponse& r, std::string_view doing, bool discovering = false);

// `href` (absolute, absolute path or relative) against the URL it came
// from, in normal form (davurl.h); "" when it is no URL.
std::string ResolveUrl(const std::string& base, const std::string& href);
// scheme://host[:port] of a URL, in normal form (davurl.h).
std::string OriginOf(const std::string& url);
std::string WithSlash(std::string url);

// WebDAV requests with their Depth and an XML body.
HttpRequest Propfind(const std::string& url, std::string body, int depth);
HttpRequest Report(const std::string& url, std::string body, int depth);

}  // namespace carddav
