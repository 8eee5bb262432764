#include "actions.h"

#include "desktop.h"
#include "functions.h"
#include "poller.h"

#include <QStringList>
#include <QtGlobal>

#include <utility>

Actions::Actions(Desktop& desktop, CdControl& cd, QString launcherFolder)
    : desktop_(desktop), cd_(cd), folder_(std::move(launcherFolder)) {}

void Actions::exepath(const Catalogue& catalogue, int currentIndex) {
    if (currentIndex < 0 || currentIndex >= catalogue.size()) return;
    // A copy: an action may run a nested event loop that reloads the catalogue.
    const CatalogueEntry entry = catalogue.entries()[static_cast<std::size_t>(currentIndex)];
    exepath(entry);
}

void Actions::exepath(const CatalogueEntry& entry) {
    switch (actionFor(entry.kind)) {
    case EntryAction::Open: {
        const QString target = QString::fromStdString(fieldValue(entry.target));
        if (!target.isEmpty()) desktop_.open(target, folder_);
        break;
    }
    case EntryAction::Function: runBuiltinFunction(entry.description); break;
    case EntryAction::CdOpenWait: cd_.doorOpenWait(); break;
    case EntryAction::CdCloseWait: cd_.doorCloseWait(); break;
    case EntryAction::CdOpen: cd_.doorOpen(); break;
    case EntryAction::CdClose: cd_.doorClose(); break;
    case EntryAction::DriveSwitch: cd_.switchDrive(); break;
    case EntryAction::Nothing: break;
    }
}

bool Actions::runBuiltinFunction(std::string_view description) {
    const BuiltinFunction* function = findBuiltinFunction(description);
    if (!function) return false;
    QStringList programs;
    for (const ToolCommand& candidate : function->candidates)
        programs << QString::fromStdString(candidate.program);
    const QString found = desktop_.findProgram(programs);
    if (found.isEmpty()) return false;
    const ToolCommand command = resolveCandidate(*function, found.toStdString(),
                                                 qEnvironmentVariable("XDG_SESSION_ID").toStdString());
    QStringList arguments;
    for (const std::string& argument : command.arguments) arguments << QString::fromStdString(argument);
    return desktop_.startProgram(QString::fromStdString(command.program), arguments);
}
