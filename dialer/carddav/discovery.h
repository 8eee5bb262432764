// Finding a user's address books on a CardDAV server: /.well-known/carddav
// (RFC 6764), current-user-principal, addressbook-home-set, then the
// address books in the home (RFC 6352).
#pragma once

#include "davhttp.h"
#include "serveraccess.h"

#include <string>
#include <vector>

namespace carddav {

struct AddressBook {
    std::string url, name;
};

struct DiscoveryResult {
    Status status;
    std::vector<AddressBook> books;
    bool untrustedCertificate = false;
    std::string certificateFingerprint, certificateProblem, certificateHost;
    // An https origin discovery was led to that is not among those accepted:
    // the status asks whether the password may go there too.
    std::string leadsTo;
    bool refusedPassword = false;   // the server answered 401
};

// The address books of the user at `server` (an https address, or http to
// this machine). Discovery goes only to the server's origin and the
// `accepted` ones (ExactOrigin forms): a redirect or href to another https
// origin stops it with `leadsTo` set, and one to plain http elsewhere (or
// from https to http) stops it with the reason.
DiscoveryResult Discover(HttpClient& client, const std::string& server,
                         const std::vector<std::string>& accepted = {});

}  // namespace carddav
