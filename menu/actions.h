// exepath: executing a catalogue entry, with its real effects through the
// desktop seam and the CD control.
//
// Kind 1 opens the target (an executable file is started, a desktop entry
// launched, anything else opened with its default handler) with the
// launcher's own folder as working folder; kind 2 runs the built-in function
// named by the description through the first tool of its list found on
// PATH; kinds 3-6 and 8 go to CdControl; anything else does nothing.
// Failures are not reported.
#pragma once

#include "catalogue.h"
#include "cdcontrol.h"

#include <QString>

#include <string_view>

class Desktop;

class Actions {
public:
    Actions(Desktop& desktop, CdControl& cd, QString launcherFolder);

    // The entry at `currentIndex`; nothing when the index is out of range.
    void exepath(const Catalogue& catalogue, int currentIndex);
    void exepath(const CatalogueEntry& entry);

    // False when `description` names no function or no tool is available.
    bool runBuiltinFunction(std::string_view description);

private:
    Desktop& desktop_;
    CdControl& cd_;
    QString folder_;
};
