// The names list as a Qt model, for the main window's list view.
//
// A thin view over the book's own sorted names list: it copies nothing and
// hears of every change through NamesListObserver, so a book of 100,000
// entries lists in one reset instead of 100,000 inserts. Row r shows the
// item text of row r; Qt::UserRole is the item's link (its entry's index).
#pragma once

#include "book.h"

#include <QAbstractListModel>

class NamesModel : public QAbstractListModel, private NamesListObserver {
    Q_OBJECT
public:
    static constexpr int LinkRole = Qt::UserRole;

    explicit NamesModel(Book& book, QObject* parent = nullptr);
    ~NamesModel() override;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    void beforeInsert(int row) override;
    void afterInsert() override;
    void beforeRemove(int row) override;
    void afterRemove() override;
    void beforeReset() override;
    void afterReset() override;
    void linksChanged() override;

    Book& book_;
};
