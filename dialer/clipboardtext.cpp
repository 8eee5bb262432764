#include "clipboardtext.h"

#include <initializer_list>
#include <string_view>

namespace {

std::string joinLines(std::initializer_list<std::string> lines) {
    std::string text;
    for (const std::string& line : lines) {
        if (&line != lines.begin()) text += "\r\n";
        text += line;
    }
    return text;
}

std::string pair(const std::string& a, const std::string& b) { return a + " " + b; }

std::string labelled(std::string_view label, const std::string& value) {
    return "(" + std::string(label) + ") " + value;
}

}  // namespace

std::string MailingAddressText(const Entry& e) {
    return joinLines({pair(e.field(Field::FirstName), e.field(Field::LastName)),
                      pair(e.field(Field::Address1), e.field(Field::Address2)),
                      pair(e.field(Field::City), e.field(Field::State)),
                      pair(e.field(Field::Country), e.field(Field::Postcode))});
}

std::string AllOfEntryText(const Entry& e, const std::array<std::string, 3>& captions) {
    return joinLines({
        MailingAddressText(e),
        labelled("Email", e.field(Field::Email)),
        labelled("WWW", e.field(Field::Web)),
        labelled("Home", e.field(Field::HomePhone)) + " " + labelled("Work", e.field(Field::WorkPhone)),
        labelled("Fax", e.field(Field::Pager)) + " " + labelled("Cell", e.field(Field::Cell)),
        labelled(captions[0], e.field(Field::Custom1)) + " " + labelled(captions[1], e.field(Field::Custom2)),
        labelled(captions[2], e.field(Field::Custom3)),
        labelled("Comments", e.field(Field::Comments)),
    });
}
