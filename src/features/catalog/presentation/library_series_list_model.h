#pragma once

#include "features/catalog/presentation/grouped_series_list_model.h"

#include <QSet>
#include <QtQml/qqmlregistration.h>

namespace solvanta {

// The series a library's view model chose to show, with what a series tile needs beyond the
// series: whether one of its entries is a favorite and its subtitle (seasons, episodes and year,
// or the note that seasons load on opening). A new list is one reset; a change of the favorites
// or of the unit texts only updates those roles.
class LibrarySeriesListModel : public GroupedSeriesListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Published by the page's view model")

public:
    enum Role {
        FavoriteRole = EpisodeCountRole + 100,
        SubtitleRole,
    };
    Q_ENUM(Role)

    // The texts the subtitle is made of, in the current language.
    struct Units {
        QString seasons;
        QString episodes;
        QString loadOnOpening;
        bool operator==(const Units&) const = default;
    };

    explicit LibrarySeriesListModel(QObject* parent = nullptr);

    void show(QList<IptvSeries> series);
    void setFavoriteIds(QSet<QString> ids);
    void setUnits(Units units);
    std::optional<IptvSeries> seriesAt(int row) const;

    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    static QString subtitle(const IptvSeries& series, const Units& units);
    // The one entry id the star of a series toggles: the first episode of the first season that
    // has episodes; else the series' first entry; else the series key.
    static QString favoriteId(const IptvSeries& series);

private:
    QSet<QString> m_favorites;
    Units m_units;
};

} // namespace solvanta
