#include "help.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

QString helpFolder(const QString& product) {
    const QString folder = QDir(QCoreApplication::applicationDirPath())
                               .filePath(QStringLiteral("../share/") + product + QStringLiteral("/help"));
    if (!QFileInfo(folder + QStringLiteral("/index.html")).isFile()) return {};
    return QFileInfo(folder).canonicalFilePath();
}
