// CD door operations and the drive switch of CD entries, and the MCI
// device's life at load and unload of the main window.
//
// The device is always addressed as the alias "cd". CdControl keeps the
// three drive captions of the main window: masterDrive (Label3), otherDrive
// (Label5) and currentDrive (Label8); the window mirrors them when
// labelsChanged is called. Messages meant for the platform's standard
// message box go to showMessage.
#pragma once

#include "mci.h"

#include <functional>
#include <string>
#include <string_view>

class Catalogue;

inline constexpr const char* kMasterDriveCaption = "Master Cd Drive is";   // Label7
inline constexpr const char* kCurrentDriveCaption = "Current Usable CD ";  // Label9
inline constexpr const char* kDriveSwitchedText = "Current usable Cd is ";

class CdControl {
public:
    struct Hooks {
        std::function<void(const std::string& text)> showMessage;
        std::function<void()> labelsChanged;
    };
    CdControl(MciDevice& mci, Hooks hooks);

    // The MCI command sender: sends `command`, keeps its code as lastError();
    // with `showErrors` a failure's text is shown. True on success.
    bool sendCommand(std::string_view command, bool showErrors);

    // Sends `command` straight to the device; its code becomes lastResult().
    void sendDirect(std::string_view command);

    // Entry kinds 3 to 6 and 8.
    void doorOpenWait();    // 3: silent, code to lastResult()
    void doorCloseWait();   // 4
    void doorOpen();        // 5: errors shown
    void doorClose();       // 6
    void switchDrive();     // 8: toggles master/other, shows the new drive

    // Load, one-drive part: with `cdSetup` "2" opens the first CD drive.
    // False when it could not be opened: the error was shown and the program
    // must end.
    bool startOneDrive(std::string_view cdSetup);
    // Load: Label5, Label3 and Label8 (= Label3).
    void setDrives(std::string master, std::string other);
    // Load, two-drive part: with `cdSetup` "1" opens the master drive, silently.
    void startTwoDrives(std::string_view cdSetup);
    // The CD status labels are shown when the catalogue holds a kind-3 entry.
    static bool labelsShown(const Catalogue& catalogue);
    // Unload.
    void closeAll();

    const std::string& masterDrive() const { return master_; }
    const std::string& otherDrive() const { return other_; }
    const std::string& currentDrive() const { return current_; }

    // Code of the most recent command sent directly (kinds 3, 4, 8, two-drive
    // start); the add dialog reads and writes it too.
    unsigned lastResult() const { return lastResult_; }
    void setLastResult(unsigned code) { lastResult_ = code; }
    // Code of the most recent command through sendCommand().
    unsigned lastError() const { return lastError_; }

private:
    void openDrive(const std::string& drive);
    void show(const std::string& text) const;
    void changed() const;

    MciDevice& mci_;
    Hooks hooks_;
    std::string master_, other_, current_;
    unsigned lastResult_ = 0;
    unsigned lastError_ = 0;
};
