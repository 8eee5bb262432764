// The sync's password in the desktop's Secret Service (GNOME Keyring,
// KWallet's service, KeePassXC), through libsecret: stored under the
// server's address and the user name, never in a file of ours.
#pragma once

#include "status.h"

#include <optional>
#include <string>

struct _GCancellable;

namespace carddav {

// Gives up a call that waits on the Secret Service (a keyring behind its
// unlock prompt waits for the user), from any thread.
class SecretCancel {
public:
    SecretCancel();
    ~SecretCancel();
    SecretCancel(const SecretCancel&) = delete;
    SecretCancel& operator=(const SecretCancel&) = delete;
    void cancel();
    bool cancelled() const;
    _GCancellable* handle() const { return cancellable_; }

private:
    _GCancellable* cancellable_;
};

class SecretStore {
public:
    virtual ~SecretStore() = default;
    virtual Status store(const std::string& server, const std::string& user, const std::string& password,
                         SecretCancel* cancel = nullptr) = 0;
    // nullopt when none is stored (or the service cannot be reached, or
    // `cancel` gave up: see `status`).
    virtual std::optional<std::string> lookup(const std::string& server, const std::string& user,
                                              Status* status = nullptr, SecretCancel* cancel = nullptr) = 0;
};

class SecretServiceStore : public SecretStore {
public:
    Status store(const std::string& server, const std::string& user, const std::string& password,
                 SecretCancel* cancel = nullptr) override;
    std::optional<std::string> lookup(const std::string& server, const std::string& user,
                                      Status* status = nullptr, SecretCancel* cancel = nullptr) override;
};

}  // namespace carddav
