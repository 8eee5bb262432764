// Every value of "Orvane.ini" the time synchroniser reads (modRegistry.h),
// as the help page and the manual page must name them. A value the program
// starts reading joins this table; the documents then name it too.
#pragma once

#include "documentedsetting.h"
#include "modRegistry.h"

inline constexpr DocumentedSetting kRegistrySettingNames[] = {
    {modRegistry::kStoreFileName, modRegistry::kSettingsKey, modRegistry::kVersion},
    {modRegistry::kStoreFileName, modRegistry::kSettingsKey, modRegistry::kHost},
    {modRegistry::kStoreFileName, modRegistry::kSettingsKey, modRegistry::kInterval},
    {modRegistry::kStoreFileName, modRegistry::kSettingsKey, modRegistry::kMinimize},
    {modRegistry::kStoreFileName, modRegistry::kSettingsKey, modRegistry::kServerMode},
    {modRegistry::kStoreFileName, modRegistry::kSettingsKey, modRegistry::kPort},
    {modRegistry::kStoreFileName, modRegistry::kSettingsKey, modRegistry::kServerPort},
    {modRegistry::kStoreFileName, modRegistry::kSettingsKey, modRegistry::kProtocol},
    {modRegistry::kStoreFileName, modRegistry::kSettingsKey, modRegistry::kNtsPort},
    {modRegistry::kStoreFileName, modRegistry::kSettingsKey, modRegistry::kNtsCaFile},
};
