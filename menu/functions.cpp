#include "functions.h"

#include "catalogue.h"

namespace {

using Tools = std::vector<ToolCommand>;

// Settings panels as GNOME, KDE (Plasma 6 and 5) and Xfce name them.
Tools panel(const char* gnome, const char* kde6, const char* kde5, const char* xfce,
            Tools generic = {}) {
    Tools tools;
    if (gnome) tools.push_back({"gnome-control-center", {gnome}});
    if (kde6) tools.push_back({"kcmshell6", {kde6}});
    if (kde5) tools.push_back({"kcmshell5", {kde5}});
    if (xfce) tools.push_back({xfce, {}});
    for (ToolCommand& tool : generic) tools.push_back(std::move(tool));
    return tools;
}

const char* const kControl = "rundll32 shell32,Control_RunDLL";

std::vector<BuiltinFunction> buildTable() {
    const std::string c = kControl;
    return {
        {"Control Panel", c, 1,
         {{"gnome-control-center", {}}, {"systemsettings", {}}, {"xfce4-settings-manager", {}},
          {"lxqt-config", {}}, {"mate-control-center", {}}}},
        {"Display Properties", c + " desk.cpl", 2,
         panel("display", "kcm_kscreen", "kcm_kscreen", "xfce4-display-settings", {{"arandr", {}}})},
        {"Mouse Properties", c + " main.cpl @0", 2,
         panel("mouse", "kcm_mouse", "kcm_mouse", "xfce4-mouse-settings")},
        {"Keyboard Properties", c + " main.cpl @1", 2,
         panel("keyboard", "kcm_keyboard", "kcm_keyboard", "xfce4-keyboard-settings")},
        {"Printer Properties", c + " main.cpl @2", 2,
         panel("printers", "kcm_printer_manager", "kcm_printer_manager", nullptr,
               {{"system-config-printer", {}}})},
        {"Fonts Properties", c + " main.cpl @3", 2,
         panel(nullptr, "kcm_fonts", "kcm_fonts", "xfce4-appearance-settings",
               {{"gnome-tweaks", {}}, {"gnome-font-viewer", {}}})},
        {"Power Management Properties", c + " powercfg.cpl", 2,
         panel("power", "kcm_powerdevilprofilesconfig", "powerdevilprofilesconfig",
               "xfce4-power-manager-settings")},
        {"Sounds Properties", c + " mmsys.cpl @1", 2,
         panel("sound", "kcm_pulseaudio", "kcm_pulseaudio", nullptr, {{"pavucontrol", {}}})},
        {"System Properties", c + " sysdm.cpl ", 2,
         panel("info-overview", nullptr, nullptr, "xfce4-about",
               {{"kinfocenter", {}}, {"hardinfo", {}}})},
        {"Add New Hardware Properties", c + " sysdm.cpl @1 ", 2,
         {{"gnome-control-center", {}}, {"systemsettings", {}}, {"xfce4-settings-manager", {}}}},
        {"Regional Settings Properties", c + " intl.cpl,,3 ", 2,
         panel("region", "kcm_regionandlang", "kcm_regionandlang", nullptr)},
        {"Date and time Properties", c + " timedate.cpl , , 0 ", 2,
         panel("datetime", "kcm_clock", "clock", nullptr, {{"time-admin", {}}})},
        {"Add/Remove Programs", c + " appwiz.cpl,,1 ", 2,
         {{"gnome-software", {}}, {"plasma-discover", {}}, {"synaptic-pkexec", {}}}},
        {"Desktop Themes", c + " themes.cpl ", 2,
         panel(nullptr, "kcm_lookandfeel", "kcm_lookandfeel", "xfce4-appearance-settings",
               {{"gnome-tweaks", {}}, {"lxappearance", {}}})},
        {"Internet Properties", c + " inetcpl.cpl ", 2,
         panel("network", "kcm_proxy", "proxy", nullptr, {{"nm-connection-editor", {}}})},
        {"Multimedia and Sound Properties", c + " mmsys.cpl,,0 ", 2,
         panel("sound", "kcm_pulseaudio", "kcm_pulseaudio", nullptr, {{"pavucontrol", {}}})},
        {"Network Properties", c + " netcpl.cpl ", 2,
         panel("network", "kcm_networkmanagement", "kcm_networkmanagement", nullptr,
               {{"nm-connection-editor", {}}})},
        {"Passwords Properties", c + " password.cpl ", 2,
         panel("user-accounts", "kcm_users", "kcm_users", nullptr, {{"seahorse", {}}})},
        {"TweakUI", c + " tweakui.cpl ", 2,
         {{"gnome-tweaks", {}}, {"systemsettings", {}}, {"xfce4-settings-manager", {}}}},
        {"Game Controllers", c + " joy.cpl,,0 ", 2,
         panel(nullptr, "kcm_gamecontroller", "kcm_joystick", nullptr, {{"jstest-gtk", {}}})},
        {"Shutdown Windows", "rundll32 shell32,SHExitWindowsEx 1", 2,
         {{"systemctl", {"poweroff"}}}},
        {"Restart Windows", "rundll32 shell32,SHExitWindowsEx 2", 2,
         {{"systemctl", {"reboot"}}}},
        {"Logoff User", "rundll32 shell32,SHExitWindowsEx 0", 2,
         {{"loginctl", {"terminate-session", kSessionIdArgument}}}},
    };
}

}  // namespace

const std::vector<BuiltinFunction>& builtinFunctions() {
    static const std::vector<BuiltinFunction> table = buildTable();
    return table;
}

const BuiltinFunction* findBuiltinFunction(std::string_view description) {
    const std::string padded = fitField(description, kDescriptionWidth);
    for (const BuiltinFunction& function : builtinFunctions())
        if (fitField(function.name, kDescriptionWidth) == padded) return &function;
    return nullptr;
}

ToolCommand resolveCandidate(const BuiltinFunction& function, std::string_view program,
                             std::string_view sessionId) {
    for (const ToolCommand& candidate : function.candidates) {
        if (candidate.program != program) continue;
        ToolCommand command = candidate;
        for (std::string& argument : command.arguments)
            if (argument == kSessionIdArgument) argument = sessionId;
        return command;
    }
    return {};
}

void DisableCRTL_ALT_DEL() {}
void EnableCRTL_ALT_DEL() {}
