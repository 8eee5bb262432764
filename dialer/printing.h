// What the dialer prints: the envelope and the one-entry sheet of the entry
// shown, and the list of all entries. Every line is built here; the
// printing window only chooses, asks and ends the job.
//
// Fields print as they are, empty ones included, so a missing item still
// leaves its separating blank. Font "arial", 12 points (the envelope's
// addressee 14).
#pragma once

#include "book.h"
#include "entry.h"
#include "lineprinter.h"

#include <array>
#include <string>
#include <vector>

inline constexpr const char* kNothingToPrint = "Nothing to Print,Please select a name";
inline constexpr const char* kPrintFontName = "arial";
inline constexpr double kBodyPoints = 12;
inline constexpr double kAddresseePoints = 14;
inline constexpr int kAddresseeIndent = 67;

using ReturnAddress = std::array<std::string, 4>;

// The four return address lines, five lines of one blank, then the
// addressee's four lines, each after 67 blanks, in 14 points.
void PrintEnvelope(LinePrinter& printer, const ReturnAddress& from, const Entry& to);

// Eleven lines: name, address, place, country, mail, web, phones, fax and
// cell, the three custom fields under their captions, the comments.
void PrintSheet(LinePrinter& printer, const Entry& entry, const CustomCaptions& captions);

// Sorts the book by last name (Book::SortByLastName) and prints every entry
// not marked deleted in that order, numbered " 1 ", " 2 ", ... without gaps,
// five lines each; comments are not printed. Returns each old index's new
// index, for whoever keeps an entry's index.
std::vector<int> PrintAllEntries(LinePrinter& printer, Book& book, const CustomCaptions& captions);

// The five lines of one entry of the list (the number line first).
std::array<std::string, 5> ListLines(int number, const Entry& entry, const CustomCaptions& captions);
