#include "namesmodel.h"

NamesModel::NamesModel(Book& book, QObject* parent) : QAbstractListModel(parent), book_(book) {
    book_.setObserver(this);
}

NamesModel::~NamesModel() { book_.setObserver(nullptr); }

int NamesModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : book_.names().size();
}

QVariant NamesModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= book_.names().size()) return {};
    if (role == Qt::DisplayRole) return QString::fromStdString(book_.names().text(index.row()));
    if (role == LinkRole) return book_.names().link(index.row());
    return {};
}

void NamesModel::beforeInsert(int row) { beginInsertRows({}, row, row); }
void NamesModel::afterInsert() { endInsertRows(); }
void NamesModel::beforeRemove(int row) { beginRemoveRows({}, row, row); }
void NamesModel::afterRemove() { endRemoveRows(); }
void NamesModel::beforeReset() { beginResetModel(); }
void NamesModel::afterReset() { endResetModel(); }

void NamesModel::linksChanged() {
    if (rowCount() > 0) emit dataChanged(index(0), index(rowCount() - 1), {LinkRole});
}
