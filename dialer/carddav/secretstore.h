// The sync's password in the desktop's Secret Service (GNOME Keyring,
// KWallet's service, KeePassXC), through libsecret: stored under the
// server's address and the user name, never in a file of ours.
#pragma once

#include "status.h"

#include <optional>
#include <string>

namespace carddav {

class SecretStore {
public:
    virtual ~SecretStore() = default;
    virtual Status store(const std::string& server, const std::string& user, const std::string& password) = 0;
    // nullopt when none is stored (or the service cannot be reached: see `status`).
    virtual std::optional<std::string> lookup(const std::string& server, const std::string& user,
                                              Status* status = nullptr) = 0;
};

class SecretServiceStore : public SecretStore {
public:
    Status store(const std::string& server, const std::string& user, const std::string& password) override;
    std::optional<std::string> lookup(const std::string& server, const std::string& user,
                                      Status* status = nullptr) override;
};

}  // namespace carddav
