#pragma once

#include "features/catalog/presentation/catalog_entry_list_model.h"

#include <QColor>
#include <QSet>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace solvanta {

// The entries a page's view model chose to show (a filtered and sorted part of the catalog), with
// what a CatalogEntryTile needs beyond the entry: whether it is a favorite and the colours of its
// painted placeholder. A new list is one reset; a change of the favorites only updates that role.
class LibraryEntryListModel : public CatalogEntryListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Published by the page's view model")

public:
    enum Role {
        FavoriteRole = YearRole + 100,
        // The two gradient colours of the placeholder, chosen by the entry's group.
        PlaceholderColorsRole,
    };
    Q_ENUM(Role)

    explicit LibraryEntryListModel(QObject* parent = nullptr);

    void show(QList<IptvEntry> entries);
    void setFavoriteIds(QSet<QString> ids);
    // The entry of a row; a default entry for a row that does not exist.
    IptvEntry entryAt(int row) const;

    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // The placeholder colours of a group: the absolute value of a stable hash of the group text,
    // modulo 4, picks one of four pairs.
    static QVariantList placeholderColors(const QString& group);
    static int placeholderPair(const QString& group);

private:
    QSet<QString> m_favorites;
};

} // namespace solvanta
