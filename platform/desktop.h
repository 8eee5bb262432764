// Starting programs and opening things the way the desktop does.
#pragma once

#include <QString>
#include <QStringList>

class Desktop {
public:
    virtual ~Desktop() = default;
    // Starts a program detached, with its arguments as separate words (never
    // through a shell). A bare name is found on PATH as a shell finds it,
    // but never in the working folder: empty and relative PATH entries are
    // skipped. Any other name must be an absolute path. False when it could
    // not be started.
    virtual bool startProgram(const QString& program, const QStringList& arguments,
                              const QString& workingFolder = {}) = 0;
    // "Open" of the Windows shell: an executable file is started, a .desktop
    // entry is launched, anything else (document, folder, web address) goes
    // to the desktop's default handler. A bare name is a program on PATH
    // (as startProgram() finds it); an executable file of that name in the
    // current folder is not run.
    virtual bool open(const QString& target, const QString& workingFolder = {}) = 0;
    // The first of `candidates` that startProgram() would find on PATH, or empty.
    virtual QString findProgram(const QStringList& candidates) const = 0;

    // Hands an address ("tel:+4930...") to the program the desktop names as
    // the handler of its scheme (x-scheme-handler/<scheme>).
    enum class Handed { Opened, NoHandler, Failed };
    virtual Handed openWithSchemeHandler(const QString& uri) = 0;
};

// Drops the entries of this process's PATH that would make a lookup search
// the working folder (empty and relative ones), so that no lookup at all,
// ours, Qt's (xdg-open) or a started program's, runs a file from there. Call
// once at start, before any other thread runs.
void keepPathFromWorkingFolder();

class LinuxDesktop : public Desktop {
public:
    bool startProgram(const QString& program, const QStringList& arguments,
                      const QString& workingFolder = {}) override;
    bool open(const QString& target, const QString& workingFolder = {}) override;
    QString findProgram(const QStringList& candidates) const override;
    Handed openWithSchemeHandler(const QString& uri) override;
};
