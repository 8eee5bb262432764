// The book password: four characters (a shorter text padded with blanks, a
// longer one cut), compared case-sensitively, and never stored in the clear.
//
// "password info" "Message2" holds a salted Argon2id hash of the four
// characters in libsodium's string form ("$argon2id$v=19$m=...,t=...,p=...$
// salt$hash"). A value of any other form is a clear password left by the
// Windows program: it still opens the book once, and the caller then stores
// its hash instead (CheckLogin says so).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace password {

// Whether the stored value is a hash (else it is a clear legacy password).
bool IsHash(std::string_view stored);

// The hash to store for `typed` (cut or padded to four characters first);
// nullopt only when the machine cannot spare the memory the hash needs.
std::optional<std::string> Hash(std::string_view typed);

enum class Login { Wrong, Right, RightButClear };

// Whether `typed`, exactly as typed, opens a book whose stored password is
// `stored`. RightButClear: right, and `stored` is a clear value that the
// caller should replace by Hash(typed).
Login CheckLogin(std::string_view stored, std::string_view typed);

}  // namespace password
