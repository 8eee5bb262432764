#include "drivelists.h"

#include <QDir>
#include <QDragEnterEvent>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QMimeData>
#include <QStorageInfo>
#include <QUrl>

QStringList browsableDrives() {
    QStringList roots{QDir::homePath(), QStringLiteral("/")};
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
        if (!volume.isValid() || !volume.isReady()) continue;
        const QString root = volume.rootPath();
        const bool removable = root.startsWith(QLatin1String("/media/")) ||
                               root.startsWith(QLatin1String("/run/media/")) ||
                               root.startsWith(QLatin1String("/mnt/"));
        if (removable && !roots.contains(root)) roots << root;
    }
    return roots;
}

QStringList patternFilters(const QString& pattern) {
    QStringList filters;
    for (const QString& part : pattern.split(u';', Qt::SkipEmptyParts)) {
        const QString p = part.trimmed();
        if (p == QLatin1String("*.*")) return {QStringLiteral("*")};
        if (!p.isEmpty()) filters << p;
    }
    return filters.isEmpty() ? QStringList{QStringLiteral("*")} : filters;
}

QStringList droppedFiles(const QMimeData* data) {
    if (!data || !data->hasUrls()) return {};
    QStringList paths;
    for (const QUrl& url : data->urls()) {
        if (!url.isLocalFile()) return {};
        paths << QDir::cleanPath(url.toLocalFile());
    }
    return paths;
}

DriveList::DriveList(QWidget* parent) : QComboBox(parent) {
    for (const QString& root : browsableDrives()) addItem(root, root);
    connect(this, &QComboBox::currentIndexChanged, this, [this] { emit driveChanged(drive()); });
}

QString DriveList::drive() const { return currentData().toString(); }

void DriveList::setDrive(const QString& root) {
    int i = findData(root);
    if (i < 0) {
        addItem(root, root);
        i = count() - 1;
    }
    if (i == currentIndex()) emit driveChanged(root);
    else setCurrentIndex(i);
}

FolderList::FolderList(QWidget* parent) : QTreeView(parent), model_(new QFileSystemModel(this)) {
    // ".." stays: the row that leads up, also from a folder without subfolders.
    model_->setFilter(QDir::AllDirs | QDir::NoDot);
    model_->setReadOnly(true);
    setModel(model_);
    for (int column = 1; column < model_->columnCount(); ++column) hideColumn(column);
    setHeaderHidden(true);
    connect(this, &QTreeView::clicked, this,
            [this](const QModelIndex& index) { setPath(model_->filePath(index)); });
    connect(model_, &QFileSystemModel::rowsInserted, this,
            [this](const QModelIndex& under, int first, int last) { showUpOnlyAtTheTop(under, first, last); });
}

void FolderList::showUpOnlyAtTheTop(const QModelIndex& parent, int first, int last) {
    for (int row = first; row <= last; ++row)
        if (model_->fileName(model_->index(row, 0, parent)) == QLatin1String(".."))
            setRowHidden(row, parent, parent != rootIndex());
}

void FolderList::setPath(const QString& folder) {
    // As a directory list shows it: the folder among its neighbours under
    // ".." (its parent), open, with its subfolders below it.
    const QString clean = QDir::cleanPath(folder);
    const QString parent = QFileInfo(clean).dir().absolutePath();
    const bool top = clean == parent;   // the file system's root
    model_->setRootPath(top ? clean : parent);
    setRootIndex(model_->index(top ? clean : parent));
    const QModelIndex current = model_->index(clean);
    for (const QModelIndex& level : {rootIndex(), current})
        showUpOnlyAtTheTop(level, 0, model_->rowCount(level) - 1);
    if (!top) {
        expand(current);
        setCurrentIndex(current);
        scrollTo(current);
    } else {
        clearSelection();
    }
    if (clean == path_) return;
    path_ = clean;
    emit pathChanged(clean);
}

FileList::FileList(QWidget* parent) : QListView(parent), model_(new QFileSystemModel(this)) {
    model_->setFilter(QDir::Files | QDir::NoDotAndDotDot);
    model_->setNameFilterDisables(false);   // hide what does not match
    model_->setNameFilters(patternFilters(pattern_));
    model_->setReadOnly(true);
    setModel(model_);
    connect(this, &QListView::clicked, this,
            [this](const QModelIndex& index) { emit fileClicked(model_->fileName(index)); });
}

void FileList::setPath(const QString& folder) {
    path_ = QDir::cleanPath(folder);
    setRootIndex(model_->setRootPath(path_));
}

void FileList::setPattern(const QString& pattern) {
    if (pattern == pattern_) return;
    pattern_ = pattern;
    model_->setNameFilters(patternFilters(pattern));
    emit patternChanged(pattern);
}

QStringList FileList::names() const {
    QStringList out;
    const QModelIndex root = rootIndex();
    for (int row = 0; row < model_->rowCount(root); ++row) out << model_->fileName(model_->index(row, 0, root));
    out.sort(Qt::CaseInsensitive);
    return out;
}

QString FileList::selectedName() const {
    const QModelIndexList chosen = selectionModel()->selectedIndexes();
    return chosen.isEmpty() ? QString() : model_->fileName(chosen.front());
}

void FileList::selectName(const QString& name) {
    const QModelIndex index = model_->index(QDir(path_).filePath(name));
    if (!index.isValid()) return;
    setCurrentIndex(index);
    emit clicked(index);
}

PathBox::PathBox(QWidget* parent) : QLineEdit(parent) { setAcceptDrops(true); }

void PathBox::dragEnterEvent(QDragEnterEvent* event) {
    if (droppedFiles(event->mimeData()).isEmpty()) event->ignore();
    else event->acceptProposedAction();
}

void PathBox::dragMoveEvent(QDragMoveEvent* event) {
    if (droppedFiles(event->mimeData()).isEmpty()) event->ignore();
    else event->acceptProposedAction();
}

void PathBox::dropEvent(QDropEvent* event) {
    const QStringList files = droppedFiles(event->mimeData());
    if (files.isEmpty()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    emit filesDropped(files);
}
