#include "davhttp.h"

#include "davurl.h"

#include <cerrno>

namespace carddav {

std::string OriginOf(const std::string& url) {
    const std::optional<DavUrl> u = DavUrl::parse(url);
    return u ? u->origin() : std::string();
}

std::string ResolveUrl(const std::string& base, const std::string& href) {
    const std::optional<DavUrl> b = DavUrl::parse(base);
    const std::optional<DavUrl> u = b ? b->resolve(href) : DavUrl::parse(href);
    return u ? u->str() : std::string();
}

std::string WithSlash(std::string url) {
    if (url.empty() || url.back() != '/') url += '/';
    return url;
}

Status FailureOf(const HttpResponse& r, std::string_view doing, bool discovering) {
    std::string why;
    switch (r.status) {
    case 0: why = r.untrustedCertificate ? "the server's certificate is not trusted" : r.error; break;
    case 401: why = "the server refused the user name or password (401)"; break;
    case 403: why = "the server does not allow it (403)"; break;
    case 404: why = "the address book is not there (404)"; break;
    case 507: why = "the server has no room left (507)"; break;
    default: why = "the server answered " + std::to_string(r.status);
    }
    const int code = r.status == 0 ? EIO : r.status == 401 || r.status == 403 ? EACCES : r.status == 507 ? ENOSPC : EPROTO;
    if (discovering) return Status::failure(code, "The address books could not be listed: " + why + ".");
    return Status::failure(code, "Sync stopped while " + std::string(doing) + ": " + why + ".");
}

HttpRequest Propfind(const std::string& url, std::string body, int depth) {
    return {"PROPFIND", url,
            {{"Depth", std::to_string(depth)}, {"Content-Type", "application/xml; charset=utf-8"}},
            std::move(body)};
}

HttpRequest Report(const std::string& url, std::string body, int depth) {
    return {"REPORT", url,
            {{"Depth", std::to_string(depth)}, {"Content-Type", "application/xml; charset=utf-8"}},
            std::move(body)};
}

}  // namespace carddav
