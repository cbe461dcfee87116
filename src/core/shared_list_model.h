#pragma once

#include <QAbstractListModel>
#include <QList>

namespace solvanta {

// A list model over a list its controller publishes whole. Controllers replace a list when it
// changes, so a new list is one reset, never a signal per element, and the same list again (or a
// second empty one) is no change at all: catalogs hold 100,000 entries and more.
template <typename T> class SharedListModel : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : int(m_items.size());
    }

protected:
    const QList<T>& items() const noexcept { return m_items; }

    // Shows `next` unless it is the list already shown; true when the number of rows changed.
    bool replaceItems(QList<T> next) {
        if (next.isSharedWith(m_items) || (next.isEmpty() && m_items.isEmpty())) {
            return false;
        }
        const bool countChanges = next.size() != m_items.size();
        beginResetModel();
        m_items = std::move(next);
        endResetModel();
        return countChanges;
    }

private:
    QList<T> m_items;
};

} // namespace solvanta
