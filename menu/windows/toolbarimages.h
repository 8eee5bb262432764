// ImageList1: the pictures of FM1's twelve toolbar buttons, drawn in the
// program's own colours so the toolbar reads the same on every desktop.
// The desktop's icon theme is preferred where it has a matching icon.
#pragma once

#include <QIcon>
#include <QString>

// The picture for the toolbar button with `key` ("keyBrowse" ... "keyexit").
QIcon toolbarImage(const QString& key);
