// The dialer's vCard files against a reader and writer nobody here wrote:
// Debian's python3-vobject reads every exported file back to the same
// names, numbers and addresses, and the cards it writes import correctly.
#include "../unit/people.h"
#include "../unit/testdir.h"
#include "vcardbook.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>
#include <vector>

namespace {

const CustomCaptions kCaptions = {"Birthday", "Spouse; partner", "Größe"};

std::string json(std::string_view text) {
    std::string out = "\"";
    for (char c : text) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (static_cast<unsigned char>(c) < 0x20) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", c);
                out += buf;
            } else {
                out += c;
            }
        }
    }
    return out + "\"";
}

std::string lf(std::string text) {
    for (std::size_t at; (at = text.find("\r\n")) != std::string::npos;) text.erase(at, 1);
    return text;
}

// The contact as the peer script describes it (see vobject_peer.py).
std::string contactJson(const Entry& e) {
    const std::string& a2 = e.field(Field::Address2);
    const std::pair<const char*, std::string> keys[] = {
        {"family", e.field(Field::LastName)},
        {"given", e.field(Field::FirstName)},
        {"street", e.field(Field::Address1) + (a2.empty() ? "" : "\n" + a2)},
        {"city", e.field(Field::City)},
        {"region", e.field(Field::State)},
        {"code", e.field(Field::Postcode)},
        {"country", e.field(Field::Country)},
        {"home", e.field(Field::HomePhone)},
        {"work", e.field(Field::WorkPhone)},
        {"cell", e.field(Field::Cell)},
        {"fax", e.field(Field::Pager)},
        {"email", e.field(Field::Email)},
        {"url", e.field(Field::Web)},
        {"note", lf(e.field(Field::Comments))},
    };
    std::string out = "{";
    for (const auto& [key, value] : keys)
        if (!value.empty()) out += json(key) + ": " + json(value) + ", ";
    out += "\"custom\": [";
    bool first = true;
    const Field custom[] = {Field::Custom1, Field::Custom2, Field::Custom3};
    for (int i = 0; i < 3; ++i) {
        if (e.field(custom[i]).empty()) continue;
        out += std::string(first ? "" : ", ") + "[" + json(kCaptions[i]) + ", " + json(e.field(custom[i])) + "]";
        first = false;
    }
    return out + "]}";
}

std::string contactsJson(const std::vector<Entry>& entries) {
    std::string out = "[\n";
    for (std::size_t i = 0; i < entries.size(); ++i) out += (i ? ",\n" : "") + contactJson(entries[i]);
    return out + "\n]\n";
}

std::vector<Entry> contacts() {
    std::vector<Entry> list;
    // No second custom field, and other escapes in the web address and the comments.
    Entry e = everyField();
    e.field(Field::Web) = "https://example.org/a,b;c";
    e.field(Field::Custom2).clear();
    e.field(Field::Custom3) = "1,80 m";
    e.field(Field::Comments) = "Met at the fair\r\nC:\\notes; \"quoted\", café " + std::string(200, 'x') + " €€€";
    list.push_back(e);

    Entry plain;
    plain.field(Field::LastName) = "Lee";
    plain.field(Field::FirstName) = "Ann";
    plain.field(Field::HomePhone) = "555 0100";
    list.push_back(plain);

    Entry long_;
    long_.field(Field::LastName) = std::string(90, 'L');
    long_.field(Field::FirstName) = "Zoë";
    long_.field(Field::City) = "Ærøskøbing";
    long_.field(Field::Custom2) = "Ævar Þór";
    long_.field(Field::Comments) = "ÿ" + std::string(500, 'n') + "\r\n\r\nend";
    list.push_back(long_);
    return list;
}

class VobjectPeer : public TestDir {
protected:
    // Runs the peer script; its output, and whether it succeeded.
    bool peer(const std::string& args, std::string* output) {
        const std::string command = std::string(PEER_PYTHON) + " " + PEER_SCRIPT + " " + args + " 2>&1";
        FILE* pipe = ::popen(command.c_str(), "r");
        if (!pipe) return false;
        char buffer[4096];
        output->clear();
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) output->append(buffer, n);
        return ::pclose(pipe) == 0;
    }
};

TEST_F(VobjectPeer, ReadsEveryExportedCardBackToTheSameContacts) {
    const std::vector<Entry> entries = contacts();
    std::vector<const Entry*> pointers;
    for (const Entry& e : entries) pointers.push_back(&e);
    spit(path("book.vcf"), ExportContacts(pointers, kCaptions));
    spit(path("expected.json"), contactsJson(entries));
    std::string output;
    EXPECT_TRUE(peer("read " + path("book.vcf") + " " + path("expected.json"), &output)) << output;
}

TEST_F(VobjectPeer, CardsItWritesImportAsTheContactsTheyHold) {
    const std::vector<Entry> entries = contacts();
    spit(path("contacts.json"), contactsJson(entries));
    std::string output;
    ASSERT_TRUE(peer("write " + path("contacts.json") + " " + path("peer.vcf"), &output)) << output;
    const ImportResult r = ImportContacts(slurp(path("peer.vcf")), kCaptions);
    EXPECT_TRUE(r.refused.empty());
    EXPECT_FALSE(r.damaged) << r.damage << " at line " << r.damageLine;
    ASSERT_EQ(r.entries.size(), entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i)
        for (int f = 0; f < kFieldCount; ++f)
            EXPECT_EQ(r.entries[i].field(static_cast<Field>(f)), entries[i].field(static_cast<Field>(f)))
                << "contact " << i << ", " << FieldLabel(static_cast<Field>(f));
}

}  // namespace
