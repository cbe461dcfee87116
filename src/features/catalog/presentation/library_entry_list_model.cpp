/*
 * Adds a favorite flag and two placeholder colours to each catalog entry row. The colours are
 * computed from the entry's group on each request and stored nowhere, while the favorite flag is a
 * lookup of the entry id in m_favorites. Other roles fall through to the base model.
 */
#include "features/catalog/presentation/library_entry_list_model.h"

#include <cstdlib>

namespace solvanta {

namespace {

// (dark, light) per pair, as 0xAARRGGBB.
constexpr QRgb placeholderPairs[4][2] = {
    {0xFF172A46, 0xFF168BFF},
    {0xFF24202D, 0xFF7C5BA8},
    {0xFF112B2B, 0xFF398577},
    {0xFF2B211B, 0xFFA45D38},
};

// FNV-1a over the UTF-16 code units, read as a signed 32-bit number: the same text gives the same
// value on every run and platform.
qint32 stableHash(const QString& text) {
    quint32 hash = 2166136261u;
    for (const QChar c : text) {
        hash ^= c.unicode();
        // The unsigned product wraps modulo 2^32, which the hash relies on; signed overflow would
        // be undefined.
        hash *= 16777619u;
    }
    return qint32(hash);
}

} // namespace

LibraryEntryListModel::LibraryEntryListModel(QObject* parent)
    : CatalogEntryListModel(parent) {
}

int LibraryEntryListModel::placeholderPair(const QString& group) {
    // Taking the absolute value keeps the remainder within 0 to 3: a hash of -7 gives 7 % 4 = 3,
    // while -7 % 4 would be -3 and index outside the table. Widening to 64 bits first matters for
    // -2147483648, whose absolute value does not fit in 32 bits.
    return int(std::llabs(qint64(stableHash(group))) % 4);
}

QVariantList LibraryEntryListModel::placeholderColors(const QString& group) {
    const int pair = placeholderPair(group);
    return {QColor::fromRgba(placeholderPairs[pair][0]), QColor::fromRgba(placeholderPairs[pair][1])};
}

void LibraryEntryListModel::show(QList<IptvEntry> entries) {
    replaceItems(std::move(entries));
}

void LibraryEntryListModel::setFavoriteIds(QSet<QString> ids) {
    // An equal set ends here, so views are not told to reread an unchanged role.
    if (ids == m_favorites) {
        return;
    }
    m_favorites = std::move(ids);
    rowsChanged({FavoriteRole});
}

IptvEntry LibraryEntryListModel::entryAt(int row) const {
    return row >= 0 && row < rowCount() ? entries().at(row) : IptvEntry();
}

QVariant LibraryEntryListModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) {
        return {};
    }
    switch (role) {
    case FavoriteRole:
        return m_favorites.contains(entries().at(index.row()).id());
    case PlaceholderColorsRole:
        return placeholderColors(entries().at(index.row()).group());
    default:
        return CatalogEntryListModel::data(index, role);
    }
}

QHash<int, QByteArray> LibraryEntryListModel::roleNames() const {
    QHash<int, QByteArray> names = CatalogEntryListModel::roleNames();
    names.insert(FavoriteRole, "favorite");
    names.insert(PlaceholderColorsRole, "placeholderColors");
    return names;
}

} // namespace solvanta
