// Where the sync's password may go, and which server the user set up for a
// book.
//
// The password goes only to the exact origins (scheme, host, port) in a
// ServerAccess: the one the user typed, and any other https origin that
// discovery led to and the user accepted. It never goes over plain http
// except to this machine. The transport applies this to every request, so
// a redirect, an href or a state file naming another origin gets no
// credentials.
//
// The state file beside a book (home.bok.sync) travels with the book and
// may come from anyone, so it decides nothing about the password: what the
// user confirmed in the Contacts Server window is kept in the user's own
// configuration ($XDG_CONFIG_HOME/Kelmar/Contacts.ini), keyed by the
// book's full path, and a state that names anything else stops the sync
// until the user says yes.
#pragma once

#include "status.h"
#include "syncstate.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace carddav {

// Whether an address may be used: https anywhere, http only to this
// machine (a loopback address or "localhost").
Status CheckServerAddress(const std::string& server);

// The exact origin of an address ("" when it is no http(s) URL): what the
// keyring item and every permission are keyed by.
std::string ExactOrigin(const std::string& url);

struct ServerAccess {
    std::string user, password;
    std::vector<std::string> origins;   // ExactOrigin forms the password may go to
    std::string pinHost;                // the host whose certificate is pinned
    std::string pin;                    // its SHA-256 fingerprint (any of the forms below)
};

// The access for a server the user typed (and a pin for its host).
ServerAccess AccessTo(const std::string& server, const std::string& user, const std::string& password,
                      const std::string& pin = {});

// Whether a request to `url` may carry the password of `access`.
bool PasswordMayGoTo(const ServerAccess& access, const std::string& url);

// "96:8C:AA:..." (as openssl prints it) from the digest's bytes.
std::string GroupedFingerprint(std::string_view digest);
// Whether two fingerprints are the same, in grouped or plain hex form, of any case.
bool SameFingerprint(std::string_view a, std::string_view b);

// The question about a certificate the system does not trust: what is wrong
// with it, its fingerprint, and whether to trust it for `host`.
std::string CertificateQuestion(const std::string& host, const std::string& problem, const std::string& fingerprint,
                                bool anotherThanTrusted);

// What the user set up for one book on this machine.
struct BookServer {
    std::string server;                 // ExactOrigin of the address typed
    std::string user;
    std::string collection;             // the address book chosen
    std::vector<std::string> origins;   // where the password may go
    std::string pinHost, pin;           // a certificate the user trusts, and its host
};

// The record of `bookPath` in `file` (kelmarConfigPath("Contacts.ini")); nothing when none.
std::optional<BookServer> LoadBookServer(const std::string& file, const std::string& bookPath);
Status SaveBookServer(const std::string& file, const std::string& bookPath, const BookServer& server);

// Whether a state's settings name what the user set up for the book: ok,
// or the question to ask ("This book's sync file names ...").
Status CheckSetUp(const SyncSettings& settings, const std::optional<BookServer>& setUp);

// The access a sync of the set-up book uses (password filled in later).
ServerAccess AccessOf(const BookServer& server);

}  // namespace carddav
