/*
 * Shows a chosen list of series with a favorite flag and a subtitle on top of the inherited roles.
 * Both extra roles are worked out in data() from m_favorites and m_units, so their setters only
 * have to announce the changed role.
 */
#include "features/catalog/presentation/library_series_list_model.h"

namespace solvanta {

LibrarySeriesListModel::LibrarySeriesListModel(QObject* parent)
    : GroupedSeriesListModel(parent) {
}

void LibrarySeriesListModel::show(QList<IptvSeries> series) {
    // Fills the same rows that the inherited follow() fills from a catalog, so whichever of the
    // two runs last decides what is shown.
    replaceItems(std::move(series));
}

void LibrarySeriesListModel::setFavoriteIds(QSet<QString> ids) {
    if (ids == m_favorites) {
        return;
    }
    m_favorites = std::move(ids);
    rowsChanged({FavoriteRole});
}

void LibrarySeriesListModel::setUnits(Units units) {
    if (units == m_units) {
        return;
    }
    m_units = std::move(units);
    rowsChanged({SubtitleRole});
}

std::optional<IptvSeries> LibrarySeriesListModel::seriesAt(int row) const {
    if (row < 0 || row >= rowCount()) {
        return std::nullopt;
    }
    return items().at(row);
}

QString LibrarySeriesListModel::subtitle(const IptvSeries& series, const Units& units) {
    // No seasons means there is nothing to count yet, so the note stands alone, without the year.
    if (series.seasons().isEmpty()) {
        return units.loadOnOpening;
    }
    // With 2 seasons, 16 episodes and the year 2019, and English units, this gives "2 seasons · 16
    // episodes · 2019".
    QString text = QString::number(series.seasons().size()) + QLatin1Char(' ') + units.seasons +
                   QStringLiteral(" · ") + QString::number(series.totalEpisodeCount()) + QLatin1Char(' ') +
                   units.episodes;
    if (series.year()) {
        text += QStringLiteral(" · ") + QString::number(*series.year());
    }
    return text;
}

QString LibrarySeriesListModel::favoriteId(const IptvSeries& series) {
    // Seasons without episodes are passed over: if the first is empty and the second starts with
    // e5, the result is e5.
    for (const IptvSeason& season : series.seasons()) {
        if (!season.episodes.isEmpty()) {
            return season.episodes.first().id;
        }
    }
    if (!series.entryIds().isEmpty()) {
        return series.entryIds().first();
    }
    return series.key();
}

QVariant LibrarySeriesListModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) {
        return {};
    }
    const IptvSeries& s = items().at(index.row());
    switch (role) {
    case FavoriteRole:
        // Spares the walk over the series' ids when there are no favorites at all.
        if (m_favorites.isEmpty()) {
            return false;
        }
        // One matching id is enough, whichever episode it belongs to, so the flag can be true
        // although favoriteId() itself is not a favorite.
        for (const QString& id : s.entryIds()) {
            if (m_favorites.contains(id)) {
                return true;
            }
        }
        return false;
    case SubtitleRole:
        return subtitle(s, m_units);
    default:
        return GroupedSeriesListModel::data(index, role);
    }
}

QHash<int, QByteArray> LibrarySeriesListModel::roleNames() const {
    QHash<int, QByteArray> names = GroupedSeriesListModel::roleNames();
    names.insert(FavoriteRole, "favorite");
    names.insert(SubtitleRole, "subtitle");
    return names;
}

} // namespace solvanta
