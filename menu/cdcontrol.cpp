#include "cdcontrol.h"

#include "catalogue.h"
#include "hotkeysettings.h"

#include <algorithm>

CdControl::CdControl(MciDevice& mci, Hooks hooks) : mci_(mci), hooks_(std::move(hooks)) {}

bool CdControl::sendCommand(std::string_view command, bool showErrors) {
    lastError_ = mci_.sendString(command);
    if (showErrors && lastError_ != kMciOk) show(mci_.errorString(lastError_));
    return lastError_ == kMciOk;
}

void CdControl::sendDirect(std::string_view command) { lastResult_ = mci_.sendString(command); }

void CdControl::doorOpenWait() { sendDirect("set cd door open wait"); }
void CdControl::doorCloseWait() { sendDirect("set cd door closed wait"); }
void CdControl::doorOpen() { sendCommand("set cd door open", true); }
void CdControl::doorClose() { sendCommand("set cd door closed", true); }

void CdControl::openDrive(const std::string& drive) {
    sendDirect("stop cd");
    sendDirect("close cd");
    sendDirect("open  " + drive + " type cdaudio alias cd wait shareable");
    sendDirect("set cd time format tmsf");
}

void CdControl::switchDrive() {
    std::string drive;
    if (current_ == other_) {
        drive = master_;
        current_ = drive;
        changed();
    } else {
        drive = other_;
    }
    openDrive(drive);
    current_ = drive;
    changed();
    show(kDriveSwitchedText + drive);
}

bool CdControl::startOneDrive(std::string_view cdSetup) {
    if (cdSetup != kCdSetupOneDrive) return true;
    sendCommand("close all", false);
    if (!sendCommand("open cdaudio alias cd wait shareable", true)) return false;
    sendCommand("set cd time format tmsf wait", true);
    return true;
}

void CdControl::setDrives(std::string master, std::string other) {
    other_ = std::move(other);
    master_ = std::move(master);
    current_ = master_;
    changed();
}

void CdControl::startTwoDrives(std::string_view cdSetup) {
    if (cdSetup == kCdSetupTwoDrives) openDrive(master_);
}

bool CdControl::labelsShown(const Catalogue& catalogue) {
    const auto& entries = catalogue.entries();
    return std::any_of(entries.begin(), entries.end(),
                       [](const CatalogueEntry& e) { return e.kind == kKindCdOpenWait; });
}

void CdControl::closeAll() { sendCommand("close all", false); }

void CdControl::show(const std::string& text) const {
    if (hooks_.showMessage) hooks_.showMessage(text);
}

void CdControl::changed() const {
    if (hooks_.labelsChanged) hooks_.labelsChanged();
}
