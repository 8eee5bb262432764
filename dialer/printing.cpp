#include "printing.h"

namespace {

std::string pair(const Entry& e, Field a, Field b) { return e.field(a) + " " + e.field(b); }

}  // namespace

void PrintEnvelope(LinePrinter& printer, const ReturnAddress& from, const Entry& to) {
    printer.setFont(kPrintFontName, kBodyPoints);
    for (const std::string& line : from) printer.line(line);
    for (int i = 0; i < 5; ++i) printer.line(" ");
    printer.setFont(kPrintFontName, kAddresseePoints);
    const std::string indent(kAddresseeIndent, ' ');
    printer.line(indent + pair(to, Field::FirstName, Field::LastName));
    printer.line(indent + pair(to, Field::Address1, Field::Address2));
    printer.line(indent + pair(to, Field::City, Field::State));
    printer.line(indent + pair(to, Field::Country, Field::Postcode));
}

void PrintSheet(LinePrinter& printer, const Entry& e, const CustomCaptions& captions) {
    printer.setFont(kPrintFontName, kBodyPoints);
    printer.line(pair(e, Field::FirstName, Field::LastName));
    printer.line(pair(e, Field::Address1, Field::Address2));
    printer.line(pair(e, Field::City, Field::State));
    printer.line(pair(e, Field::Country, Field::Postcode));
    printer.line(e.field(Field::Email));
    printer.line(e.field(Field::Web));
    printer.line("(Home) " + e.field(Field::HomePhone) + " (Work) " + e.field(Field::WorkPhone));
    printer.line("(Fax) " + e.field(Field::Pager) + " (Cell) " + e.field(Field::Cell));
    printer.line("(" + captions[0] + ") " + e.field(Field::Custom1) + " (" + captions[1] + ") " +
                 e.field(Field::Custom2));
    printer.line("(" + captions[2] + ") " + e.field(Field::Custom3));
    printer.line("(Comments) " + e.field(Field::Comments));
}

std::array<std::string, 5> ListLines(int number, const Entry& e, const CustomCaptions& captions) {
    return {
        " " + std::to_string(number) + " ",
        pair(e, Field::FirstName, Field::LastName) + " (WH) " + e.field(Field::WorkPhone) + " (HM) " +
            e.field(Field::HomePhone) + " (Cell) " + e.field(Field::Cell) + " (Fax) " + e.field(Field::Pager),
        pair(e, Field::Address1, Field::Address2) + " " + pair(e, Field::City, Field::State) + " " +
            pair(e, Field::Postcode, Field::Country),
        "(Email) " + e.field(Field::Email) + " (WWW) " + e.field(Field::Web),
        "(" + captions[0] + ") " + e.field(Field::Custom1) + " (" + captions[1] + ") " + e.field(Field::Custom2) +
            " (" + captions[2] + ") " + e.field(Field::Custom3),
    };
}

std::vector<int> PrintAllEntries(LinePrinter& printer, Book& book, const CustomCaptions& captions) {
    printer.setFont(kPrintFontName, kBodyPoints);
    std::vector<int> newIndexOf = book.SortByLastName();
    int number = 0;
    for (const Entry& e : book.entries()) {
        if (e.Deleted != 0) continue;
        for (const std::string& line : ListLines(++number, e, captions)) printer.line(line);
    }
    return newIndexOf;
}
