// Starting a program with the desktop session: an XDG autostart entry
// $XDG_CONFIG_HOME/autostart/<name>.desktop whose Exec= is the program's
// real path. The entry created by enable() is the one disable() removes.
#pragma once

#include <optional>
#include <string>

//
// The suite's programs name their entries by their desktop ids
// ("Vantrel" -> org.kelmar.Vantrel.desktop), as the desktop knows them;
// earlier versions wrote <name>.desktop, which every call here still
// recognises and which adoptOldEntry() renames.
namespace autostart {
// "org.kelmar.Vantrel.desktop" for a program of the suite, else
// "<name>.desktop".
std::string entryFileName(const std::string& name);
std::string entryPath(const std::string& name);
// Renames an entry an earlier version wrote under the old name, unless one
// under the new name exists; true when there is an entry under the new
// name afterwards.
bool adoptOldEntry(const std::string& name);
// The text of a desktop entry that starts `programPath` with `arguments`
// (words separated by blanks), each one argument of Exec=.
std::string desktopEntry(const std::string& name, const std::string& programPath,
                         const std::string& arguments, const std::string& comment);
bool isEnabled(const std::string& name);
// `comment` goes into the entry's Comment= line.
bool enable(const std::string& name, const std::string& programPath, const std::string& comment);
bool disable(const std::string& name);
// The program path the entry starts, as enable() was given it; nullopt when
// there is no entry or it has no Exec= line.
std::optional<std::string> programPath(const std::string& name);
}
