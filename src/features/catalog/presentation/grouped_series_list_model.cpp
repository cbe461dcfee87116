#include "features/catalog/presentation/grouped_series_list_model.h"

namespace solvanta {

GroupedSeriesListModel::GroupedSeriesListModel(QObject* parent)
    : QAbstractListModel(parent) {
}

void GroupedSeriesListModel::setCatalog(CatalogController* catalog) {
    if (catalog == m_catalog) {
        return;
    }
    if (m_catalog) {
        disconnect(m_catalog, nullptr, this, nullptr);
    }
    m_catalog = catalog;
    if (m_catalog) {
        connect(m_catalog, &CatalogController::stateChanged, this, &GroupedSeriesListModel::follow);
    }
    emit catalogChanged();
    follow();
}

void GroupedSeriesListModel::follow() {
    QList<IptvSeries> next = m_catalog ? m_catalog->groupedSeries() : QList<IptvSeries>();
    // The controller replaces the list whole when it changes, so the same list means no change.
    if (next.isSharedWith(m_series) || (next.isEmpty() && m_series.isEmpty())) {
        return;
    }
    const bool countChanges = next.size() != m_series.size();
    beginResetModel();
    m_series = std::move(next);
    endResetModel();
    if (countChanges) {
        emit countChanged();
    }
}

int GroupedSeriesListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_series.size());
}

QVariant GroupedSeriesListModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) {
        return {};
    }
    const IptvSeries& s = m_series.at(index.row());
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
