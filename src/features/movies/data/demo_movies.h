#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace solvanta {

// A built-in demonstration movie: shown by the movie detail page when its id names no movie of the
// catalog. Immutable.
struct Movie {
    QString id;
    QString title;
    QString description;
    int year = 0;
    int durationMinutes = 0;
    QStringList genres;
    double rating = 0;
    QList<QColor> colors; // two
    bool isNew = false;

    // Whole hours, "h ", the remaining minutes with two digits, "m": 128 minutes give "2h 08m".
    QString durationLabel() const;

    bool operator==(const Movie&) const = default;
};

class DemoMovies {
public:
    // The 20 demonstration movies, made on first use.
    static const QList<Movie>& items();
    // The first movie with that id, or none.
    static std::optional<Movie> findById(const QString& id);
};

} // namespace solvanta
