/*
 * Serves the grouped series of a catalog controller to Qt views, one row per series. setCatalog()
 * gives follow() to followController and also calls it directly; follow() hands the list to
 * replaceItems(), and data() reads the rows back through items().
 */
#include "features/catalog/presentation/grouped_series_list_model.h"

#include "core/follow_controller.h"

namespace solvanta {

GroupedSeriesListModel::GroupedSeriesListModel(QObject* parent)
    : SharedListModel(parent) {
}

void GroupedSeriesListModel::setCatalog(CatalogController* catalog) {
    if (followController(m_catalog, catalog, this, &GroupedSeriesListModel::follow)) {
        emit catalogChanged();
        follow();
    }
}

void GroupedSeriesListModel::follow() {
    // QPointer turns null once the controller is destroyed, so a late call empties the rows
    // instead of reading a dead object.
    replaceItems(m_catalog ? m_catalog->groupedSeries() : QList<IptvSeries>());
}

QVariant GroupedSeriesListModel::data(const QModelIndex& index, int role) const {
    // Turns away invalid, out-of-range and child indexes, so the unguarded at() below gets a row
    // that exists.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) {
        return {};
    }
    const IptvSeries& s = items().at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case TitleRole:
        return s.title();
    case SeriesKeyRole:
        return s.key();
    case GroupRole:
        return s.group();
    case PosterUrlRole:
        return s.posterUrl();
    case YearRole:
        return s.year() ? QVariant(*s.year()) : QVariant();
    case SeasonCountRole:
        return int(s.seasons().size());
    case EpisodeCountRole:
        return s.totalEpisodeCount();
    default:
        return {};
    }
}

QHash<int, QByteArray> GroupedSeriesListModel::roleNames() const {
    return {
        {SeriesKeyRole, "seriesKey"},       {TitleRole, "title"}, {GroupRole, "group"},
        {PosterUrlRole, "posterUrl"},       {YearRole, "year"},   {SeasonCountRole, "seasonCount"},
        {EpisodeCountRole, "episodeCount"},
    };
}

} // namespace solvanta
