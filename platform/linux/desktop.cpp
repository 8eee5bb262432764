// GIO first: its headers use the word Qt defines as a keyword.
#include <gio/gio.h>
#undef signals

#include "desktop.h"

#include <algorithm>

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <QUrl>

bool LinuxDesktop::startProgram(const QString& program, const QStringList& arguments,
                                const QString& workingFolder) {
    if (program.isEmpty()) return false;
    return QProcess::startDetached(program, arguments, workingFolder);
}

bool LinuxDesktop::open(const QString& target, const QString& workingFolder) {
    if (target.isEmpty()) return false;
    // An address with a scheme (mailto:, http:, ...) is never looked up as a
    // local file, so no file in the working folder can stand in for it.
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]+:"));
    if (scheme.match(target).hasMatch() && !target.startsWith(QLatin1String("file:"))) {
        QUrl url(target);
        return url.isValid() && QDesktopServices::openUrl(url);
    }
    const QString local = target.startsWith(QLatin1String("file://")) ? QUrl(target).toLocalFile() : target;
    QFileInfo info(local);
    if (info.isFile() && info.isExecutable() && !info.fileName().endsWith(QLatin1String(".desktop")))
        return startProgram(info.absoluteFilePath(), {}, workingFolder);
    if (info.isFile() && info.fileName().endsWith(QLatin1String(".desktop"))) {
        // Launch the entry as the desktop would: gio knows field codes and
        // Terminal=; without it, Exec= is split into words and started directly.
        const QString gio = QStandardPaths::findExecutable(QStringLiteral("gio"));
        if (!gio.isEmpty())
            return startProgram(gio, {QStringLiteral("launch"), info.absoluteFilePath()}, workingFolder);
        QSettings entry(info.absoluteFilePath(), QSettings::IniFormat);
        QString exec = entry.value(QStringLiteral("Desktop Entry/Exec")).toString();
        QStringList words = QProcess::splitCommand(exec);
        words.erase(std::remove_if(words.begin(), words.end(),
                                   [](const QString& w) { return w.startsWith('%'); }),
                    words.end());
        if (words.isEmpty()) return false;
        QString program = words.takeFirst();
        return startProgram(program, words, workingFolder);
    }
    QUrl url = info.exists() ? QUrl::fromLocalFile(info.absoluteFilePath()) : QUrl::fromUserInput(target);
    if (!url.isValid()) return false;
    return QDesktopServices::openUrl(url);
}

QString LinuxDesktop::findProgram(const QStringList& candidates) const {
    for (const QString& candidate : candidates)
        if (!QStandardPaths::findExecutable(candidate).isEmpty()) return candidate;
    return {};
}

Desktop::Handed LinuxDesktop::openWithSchemeHandler(const QString& uri) {
    const QByteArray address = uri.toUtf8();
    char* scheme = g_uri_parse_scheme(address.constData());
    if (!scheme) return Handed::Failed;
    // The default for x-scheme-handler/<scheme>, or else the first
    // application that says it takes it, as the desktop's own "open" does.
    GAppInfo* app = g_app_info_get_default_for_uri_scheme(scheme);
    g_free(scheme);
    if (!app) return Handed::NoHandler;
    GList uris{};
    uris.data = const_cast<char*>(address.constData());
    GError* error = nullptr;
    const gboolean launched = g_app_info_launch_uris(app, &uris, nullptr, &error);
    if (error) {
        qWarning("Could not start %s: %s", g_app_info_get_name(app), error->message);
        g_error_free(error);
    }
    g_object_unref(app);
    return launched ? Handed::Opened : Handed::Failed;
}
