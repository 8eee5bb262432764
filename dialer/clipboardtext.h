// The texts the clipboard window copies, taken from the entry as shown.
// Lines are joined by CR LF with no line break after the last line.
#pragma once

#include "entry.h"

#include <array>
#include <string>

// Four lines: name, the two address lines, city and state, country and
// postcode.
std::string MailingAddressText(const Entry& shown);

// The mailing address, then e-mail, web, phones, the three custom fields
// under their captions, and the comments.
std::string AllOfEntryText(const Entry& shown, const std::array<std::string, 3>& captions);
