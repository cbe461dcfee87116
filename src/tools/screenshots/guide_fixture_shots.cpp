/*
 * Fills a guide index with invented programmes by walking fixed lists of titles and lengths.
 * Nothing is random: channel position, channel id and the given instant decide the result, so
 * reordering the ids changes the guide. Each programme starts where the previous one stops.
 */
#include "guide_fixture_shots.h"

#include <QHash>

#include <array>

namespace solvanta::screenshots {

namespace {

struct Show {
    const char* title;
    const char* subTitle;
    const char* category;
};

constexpr std::array<Show, 12> germanShows{{
    {"Tagesschau", "", "Nachrichten"},
    {"Wetter vor acht", "", "Wetter"},
    {"Der Alte", "Tod am Ufer", "Krimi"},
    {"Terra X", "Die Alpen von oben", "Dokumentation"},
    {"heute journal", "", "Nachrichten"},
    {"Sportschau", "Bundesliga am Samstag", "Sport"},
    {"Die Sendung mit der Maus", "", "Kinder"},
    {"Tatort", "Schatten über der Stadt", "Krimi"},
    {"Markt", "Was Preise verraten", "Verbraucher"},
    {"Wissen vor acht", "Warum der Himmel blau ist", "Wissen"},
    {"Kulturzeit", "", "Kultur"},
    {"Nachtcafé", "Gäste am Abend", "Gespräch"},
}};

constexpr std::array<Show, 6> arabicShows{{
    {"نشرة الأخبار", "", "أخبار"},
    {"صباح الخير يا عرب", "", "منوعات"},
    {"وثائقي: أسرار الصحراء", "الحلقة ٣", "وثائقي"},
    {"الملعب", "الدوري السعودي", "رياضة"},
    {"مسلسل: باب الحارة", "الحلقة ١٢", "دراما"},
    {"حديث المساء", "", "حوار"},
}};

// Seven lengths against twelve or six titles: when a title comes round again, it lands on a
// different place in this list.
constexpr std::array<int, 7> minutes{{30, 45, 60, 90, 25, 105, 60}};

} // namespace

std::shared_ptr<const guide::GuideIndex> generatedGuide(const QStringList& entryIds, const QDateTime& now) {
    QHash<QString, QList<guide::Programme>> byEntry;
    const QDateTime utcNow = now.toUTC();
    // From a quarter hour, a few hours back, to the end of the day after tomorrow.
    const qint64 quarter = 15 * 60;
    // The integer division rounds down to the quarter hour: 10:07 UTC becomes 10:00, and four
    // hours back gives 06:00.
    const QDateTime first =
        QDateTime::fromSecsSinceEpoch(utcNow.toSecsSinceEpoch() / quarter * quarter - 4 * 3600, Qt::UTC);
    // Local midnight at the start of the date two days ahead: on a Monday, Wednesday 00:00.
    // Programmes must start before it, but the last one may run past it.
    const QDateTime last = now.toLocalTime().date().addDays(2).startOfDay().toUTC();
    for (qsizetype c = 0; c < entryIds.size(); ++c) {
        // Positions 4, 9, 14 and so on get no entry in the map at all, not an empty list.
        if (c % 5 == 4) {
            continue;
        }
        // A case-sensitive match anywhere in the id.
        const bool arabic =
            entryIds[c].contains(QLatin1String("mbc")) || entryIds[c].contains(QLatin1String("arabiya"));
        QList<guide::Programme> programmes;
        // Each channel starts its day at a different place in the lists, with a different offset.
        QDateTime start = first.addSecs(qint64(c % 4) * 5 * 60);
        // Channel 1 begins at index 3, "Terra X" in the German list, five minutes after `first`;
        // its length index is (3 + 1) % 7 = 4, so it runs 25 minutes.
        for (int i = int(c) * 3; start < last; ++i) {
            const Show& show = arabic ? arabicShows[std::size_t(i) % arabicShows.size()]
                                      : germanShows[std::size_t(i) % germanShows.size()];
            const QDateTime stop = start.addSecs(qint64(minutes[std::size_t(i + c) % minutes.size()]) * 60);
            programmes << guide::Programme{start,
                                           stop,
                                           QString::fromUtf8(show.title),
                                           QString::fromUtf8(show.subTitle),
                                           {},
                                           QString::fromUtf8(show.category),
                                           {}};
            start = stop;
        }
        byEntry.insert(entryIds[c], programmes);
    }
    return guide::GuideIndex::fromProgrammes(std::move(byEntry), int(entryIds.size()), int(byEntry.size()),
                                             0);
}

} // namespace solvanta::screenshots
