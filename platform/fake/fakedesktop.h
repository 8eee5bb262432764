// Records what would have been started or opened.
#pragma once

#include "desktop.h"

#include <QList>
#include <QSet>

class FakeDesktop : public Desktop {
public:
    struct Call {
        QString what;          // "start" or "open"
        QString target;        // program or opened target
        QStringList arguments;
        QString workingFolder;
    };
    QList<Call> calls;
    QSet<QString> onPath;      // programs findProgram() reports as present
    bool succeed = true;

    bool startProgram(const QString& program, const QStringList& arguments,
                      const QString& workingFolder = {}) override {
        calls.push_back({"start", program, arguments, workingFolder});
        return succeed;
    }
    bool open(const QString& target, const QString& workingFolder = {}) override {
        calls.push_back({"open", target, {}, workingFolder});
        return succeed;
    }
    bool hasSchemeHandler = true;  // openWithSchemeHandler() finds a handler
    Handed openWithSchemeHandler(const QString& uri) override {
        if (!hasSchemeHandler) return Handed::NoHandler;
        calls.push_back({"handler", uri, {}, {}});
        return succeed ? Handed::Opened : Handed::Failed;
    }
    QString findProgram(const QStringList& candidates) const override {
        for (const QString& c : candidates)
            if (onPath.contains(c)) return c;
        return {};
    }
};
