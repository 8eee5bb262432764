#include "shortcutmod.h"

#include "autostart.h"
#include "properstring.h"
#include "safefile.h"
#include "xdg.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <vector>

namespace fs = std::filesystem;

namespace shortcutmod {
namespace {

constexpr std::string_view kDesktopGroup = "..\\..\\DESKTOP";
constexpr std::string_view kMenuTopGroup = "..";

std::string upper(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

std::string oneLine(std::string text) {
    std::replace_if(text.begin(), text.end(), [](char c) { return c == '\n' || c == '\r'; }, ' ');
    return text;
}

bool isStartup(const std::string& group) { return upper(group) == "STARTUP"; }

// Characters, not bytes: the text is UTF-8.
std::size_t characters(std::string_view text) {
    return static_cast<std::size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

std::string xmlText(std::string_view text) {
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        default: out += c;
        }
    }
    return out;
}

bool makeFolder(const std::string& folder) {
    std::error_code error;
    fs::create_directories(folder, error);
    return fs::is_directory(folder, error);
}

// The menu and directory files of a group are named by a hash of its name:
// the name itself may already fill a file name.
std::string groupKey(const std::string& group) {
    std::uint64_t hash = 14695981039346656037ull;  // FNV-1a
    for (unsigned char c : group) hash = (hash ^ c) * 1099511628211ull;
    static const char digits[] = "0123456789abcdef";
    std::string key = "vantrel-";
    for (int shift = 60; shift >= 0; shift -= 4) key += digits[(hash >> shift) & 0xF];
    return key;
}

std::string directoryFile(const std::string& group) { return groupKey(group) + ".directory"; }

}  // namespace

Places Places::standard(std::string desktop) {
    const std::string config = xdg::configHome();
    const std::string data = xdg::dataHome();
    return {config + "/autostart", data + "/applications", data + "/desktop-directories",
            config + "/menus/applications-merged", std::move(desktop)};
}

std::string removeQuotes(std::string_view text) {
    std::string trimmed = trimBlanks(text);
    if (trimmed.size() >= 2 && trimmed.front() == '"' && trimmed.back() == '"')
        return trimmed.substr(1, trimmed.size() - 2);
    return trimmed;
}

bool validGroupName(std::string_view group) {
    if (characters(group) >= 260) return false;
    for (char c : std::string_view("\\/:*?\"<>|"))
        if (group.find(c) != std::string_view::npos) return false;
    return true;
}

bool isDesktopName(std::string_view group) {
    return upper(trimBlanks(group)) == kDesktopGroup || group == kMenuTopGroup;
}

std::string Shortcuts::groupFolder(const std::string& group) const {
    if (group == kMenuTopGroup) return places_.applications;
    if (isDesktopName(group)) return places_.desktop;
    if (isStartup(group)) return places_.autostart;
    return places_.applications + "/" + group;
}

std::string Shortcuts::linkPath(const std::string& group, const std::string& title) const {
    // The autostart entry goes by the program's desktop id.
    if (isStartup(group)) return groupFolder(group) + "/" + autostart::entryFileName(title);
    return groupFolder(group) + "/" + title + ".desktop";
}

bool Shortcuts::MakeShortcut(const std::string& group, const std::string& title, const std::string& path,
                             const std::string& arguments) {
    if (!CheckGroupName(group)) return false;
    // Shortcuts are always files here (UsesShellLinks() holds).
    return MakeShellLink(path, group, arguments, title);
}

bool Shortcuts::CheckGroupName(const std::string& group) {
    if (isDesktopName(group)) return true;
    if (!validGroupName(group)) {
        show_("Error", kInvalidGroupText, Icon::Question);
        return false;
    }
    return MakeGroup(group);
}

bool Shortcuts::MakeGroup(const std::string& group) { return MakeShellFolder(group); }

bool Shortcuts::MakeShellFolder(std::string group) {
    std::replace(group.begin(), group.end(), '"', '\'');
    if (group.empty()) return false;
    bool made = makeFolder(groupFolder(group));
    if (made && !isStartup(group)) {
        // The desktop shows a folder of the menu as a submenu only when a
        // menu file names it; its caption comes from a directory entry.
        made = makeFolder(places_.directories) &&
               replaceFile(places_.directories + "/" + directoryFile(group),
                           "[Desktop Entry]\nType=Directory\nName=" + oneLine(group) + "\n", {})
                   .ok() &&
               writeMenuFile(group);
    }
    if (!made) show_("Ouch!", kGroupFailedText, Icon::Exclamation);
    return made;
}

bool Shortcuts::MakeShellLink(const std::string& path, const std::string& group, const std::string& arguments,
                              const std::string& title) {
    const std::string name = removeQuotes(title);
    const std::string program = removeQuotes(path);
    // The title names the file: it can hold no folder separator.
    bool made = !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
    if (made) {
        const bool onDesktop = isDesktopName(group) && group != kMenuTopGroup;
        made = (!onDesktop || makeFolder(places_.desktop)) &&
               replaceFile(linkPath(group, name), autostart::desktopEntry(name, program, arguments, {}), {},
                           onDesktop ? 0755 : 0644)
                   .ok();
        if (made && !isDesktopName(group) && !isStartup(group)) made = writeMenuFile(group);
    }
    if (!made) show_("Ouch!", kShortcutFailedText, Icon::Exclamation);
    return made;
}

bool Shortcuts::writeMenuFile(const std::string& group) const {
    // The entries of applications/<group>/ have the desktop file ids
    // "<group>-<file name>"; the submenu includes exactly those.
    std::vector<std::string> ids;
    std::error_code error;
    for (const auto& file : fs::directory_iterator(groupFolder(group), error))
        if (file.path().extension() == ".desktop") ids.push_back(group + "-" + file.path().filename().string());
    std::sort(ids.begin(), ids.end());
    std::string menu =
        "<!DOCTYPE Menu PUBLIC \"-//freedesktop//DTD Menu 1.0//EN\"\n"
        " \"http://www.freedesktop.org/standards/menu-spec/1.0/menu.dtd\">\n"
        "<Menu>\n  <Name>Applications</Name>\n  <Menu>\n    <Name>" + xmlText(group) + "</Name>\n"
        "    <Directory>" + xmlText(directoryFile(group)) + "</Directory>\n    <Include>\n";
    for (const std::string& id : ids) menu += "      <Filename>" + xmlText(id) + "</Filename>\n";
    menu += "    </Include>\n  </Menu>\n</Menu>\n";
    return makeFolder(places_.menus) &&
           replaceFile(places_.menus + "/" + groupKey(group) + ".menu", menu, {}).ok();
}

}  // namespace shortcutmod
