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
    return joinLines({pair(e.FirstName, e.LastName), pair(e.Address1, e.Address2),
                      pair(e.City, e.State), pair(e.Country, e.Postcode)});
}

std::string AllOfEntryText(const Entry& e, const std::array<std::string, 3>& captions) {
    return joinLines({
        MailingAddressText(e),
        labelled("Email", e.Email),
        labelled("WWW", e.Web),
        labelled("Home", e.HomePhone) + " " + labelled("Work", e.WorkPhone),
        labelled("Fax", e.Pager) + " " + labelled("Cell", e.Cell),
        labelled(captions[0], e.Custom1) + " " + labelled(captions[1], e.Custom2),
        labelled(captions[2], e.Custom3),
        labelled("Comments", e.Comments),
    });
}
