// The rules of the main window's entry commands on one catalogue entry:
// deactivating and activating its combination, giving it a new one, and
// which entries may not be renamed. The window asks and shows; these change
// the entry.
#pragma once

#include "catalogue.h"

#include <optional>
#include <string>
#include <string_view>

inline constexpr const char* kNoSelectionText = "No program selected...";
inline constexpr const char* kDeleteQuestion = "Are you sure you want to delete this entry";
inline constexpr const char* kRenamePrompt = "Type the new name";
inline constexpr const char* kRenameFunctionsText = "Sorry Can't Rename Windows Functions,or Standard Windows folders";
inline constexpr const char* kRenameFunctionsShortText = "Sorry Can't Rename Windows Functions";
inline constexpr const char* kRenameCdText = "Sorry Can't Rename CD functions";
inline constexpr const char* kDeactivatedText = "Hotkey Deactivated...";
inline constexpr const char* kActivatedText = "Hotkey Activated...";
inline constexpr const char* kAssignQuestion = "Are you sure you want to asign a new hotkey";
inline constexpr const char* kUpdatedText = "Hotkey updated...";
// Shown when a name or location holds characters the catalogue file
// (Windows-1252) cannot store; nothing is changed.
inline constexpr const char* kUnstorableText =
    "The description or location holds characters that \"key.bok\" cannot store. "
    "Use letters, digits and signs of Western European languages.";
// A description that names the CD door entry; deleting it from the File menu
// or the toolbar forgets the CD setup.
inline constexpr const char* kOpenCdRomName = "Open Cd Rom";

// Deactivating keeps the combination in hotkeySaved and makes hotkeyMatch
// match nothing; activating restores hotkeyMatch from hotkeySaved. Nothing
// else changes, whatever the entry's state was.
void setActive(CatalogueEntry& entry, bool activate);

// The combination to test for duplicates: the lower-tail box's text trimmed,
// its first character upper case and the rest lower case.
std::string hotkeyCandidate(std::string_view lowerTail);

// The entry takes the main window's boxes: description, target, display form
// and lower-tail form (into hotkeyMatch and hotkeySaved), and becomes active.
// kind and deleted keep their values.
void assignCombination(CatalogueEntry& entry, std::string_view description, std::string_view target,
                       std::string_view display, std::string_view lowerTail);

// Why an entry of `kind` may not be renamed, or nullopt. The list's pop-up
// menu words the refusal of built-in functions more briefly.
std::optional<std::string> renameRefusal(std::int16_t kind, bool fromListMenu);
