#include "secretstore.h"

#include <cerrno>
#include <libsecret/secret.h>

namespace carddav {
namespace {

const SecretSchema* schema() {
    static const SecretSchema s = {
        "org.kelmar.Ombrel.Contacts",
        SECRET_SCHEMA_NONE,
        {
            {"server", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {"user", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
        },
        0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    };
    return &s;
}

Status failure(GError* error, std::string_view doing) {
    std::string why = error ? error->message : "the Secret Service did not answer";
    if (error) g_error_free(error);
    return Status::failure(EIO, std::string(doing) + ": " + why);
}

}  // namespace

SecretCancel::SecretCancel() : cancellable_(g_cancellable_new()) {}
SecretCancel::~SecretCancel() { g_object_unref(cancellable_); }
void SecretCancel::cancel() { g_cancellable_cancel(cancellable_); }
bool SecretCancel::cancelled() const { return g_cancellable_is_cancelled(cancellable_); }

Status SecretServiceStore::store(const std::string& server, const std::string& user, const std::string& password,
                                 SecretCancel* cancel) {
    GError* error = nullptr;
    const std::string label = "Ombrel contacts: " + user + " at " + server;
    const gboolean ok = secret_password_store_sync(schema(), SECRET_COLLECTION_DEFAULT, label.c_str(), password.c_str(),
                                                   cancel ? cancel->handle() : nullptr, &error, "server", server.c_str(), "user", user.c_str(),
                                                   nullptr);
    if (!ok || error) return failure(error, "The password could not be stored in the Secret Service");
    return {};
}

std::optional<std::string> SecretServiceStore::lookup(const std::string& server, const std::string& user,
                                                      Status* status, SecretCancel* cancel) {
    GError* error = nullptr;
    gchar* found = secret_password_lookup_sync(schema(), cancel ? cancel->handle() : nullptr, &error, "server", server.c_str(), "user",
                                               user.c_str(), nullptr);
    if (error) {
        const Status s = failure(error, "The Secret Service could not be asked for the password");
        if (status) *status = s;
        return std::nullopt;
    }
    if (status) *status = {};
    if (!found) return std::nullopt;
    std::string password(found);
    secret_password_free(found);
    return password;
}

}  // namespace carddav
