#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace solvanta {

// The built-in demonstration series the series detail page shows when an id names no catalog series.
struct DemoEpisode {
    QString title;
    QString description;
    int number = 1;
    int durationMinutes = 0;
    double progress = 0; // watched fraction, 0 to 1
};

struct DemoSeason {
    QString name;
    QList<DemoEpisode> episodes;
};

struct SeriesItem {
    QString id;
    QString title;
    QString description;
    int year = 0;
    QStringList genres;
    QList<QColor> colors; // two
    QList<DemoSeason> seasons;
    double rating = 0;
};

class DemoSeries {
public:
    // The 15 demonstration series, made on first use.
    static const QList<SeriesItem>& items();
    static std::optional<SeriesItem> findById(const QString& id);
};

} // namespace solvanta
