#pragma once

#include <QByteArray>
#include <QString>

// Generates catalog data shaped like what Xtream servers hand out, so the import benchmarks run on
// realistic input without shipping large files: live channels, movies and series episodes with
// German and Arabic names, the usual attributes, player option lines, and the player API's JSON.
namespace solvanta::bench {

// An "m3u_plus" export with `entries` entries (about 280 bytes each).
QByteArray generateXtreamM3u(int entries, quint32 seed = 1);

// Player API answers of one account.
struct XtreamAnswers {
    QByteArray liveStreams;
    QByteArray vodStreams;
    QByteArray liveCategories;
    QByteArray vodCategories;
};
XtreamAnswers generateXtreamAnswers(int liveChannels, int movies, quint32 seed = 1);

} // namespace solvanta::bench
