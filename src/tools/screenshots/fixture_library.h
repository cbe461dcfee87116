#pragma once

#include <QString>
#include <QTcpServer>
#include <QTemporaryDir>

namespace solvanta::screenshots {

// A small catalog for the library screens, with artwork from a web server on the loopback address:
// a data directory (APPDATA points at it while the object lives) holding one playlist that expires
// soon, its catalog cache with movies, a grouped series and live channels, watch progress and a
// channel start. Set it up before anything reads the data directory.
class FixtureLibrary {
public:
    FixtureLibrary();
    ~FixtureLibrary();

    // False when the data could not be written; `error` says why.
    bool setUp(QString* error);

    static QString movieId() { return QStringLiteral("fx-movie-1"); }
    static QString seriesKey() { return QStringLiteral("tmdb:777"); }

private:
    QTemporaryDir m_dir;
    QByteArray m_oldAppData;
    QTcpServer m_artwork;
};

} // namespace solvanta::screenshots
