// The add dialog's text routines, on UTF-8 text.
//
// ProperString / ProperString2 (the same operation): blanks trimmed from
// both ends, the first character upper case and the rest lower case; a text
// of blanks only (or empty) comes back unchanged.
// ProperString3 (names the user types): blanks trimmed and the first
// character upper case; the rest is kept as typed, so "my PDF reader"
// becomes "My PDF reader". A text of blanks only comes back unchanged.
//
// Case follows the characters a catalogue file can hold (Windows-1252):
// ASCII, the Latin-1 letters and Š Œ Ž Ÿ; other characters keep their case.
#pragma once

#include <string>
#include <string_view>

std::string ProperString(std::string_view text);
std::string ProperString2(std::string_view text);
std::string ProperString3(std::string_view text);

// Blanks (only blanks, as the dialog's trim does) removed from both ends.
std::string trimBlanks(std::string_view text);
