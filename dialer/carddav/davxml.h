// The WebDAV and CardDAV bodies the sync sends (RFC 4918, 6352, 6578, 5397)
// and the reader of the servers' 207 Multi-Status replies.
//
// The reader takes what the sync needs from each <response>: its href, its
// status (a removed member of a sync-collection report is a 404 response),
// and the properties of its 200 propstat: getetag, address-data,
// displayname, whether it is an address book, current-user-principal and
// addressbook-home-set. Elements are matched by namespace and name, so any
// prefix a server chooses reads the same. A body that is not well-formed XML
// or has no multistatus is refused with the reason.
#pragma once

#include "status.h"

#include <string>
#include <string_view>
#include <vector>

namespace dav {

struct Response {
    std::string href;
    int status = 0;                       // the response's own status, 0 when it has propstats
    bool found = false;                   // a propstat said 200
    std::string etag;
    std::string addressData;
    std::string displayName;
    bool addressBook = false;             // resourcetype holds CARDDAV:addressbook
    bool collection = false;              // resourcetype holds DAV:collection
    std::string principal;                // current-user-principal's href
    std::string homeSet;                  // addressbook-home-set's first href
};

struct MultiStatus {
    std::vector<Response> responses;
    std::string syncToken;
};

Status ParseMultiStatus(std::string_view body, MultiStatus& out);

// The digits of an HTTP status line ("HTTP/1.1 404 Not Found" -> 404), 0 when none.
int StatusCode(std::string_view line);

std::string EscapeText(std::string_view text);

std::string PropfindPrincipal();        // current-user-principal
std::string PropfindHomeSet();          // addressbook-home-set
std::string PropfindBooks();            // resourcetype, displayname
std::string PropfindEtags();            // resourcetype, getetag
std::string SyncCollection(std::string_view token);
std::string Multiget(const std::vector<std::string>& hrefs);

// The path of an href, whichever form the server wrote ("https://h/a/b" or "/a/b").
std::string HrefPath(std::string_view href);

}  // namespace dav
