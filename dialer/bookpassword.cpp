#include "bookpassword.h"

#include "settings.h"

#include <sodium.h>

namespace password {

namespace {

constexpr std::string_view kPrefix = "$argon2id$";

bool ready() {
    static const bool ok = sodium_init() >= 0;
    return ok;
}

}  // namespace

bool IsHash(std::string_view stored) { return stored.starts_with(kPrefix); }

std::optional<std::string> Hash(std::string_view typed) {
    if (!ready()) return std::nullopt;
    const std::string four = BookPassword(typed);
    char out[crypto_pwhash_STRBYTES];
    // The interactive limits: a login waits a fraction of a second.
    if (crypto_pwhash_str_alg(out, four.data(), four.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                              crypto_pwhash_MEMLIMIT_INTERACTIVE, crypto_pwhash_ALG_ARGON2ID13) != 0)
        return std::nullopt;
    return std::string(out);
}

Login CheckLogin(std::string_view stored, std::string_view typed) {
    if (!IsHash(stored)) return typed == BookPassword(stored) ? Login::RightButClear : Login::Wrong;
    if (!ready()) return Login::Wrong;
    const std::string hash(stored);
    return crypto_pwhash_str_verify(hash.c_str(), typed.data(), typed.size()) == 0 ? Login::Right : Login::Wrong;
}

}  // namespace password
