// A scratch bin folder put on PATH, with small tools in it that leave a mark
// when they run, for tests that must see a real program started by name.
#pragma once

#include "scratch.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QThread>

#include <cstdlib>

// PATH as a test sets it, restored when the scope ends.
class PathSetting {
public:
    explicit PathSetting(const QString& path) : had_(qEnvironmentVariableIsSet("PATH")), old_(qgetenv("PATH")) {
        qputenv("PATH", QFile::encodeName(path));
    }
    ~PathSetting() {
        if (had_) qputenv("PATH", old_);
        else qunsetenv("PATH");
    }
    PathSetting(const PathSetting&) = delete;
    PathSetting& operator=(const PathSetting&) = delete;

private:
    bool had_;
    QByteArray old_;
};

// Writes an executable script `path` that, when run, writes its own path,
// then each argument, one a line, to `mark` (whole or not at all).
inline bool makeMarkingTool(const QString& path, const QString& mark) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return false;
    f.write(("#!/bin/sh\nprintf '%s\\n' \"$0\" \"$@\" > '" + mark + ".part' && /bin/mv '" + mark + ".part' '" + mark +
             "'\n").toUtf8());
    f.close();
    return f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// The lines a marking tool wrote, once it has written them; empty when it
// has not run within `ms` milliseconds.
inline QStringList waitForMark(const QString& mark, int ms = 5000) {
    for (int waited = 0; waited < ms && !QFile::exists(mark); waited += 25) QThread::msleep(25);
    QFile f(mark);
    if (!f.open(QIODevice::ReadOnly)) return {};
    QStringList lines = QString::fromUtf8(f.readAll()).split(u'\n');
    if (!lines.isEmpty() && lines.back().isEmpty()) lines.removeLast();
    return lines;
}

// A scratch folder with bin/ (the tools, put on PATH) and work/ (a current
// folder where a same-named file must never run).
struct ToolFolders {
    ScratchFolder root;
    QString bin = root.filePath("bin");
    QString work = root.filePath("work");
    ToolFolders() {
        QDir().mkpath(bin);
        QDir().mkpath(work);
    }
    QString mark(const QString& name) const { return root.filePath(name + ".mark"); }
    // A tool `name` in bin/ whose mark is mark(name).
    bool addTool(const QString& name) const { return makeMarkingTool(bin + u'/' + name, mark(name)); }
    // A file `name` in work/ that leaves mark("work-" + name) if it is ever run.
    bool addDecoy(const QString& name) const { return makeMarkingTool(work + u'/' + name, mark("work-" + name)); }
};
