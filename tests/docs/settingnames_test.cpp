// Every setting a program reads is named by its help page and its manual
// page: the settings file, the section and the key. A key that several
// sections of one file hold (the dialer's "Message1") must be named near
// its section, so each of them is told apart.
#include "addressnames.h"
#include "hotkeynames.h"
#include "registrynames.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <set>
#include <span>
#include <sstream>
#include <string>
#include <vector>

namespace {

// How far after a mention of its section a shared key must be named.
constexpr std::size_t kNearSection = 600;

std::string source(const std::string& relative) {
    const char* src = std::getenv("SRC");
    return std::string(src ? src : ".") + "/" + relative;
}

// The words of a manual page as a reader sees them: font and character
// escapes and the macro names at the start of lines are gone.
std::string manText(std::string text) {
    text = std::regex_replace(text, std::regex(R"(\\f(\[[A-Z]*\]|\(..|.))"), "");
    text = std::regex_replace(text, std::regex(R"(\\&|\\:)"), "");
    text = std::regex_replace(text, std::regex(R"(\\e|\\\\)"), "\\");
    text = std::regex_replace(text, std::regex(R"(\\-)"), "-");
    text = std::regex_replace(text, std::regex(R"(\\\(..)"), " ");
    text = std::regex_replace(text, std::regex(R"((^|\n)\.[A-Za-z]+ ?)"), "$1");
    return text;
}

// The text of a help page: no tags, the few entities the pages use decoded.
std::string htmlText(std::string text) {
    text = std::regex_replace(text, std::regex("<[^>]*>"), " ");
    const std::pair<const char*, const char*> entities[] = {
        {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&#39;", "'"}, {"&nbsp;", " "}, {"&amp;", "&"}};
    for (const auto& [entity, character] : entities)
        text = std::regex_replace(text, std::regex(entity), character);
    return text;
}

std::string lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

bool wordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// Where `word` stands as a whole word in `text`, from `from` on.
std::vector<std::size_t> wordsAt(const std::string& text, std::string_view word, std::size_t from = 0) {
    std::vector<std::size_t> found;
    for (std::size_t at = text.find(word, from); at != std::string::npos; at = text.find(word, at + 1)) {
        const bool starts = at == 0 || !wordChar(text[at - 1]);
        const bool ends = at + word.size() >= text.size() || !wordChar(text[at + word.size()]);
        if (starts && ends) found.push_back(at);
    }
    return found;
}

struct Document {
    std::string name;   // as the failure names it
    std::string text;   // as a reader sees it
    std::string folded; // the same in lower case, for file and section names
};

Document readDocument(const std::string& relative) {
    std::ifstream in(source(relative), std::ios::binary);
    Document doc{relative, {}, {}};
    if (!in) return doc;
    std::stringstream raw;
    raw << in.rdbuf();
    doc.text = relative.ends_with(".html") ? htmlText(raw.str()) : manText(raw.str());
    doc.folded = lower(doc.text);
    return doc;
}

// What `doc` fails to name of `settings`, one line each.
std::vector<std::string> unnamed(const Document& doc, std::span<const DocumentedSetting> settings) {
    std::vector<std::string> missing;
    std::multiset<std::string> keys;
    for (const DocumentedSetting& s : settings) keys.insert(std::string(s.file) + '\n' + std::string(s.key));
    for (const DocumentedSetting& s : settings) {
        const std::string what = std::string(s.file) + " [" + std::string(s.section) + "] " + std::string(s.key);
        if (doc.folded.find(lower(std::string(s.file))) == std::string::npos) {
            missing.push_back(doc.name + " does not name the file of " + what);
            continue;
        }
        // Files match sections without regard to case; keys are named as the program writes them.
        const std::vector<std::size_t> sections = wordsAt(doc.folded, lower(std::string(s.section)));
        if (sections.empty()) {
            missing.push_back(doc.name + " does not name the section of " + what);
            continue;
        }
        const bool shared = keys.count(std::string(s.file) + '\n' + std::string(s.key)) > 1;
        bool named = false;
        for (std::size_t section : sections) {
            for (std::size_t at : wordsAt(doc.text, s.key, section)) {
                named = !shared || at - section <= kNearSection;
                break;
            }
            if (named) break;
        }
        if (!named)
            missing.push_back(doc.name + " does not name " + what + (shared ? " near its section" : " after its section"));
    }
    return missing;
}

void expectNamed(std::span<const DocumentedSetting> settings, std::initializer_list<const char*> documents) {
    for (const char* relative : documents) {
        SCOPED_TRACE(relative);
        const Document doc = readDocument(relative);
        ASSERT_FALSE(doc.text.empty()) << relative << " is missing";
        std::string report;
        for (const std::string& line : unnamed(doc, settings)) report += line + "\n";
        EXPECT_TRUE(report.empty()) << report;
    }
}

TEST(SettingNames, menu) {
    expectNamed(kHotkeySettingNames, {"packaging/menu/vantrel.1", "help/menu/index.html"});
}

TEST(SettingNames, dialer) {
    expectNamed(kAddressSettingNames, {"packaging/dialer/ombrel.1", "help/dialer/index.html"});
}

TEST(SettingNames, time) {
    expectNamed(kRegistrySettingNames, {"packaging/time/orvane.1", "help/time/index.html"});
}

// The check itself: a page that names a key only under another section, or
// not at all, is caught; one that names each near its section passes.
TEST(SettingNames, theCheckFindsWhatAPageLeavesOut) {
    const DocumentedSetting settings[] = {
        {"ADDRESS.INI", "commport info", "Message1"},
        {"ADDRESS.INI", "color info", "Message1"},
        {"ADDRESS.INI", "commport info", "Route"},
    };
    const auto check = [&](const char* name, const std::string& page) {
        Document doc{name, htmlText(page), {}};
        doc.folded = lower(doc.text);
        return unnamed(doc, settings);
    };
    EXPECT_TRUE(check("good.html", "<p>ADDRESS.INI: <code>[commport info]</code> <code>Message1</code> the port, "
                                   "<code>Route</code>; <code>[color info]</code> <code>Message1</code></p>")
                    .empty());
    const std::vector<std::string> far =
        check("far.html", "<p>ADDRESS.INI [commport info] Message1, Route." + std::string(700, ' ') +
                              " [Color Info] and more " + std::string(700, ' ') + "Message1</p>");
    ASSERT_EQ(far.size(), 1u);
    EXPECT_EQ(far[0], "far.html does not name ADDRESS.INI [color info] Message1 near its section");
    const std::vector<std::string> none = check("none.html", "<p>ADDRESS.INI [commport info] Message1 Routes</p>");
    ASSERT_EQ(none.size(), 2u);
    EXPECT_EQ(none[0], "none.html does not name the section of ADDRESS.INI [color info] Message1");
    EXPECT_EQ(none[1], "none.html does not name ADDRESS.INI [commport info] Route after its section");
    EXPECT_EQ(manText(".B [Software\\eKelmar\\eOrvane]\n.BR Host \" and \" \\fBPort\\fP\n"),
              "[Software\\Kelmar\\Orvane]\nHost \" and \" Port\n");
}

}  // namespace
