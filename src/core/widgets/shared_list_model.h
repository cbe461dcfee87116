#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QtQml/qqmlregistration.h>

namespace solvanta {

// What every list model over a published list tells QML beside its rows. A class template cannot
// declare properties or signals, so this part stands beneath SharedListModel.
class CountedListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(int count READ count NOTIFY countChanged FINAL)

public:
    using QAbstractListModel::QAbstractListModel;

    int count() const { return rowCount(); }

signals:
    void countChanged();

protected:
    // Tells views that `roles` changed on every row, for a change that keeps the rows (favorites,
    // texts of another language).
    void rowsChanged(const QList<int>& roles) {
        if (rowCount() > 0) {
            emit dataChanged(index(0), index(rowCount() - 1), roles);
        }
    }
};

// A list model over a list its controller publishes whole. Controllers replace a list when it
// changes, so a new list is one reset, never a signal per element, and the same list again (or a
// second empty one) is no change at all: catalogs hold 100,000 entries and more.
template <typename T> class SharedListModel : public CountedListModel {
public:
    using CountedListModel::CountedListModel;

    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : int(m_items.size());
    }

protected:
    const QList<T>& items() const noexcept { return m_items; }

    // Shows `next` unless it is the list already shown; tells of a new number of rows.
    void replaceItems(QList<T> next) {
        if (next.isSharedWith(m_items) || (next.isEmpty() && m_items.isEmpty())) {
            return;
        }
        const bool countChanges = next.size() != m_items.size();
        beginResetModel();
        m_items = std::move(next);
        endResetModel();
        if (countChanges) {
            emit countChanged();
        }
    }

private:
    QList<T> m_items;
};

} // namespace solvanta
