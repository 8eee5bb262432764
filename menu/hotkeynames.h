// Every key of "hotkey.INI" the launcher reads (hotkeysettings.h), as the
// help page and the manual page must name them. A key the launcher starts
// reading joins this table; the documents then name it too.
#pragma once

#include "documentedsetting.h"
#include "hotkeysettings.h"

inline constexpr DocumentedSetting kHotkeySettingNames[] = {
    {kSettingsFileName, kMinimizeSection, kMinimizeAfterStartKey},
    {kSettingsFileName, kMinimizeSection, kAutostartKey},
    {kSettingsFileName, kMinimizeSection, kAutominKey},
    {kSettingsFileName, kCdromSection, kMasterDriveKey},
    {kSettingsFileName, kCdromSection, kCdSetupKey},
    {kSettingsFileName, kCdromSection, kOtherDriveKey},
};
