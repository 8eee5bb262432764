#include "autostart.h"

#include "safefile.h"
#include "xdg.h"

#include <cstdio>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace autostart {
namespace {

std::string folder() { return xdg::configHome() + "/autostart"; }

// Exec= quoting of the desktop-entry format: the path as one argument.
std::string quoteExec(const std::string& path) {
    std::string out = "\"";
    for (char c : path) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') out += '\\';
        out += c;
    }
    out += '"';
    // A literal % must be doubled in Exec.
    std::string doubled;
    for (char c : out) {
        doubled += c;
        if (c == '%') doubled += '%';
    }
    return doubled;
}

std::string oneLine(std::string s) {
    for (char& c : s)
        if (c == '\n' || c == '\r') c = ' ';
    return s;
}

std::string oldEntryPath(const std::string& name) { return folder() + "/" + name + ".desktop"; }

bool exists(const std::string& path) { return ::access(path.c_str(), F_OK) == 0; }

}  // namespace

std::string entryFileName(const std::string& name) {
    // The desktop ids of the suite's programs, as their installed desktop
    // files are named.
    for (const char* program : {"Vantrel", "Ombrel", "Orvane"})
        if (name == program) return "org.kelmar." + name + ".desktop";
    return name + ".desktop";
}

std::string entryPath(const std::string& name) { return folder() + "/" + entryFileName(name); }

bool adoptOldEntry(const std::string& name) {
    const std::string now = entryPath(name), old = oldEntryPath(name);
    if (now != old && !exists(now) && exists(old)) ::rename(old.c_str(), now.c_str());
    return exists(now);
}

bool isEnabled(const std::string& name) { return adoptOldEntry(name); }

std::string desktopEntry(const std::string& name, const std::string& programPath,
                         const std::string& arguments, const std::string& comment) {
    std::string exec = quoteExec(oneLine(programPath));
    std::string word;
    for (char c : oneLine(arguments) + " ") {
        if (c != ' ') {
            word += c;
        } else if (!word.empty()) {
            exec += " " + quoteExec(word);
            word.clear();
        }
    }
    return "[Desktop Entry]\nType=Application\nName=" + oneLine(name) +
           (comment.empty() ? std::string() : "\nComment=" + oneLine(comment)) + "\nExec=" + exec +
           "\nTerminal=false\nX-GNOME-Autostart-enabled=true\n";
}

bool enable(const std::string& name, const std::string& programPath, const std::string& comment) {
    ::mkdir(xdg::configHome().c_str(), 0700);
    ::mkdir(folder().c_str(), 0700);
    const bool made = replaceFile(entryPath(name), desktopEntry(name, programPath, {}, comment), {}, 0644).ok();
    if (made && entryPath(name) != oldEntryPath(name)) ::unlink(oldEntryPath(name).c_str());   // one entry, not two
    return made;
}

std::optional<std::string> programPath(const std::string& name) {
    adoptOldEntry(name);
    std::ifstream in(entryPath(name));
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("Exec=", 0) != 0) continue;
        std::string exec = line.substr(5);
        // Undo the doubling of % first, then the quoting, as quoteExec did them
        // in the opposite order.
        std::string undoubled;
        for (std::size_t i = 0; i < exec.size(); ++i) {
            undoubled += exec[i];
            if (exec[i] == '%' && i + 1 < exec.size() && exec[i + 1] == '%') ++i;
        }
        if (undoubled.empty() || undoubled.front() != '"') return undoubled.substr(0, undoubled.find(' '));
        std::string path;
        for (std::size_t i = 1; i < undoubled.size() && undoubled[i] != '"'; ++i) {
            if (undoubled[i] == '\\' && i + 1 < undoubled.size()) ++i;
            path += undoubled[i];
        }
        return path;
    }
    return std::nullopt;
}

bool disable(const std::string& name) {
    ::unlink(oldEntryPath(name).c_str());
    ::unlink(entryPath(name).c_str());
    return !exists(entryPath(name)) && !exists(oldEntryPath(name));
}

}  // namespace autostart
