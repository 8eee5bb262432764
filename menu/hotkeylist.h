// The printed hotkey list and the order it puts the catalogue in.
//
// The list: an empty line, "DESCRIPTION" and "HOTKEY" at column 60, a rule
// of 170 dashes, then one line per entry: its description as stored (40
// characters, padded), a tab to column 60 and its hotkeyDisplay as stored
// (25, padded). Entries deleted since the last load are not printed (they
// are gone from the file and the list already).
//
// The order: by description as stored (padded to 40), ascending, character
// code by character code as the file holds them (Windows-1252, so capitals
// come before small letters), with the exchange loop of exchangeorder.h.
#pragma once

#include "catalogue.h"
#include "lineprinter.h"

#include <optional>
#include <string_view>
#include <vector>

inline constexpr const char* kFontSizeMessage = "Please Set The FontSize to a number between 8 and 14";
inline constexpr int kHotkeyColumn = 60;
inline constexpr int kRuleWidth = 170;

// The size box's text as a size from 8 to 14 points (a fraction allowed,
// blanks around it ignored); nullopt for anything else.
std::optional<double> listFontSize(std::string_view text);

std::vector<CatalogueEntry> sortedByDescription(const std::vector<CatalogueEntry>& entries);

// Prints the list of `entries` in their order (font already set).
void printHotkeyList(LinePrinter& printer, const std::vector<CatalogueEntry>& entries);
