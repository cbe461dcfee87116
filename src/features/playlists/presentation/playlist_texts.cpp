/*
 * Builds the short texts of a playlist card from a playlist's values and the AppStrings passed in.
 * The functions keep no state, so the caller decides the language and has to ask again when it
 * changes.
 */
#include "features/playlists/presentation/playlist_texts.h"

namespace solvanta::playlist_texts {

QString formatDate(const DateTime& time) {
    const QDate date = time.toQDateTime().date();
    return QStringLiteral("%1.%2.%3")
        .arg(date.day(), 2, 10, QLatin1Char('0'))
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.year());
}

QString summary(const AppStrings& strings, const Playlist& playlist) {
    // The type's label is itself looked up in the strings before it is placed in the sentence.
    return strings.text(u"playlistSummary",
                        {{QStringLiteral("type"), strings.text(playlistTypeLabel(playlist.type()))},
                         {QStringLiteral("count"), QString::number(playlist.channelCount())},
                         {QStringLiteral("date"), formatDate(playlist.lastUpdated())}});
}

QString countsLine(const AppStrings& strings, const PlaylistContentCounts& counts) {
    // One positive count is enough for the whole line: 120, 0 and 0 still show both zeros.
    if (counts.live <= 0 && counts.movies <= 0 && counts.series <= 0) {
        return {};
    }
    // All six values go into one arg() call, so a percent sign inside a label is not taken for a
    // placeholder.
    return QStringLiteral("%1 %2 · %3 %4 · %5 %6")
        .arg(QString::number(counts.live), strings.liveTv(), QString::number(counts.movies), strings.movies(),
             QString::number(counts.series), strings.series());
}

QString embeddedFailure(const AppStrings& strings, const QString& failure) {
    // Without the isolate marks, right-to-left text around an address could reorder its
    // punctuation.
    if (!strings.isRightToLeft()) {
        return failure;
    }
    // LEFT-TO-RIGHT ISOLATE ... POP DIRECTIONAL ISOLATE
    return QChar(0x2066) + failure + QChar(0x2069);
}

QString activeBadge(const AppStrings& strings, bool active) {
    return strings.text(active ? u"AKTIV" : u"INAKTIV");
}

QString testBadge(const AppStrings& strings, bool verified) {
    return strings.text(verified ? u"GETESTET" : u"UNBESTÄTIGT");
}

QString testTip(const AppStrings& strings, bool verified) {
    return strings.text(verified ? u"Quelle bestätigt" : u"sourceTestFailed");
}

} // namespace solvanta::playlist_texts
