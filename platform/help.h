// Where a program's HTML help is: <prefix>/share/<product>/help beside
// <prefix>/bin/<program>, in the build tree and when installed alike.
#pragma once

#include <QString>

// The folder holding index.html, or empty when there is none.
QString helpFolder(const QString& product);
