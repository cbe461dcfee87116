/*
 * Builds a fixed list of series by cycling through small text and color tables with remainders, so
 * the data is the same in every run. items() builds the list on its first call and hands out a
 * reference to it; findById() searches that list.
 */
#include "features/series/data/demo_series.h"

namespace solvanta {

namespace {

// makeItems() reads indexes 0 to 14, so the table must keep at least 15 titles.
const char16_t* const titles[] = {
    u"Nordlicht",      u"Zeitlos",        u"Verborgene Spuren", u"Grenzland", u"Signal",
    u"Die Archivarin", u"Morgenrot",      u"Unter uns",         u"Der Kreis", u"Küstenwache Nord",
    u"Parallel",       u"Letzte Instanz", u"Die Passage",       u"Neonstadt", u"Fernweh"};

struct Kind {
    const char16_t* genre1;
    const char16_t* genre2;
    QRgb from;
    QRgb to;
};
const Kind kinds[] = {
    {u"Mystery", u"Drama", 0xFF15233C, 0xFF1B8CA8},
    {u"Science-Fiction", u"Drama", 0xFF172A46, 0xFF745B9E},
    {u"Krimi", u"Thriller", 0xFF0E2730, 0xFF477363},
    {u"Drama", u"Krimi", 0xFF242419, 0xFF8A7844},
    {u"Science-Fiction", u"Mystery", 0xFF101B2E, 0xFF3A65A8},
};

// A season has at most 2 + 6 = 8 episodes, exactly the size of this table; longer seasons need
// more titles here.
const char16_t* const episodeTitles[] = {u"Der Anfang",  u"Neue Spuren", u"Gegen die Zeit", u"Die Verbindung",
                                         u"Kein Zurück", u"Wendepunkt",  u"Das Signal",     u"Ankunft"};

const char16_t* const seriesDescription =
    u"Eine atmosphärische Serie über Menschen, Entscheidungen und ein Geheimnis, das mit jeder Folge eine "
    u"neue Seite zeigt.";

const char16_t* const episodeDescription =
    u"Neue Hinweise verändern die Lage und stellen die bisherigen Gewissheiten der Beteiligten infrage.";

QList<SeriesItem> makeItems() {
    QList<SeriesItem> out;
    for (int i = 0; i < 15; ++i) {
        const Kind& kind = kinds[i % 5];
        SeriesItem item;
        item.id = QStringLiteral("series-%1").arg(i);
        item.title = QString::fromUtf16(titles[i]);
        item.description = QString::fromUtf16(seriesDescription);
        item.genres = {QString::fromUtf16(kind.genre1), QString::fromUtf16(kind.genre2)};
        item.colors = {QColor::fromRgba(kind.from), QColor::fromRgba(kind.to)};
        item.year = 2022 + i % 5;
        // Ratings climb from 7.3 to 8.6 in steps of 0.1; the last series, with i = 14, starts
        // again at 7.3.
        item.rating = 7.3 + (i % 14) / 10.0;
        // Gives 2 to 4 seasons of 6 to 8 episodes. For i = 5 there are 4 seasons, with 8, 6, 7 and
        // 8 episodes.
        const int seasonCount = i % 3 + 2;
        for (int j = 0; j < seasonCount; ++j) {
            DemoSeason season;
            season.name = QStringLiteral("Staffel %1").arg(j + 1);
            const int episodeCount = (i + j) % 3 + 6;
            for (int n = 0; n < episodeCount; ++n) {
                DemoEpisode e;
                e.title = QString::fromUtf16(episodeTitles[n]);
                e.description = QString::fromUtf16(episodeDescription);
                e.number = n + 1;
                e.durationMinutes = 43 + n % 5;
                // Only the first episode of the first season counts as partly watched.
                e.progress = (j == 0 && n == 0) ? 0.64 : 0.0;
                season.episodes.append(std::move(e));
            }
            item.seasons.append(std::move(season));
        }
        out.append(std::move(item));
    }
    return out;
}

} // namespace

const QList<SeriesItem>& DemoSeries::items() {
    // A function-local static is initialized once, even when several threads make the first call
    // together.
    static const QList<SeriesItem> all = makeItems();
    return all;
}

// Compares ids exactly, including case, and returns a copy, so changes to the result do not reach
// the shared list. An unknown id gives nullopt.
std::optional<SeriesItem> DemoSeries::findById(const QString& id) {
    for (const SeriesItem& item : items()) {
        if (item.id == id) {
            return item;
        }
    }
    return std::nullopt;
}

} // namespace solvanta
