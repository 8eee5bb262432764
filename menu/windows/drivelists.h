// The add dialog's drive, folder and file lists and its path box.
//
// A "drive" is a mounted volume a user browses: the root file system, the
// home folder and removable media (mounted under /media, /run/media or
// /mnt); the Windows drive "C:\" stands for the home folder. Folders and
// files are listed by QFileSystemModel. File patterns work as on Windows:
// "*.*" matches every file, several patterns are separated by ";" and
// names match without regard to letter case. Paths keep their case.
#pragma once

#include <QComboBox>
#include <QLineEdit>
#include <QListView>
#include <QStringList>
#include <QTreeView>

class QFileSystemModel;
class QMimeData;

// The roots of the browsable volumes, home folder first.
QStringList browsableDrives();

// `pattern` as name filters: "*.*" and an empty pattern match everything.
QStringList patternFilters(const QString& pattern);

// The files a drop carries, or empty when it is not a list of local files.
QStringList droppedFiles(const QMimeData* data);

// Drive1: one line per browsable volume.
class DriveList : public QComboBox {
    Q_OBJECT
public:
    explicit DriveList(QWidget* parent = nullptr);
    QString drive() const;
    void setDrive(const QString& root);   // a root not listed is added
signals:
    void driveChanged(const QString& root);
};

// Dir1: the current folder as a directory list shows it: among the
// folders beside it under "..", open, with its subfolders below it, so
// there is always a way up and down. A click makes a folder current.
class FolderList : public QTreeView {
    Q_OBJECT
public:
    explicit FolderList(QWidget* parent = nullptr);
    QString path() const { return path_; }
    void setPath(const QString& folder);
signals:
    void pathChanged(const QString& folder);

private:
    // Only the top level's ".." leads up; the open folder's own would lead
    // back to the top.
    void showUpOnlyAtTheTop(const QModelIndex& parent, int first, int last);

    QFileSystemModel* model_;
    QString path_;
};

// File1: the files of one folder that match the pattern.
class FileList : public QListView {
    Q_OBJECT
public:
    explicit FileList(QWidget* parent = nullptr);
    QString path() const { return path_; }
    void setPath(const QString& folder);
    QString pattern() const { return pattern_; }
    void setPattern(const QString& pattern);
    // Names currently listed, in list order (loading is asynchronous).
    QStringList names() const;
    QString selectedName() const;
    void selectName(const QString& name);
signals:
    void fileClicked(const QString& name);
    void patternChanged(const QString& pattern);

private:
    QFileSystemModel* model_;
    QString path_;
    QString pattern_ = QStringLiteral("*.*");
};

// Text3: typed or pasted text, or files dropped on it. A drop that is not
// a list of files changes nothing.
class PathBox : public QLineEdit {
    Q_OBJECT
public:
    explicit PathBox(QWidget* parent = nullptr);
signals:
    void filesDropped(const QStringList& paths);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
};
