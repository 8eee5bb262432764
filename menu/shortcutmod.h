// shortcutmod: a program shortcut in a named group of the desktop's
// application menu, the group made first when needed.
//
// A shortcut is a desktop entry "<title>.desktop" whose Exec= starts the
// path with its arguments. A group is a folder:
//   "startup" (any case)        the session's autostart folder, so the
//                               program starts with the desktop session;
//   "..\..\DESKTOP", ".."       the desktop folder and the top of the
//                               application menu (no check, nothing made);
//   any other name              applications/<group>/, shown as a submenu
//                               through a menu file in applications-merged.
// Group names follow the shell's rule: shorter than 260 characters, none of
// \ / : * ? " < > |. Refusals and failures are shown through `show` with the
// launcher's texts, and the routine stops.
//
// There is a single route here: shortcuts are always files, so
// UsesShellLinks() is true and no Program Manager conversation exists.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace shortcutmod {

enum class Icon { Question, Exclamation };
using ShowMessage = std::function<void(const std::string& title, const std::string& text, Icon icon)>;

inline constexpr const char* kInvalidGroupText = "Error: Could not validate the Program Group name!";
inline constexpr const char* kGroupFailedText = "Create Start Menu Group Failed!";
inline constexpr const char* kShortcutFailedText = "Create Shortcut Failed!";

// The folders shortcuts go to.
struct Places {
    std::string autostart;     // $XDG_CONFIG_HOME/autostart
    std::string applications;  // $XDG_DATA_HOME/applications
    std::string directories;   // $XDG_DATA_HOME/desktop-directories
    std::string menus;         // $XDG_CONFIG_HOME/menus/applications-merged
    std::string desktop;       // the user's desktop folder

    // From the XDG variables; `desktop` as the desktop reports it.
    static Places standard(std::string desktop);
};

// Surrounding blanks trimmed; then a double quote at both ends is dropped.
std::string removeQuotes(std::string_view text);
// The shell's rule for a group name (length in characters).
bool validGroupName(std::string_view group);
// "..\..\DESKTOP" (trimmed, any case) or exactly "..".
bool isDesktopName(std::string_view group);

class Shortcuts {
public:
    Shortcuts(Places places, ShowMessage show) : places_(std::move(places)), show_(std::move(show)) {}

    // True when the shortcut was made; a failure has been shown.
    bool MakeShortcut(const std::string& group, const std::string& title, const std::string& path,
                      const std::string& arguments);
    bool CheckGroupName(const std::string& group);
    bool MakeGroup(const std::string& group);
    bool MakeShellFolder(std::string group);
    bool MakeShellLink(const std::string& path, const std::string& group, const std::string& arguments,
                       const std::string& title);
    static bool UsesShellLinks() { return true; }

    // The folder of a group's shortcuts, and the file of one shortcut.
    std::string groupFolder(const std::string& group) const;
    std::string linkPath(const std::string& group, const std::string& title) const;

private:
    bool writeMenuFile(const std::string& group) const;

    Places places_;
    ShowMessage show_;
};

}  // namespace shortcutmod
