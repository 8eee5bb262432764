// The 23 built-in functions an entry of kind 2 can run.
//
// Each function keeps the Windows command line it stands for (its identity
// in the catalogue and the documented behaviour) and, for this desktop, a
// short list of tools that do the same job, in the order GNOME, KDE, Xfce,
// generic. The first candidate found on PATH is run; a function with none
// available does nothing.
//
// Functions are found by exact, case-sensitive comparison of the entry's
// description padded to 40 characters with each name padded the same way,
// in table order.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// A program and its arguments, started without a shell.
struct ToolCommand {
    std::string program;
    std::vector<std::string> arguments;
};

// Stands for the id of this login session ($XDG_SESSION_ID) in an argument.
inline constexpr const char* kSessionIdArgument = "{session}";

struct BuiltinFunction {
    std::string name;            // "Control Panel"
    std::string windowsCommand;  // "rundll32 shell32,Control_RunDLL", exact (trailing blank kept)
    int showStyle;               // 1 normal window, 2 minimised
    std::vector<ToolCommand> candidates;  // programs distinct within one function
};

// The table in comparison order.
const std::vector<BuiltinFunction>& builtinFunctions();

// The function whose padded name equals `description` padded to 40
// characters, or nullptr.
const BuiltinFunction* findBuiltinFunction(std::string_view description);

// The candidate whose program is `program` with kSessionIdArgument replaced
// by `sessionId`; empty program when `program` is not one of them.
ToolCommand resolveCandidate(const BuiltinFunction& function, std::string_view program,
                             std::string_view sessionId);

// The system's Ctrl+Alt+Del handling cannot be switched by a program on
// this desktop; both do nothing (their menu items still tick).
void DisableCRTL_ALT_DEL();
void EnableCRTL_ALT_DEL();
