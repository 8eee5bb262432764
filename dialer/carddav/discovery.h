// Finding a user's address books on a CardDAV server: /.well-known/carddav
// (RFC 6764), current-user-principal, addressbook-home-set, then the
// address books in the home (RFC 6352).
#pragma once

#include "davhttp.h"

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
    std::string certificateFingerprint;
};

// The address books of the user at `server` (an https address, or http to
// this machine).
DiscoveryResult Discover(HttpClient& client, const std::string& server);

// Whether an address may be used: https anywhere, http only to localhost.
Status CheckServerAddress(const std::string& server);

}  // namespace carddav
