#include "help.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

QString findHelpFolder() {
    const QDir bin(QCoreApplication::applicationDirPath());
    for (const char* place : {"../help/dialer", "../share/ombrel/help"}) {
        const QString folder = QDir::cleanPath(bin.filePath(QString::fromLatin1(place)));
        if (QFileInfo(folder + QStringLiteral("/index.html")).isFile()) return folder;
    }
    return {};
}
