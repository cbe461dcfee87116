/*
 * Builds a fixed catalog of 52 entries and stores it together with the playlist it belongs to. The
 * entries carry ids that begin with "p1:", and writeLibraryFixture saves playlist and catalog
 * under that same id, so the two have to change together. The order of the entries is fixed, and
 * the poster numbers follow from it.
 */
#include "support/library_fixture.h"

#include "features/catalog/data/catalog_store.h"
#include "features/playlists/data/playlist_store.h"
#include "support/await_task.h"

namespace solvanta::test {

namespace {

IptvEntry make(const QString& id, IptvContentType type, const QString& name, const QString& group,
               const QString& logo, std::optional<int> year = std::nullopt) {
    IptvEntry::Fields f;
    f.id = QStringLiteral("p1:") + id;
    f.name = name;
    // The host lies in the reserved "invalid" domain, which does not resolve, so playing an entry
    // by accident reaches no real server.
    f.url = QStringLiteral("http://streams.invalid/") + id + QStringLiteral(".ts");
    f.group = group;
    f.type = type;
    f.logoUrl = logo;
    f.year = year;
    return IptvEntry(std::move(f));
}

} // namespace

QList<IptvEntry> libraryFixtureEntries(const QString& artworkBase) {
    int poster = 0;
    // Counts on even when the base is empty, and hands out numbers in call order. The four films
    // before the loop take 1 to 4, the loop takes 5 to 36 and the episodes 37 to 42; an entry
    // inserted with artwork shifts the numbers after it.
    const auto logo = [&]() -> QString {
        ++poster;
        return artworkBase.isEmpty() ? QString()
                                     : artworkBase + QStringLiteral("/poster/") + QString::number(poster) +
                                           QStringLiteral(".png");
    };
    QList<IptvEntry> out;
    out << make(QStringLiteral("live/1"), IptvContentType::live, QStringLiteral("Das Erste HD"),
                QStringLiteral("DE Sender"), QString());
    out << make(QStringLiteral("movie/knight"), IptvContentType::movie, QStringLiteral("The Dark Knight"),
                QStringLiteral("Action"), logo(), 2008);
    out << make(QStringLiteral("movie/drama1"), IptvContentType::movie, QStringLiteral("Abendlicht"),
                QStringLiteral("Drama"), logo(), 2019);
    out << make(QStringLiteral("movie/kids1"), IptvContentType::movie, QStringLiteral("Bärenstark"),
                QStringLiteral("Kinder"), logo());
    out << make(QStringLiteral("movie/drama2"), IptvContentType::movie, QStringLiteral("Zeitlos"),
                QStringLiteral("Drama"), logo(), 2021);
    out << make(QStringLiteral("live/2"), IptvContentType::live, QStringLiteral("Al Jazeera"),
                QStringLiteral("AR Sender"), QString());
    // Enough action films to scroll the grid at any window size.
    for (int i = 1; i <= 40; ++i) {
        // Number 7 becomes "Action Film 07" of 2007; the padding to two digits makes sorting by
        // name agree with sorting by number. Each fifth film has no artwork, 8 of the 40, and the
        // years run from 2000 (number 20) to 2019 (number 19).
        out << make(QStringLiteral("movie/action%1").arg(i, 2, 10, QLatin1Char('0')), IptvContentType::movie,
                    QStringLiteral("Action Film %1").arg(i, 2, 10, QLatin1Char('0')),
                    QStringLiteral("Action"), i % 5 == 0 ? QString() : logo(), 2000 + i % 20);
    }
    // Season and episode appear only in the names; the entries carry no separate fields for them.
    const struct {
        const char* id;
        const char* name;
        const char* group;
    } episodes[] = {
        {"series/dark-s1e1", "Dark S01E01", "Serien DE"},
        {"series/dark-s1e2", "Dark S01E02", "Serien DE"},
        {"series/dark-s2e1", "Dark S02E01", "Serien DE"},
        {"series/lost-s1e1", "Lost S01E01", "Serien EN"},
        {"series/lost-s1e2", "Lost S01E02", "Serien EN"},
        {"series/babylon-s1e1", "Babylon Berlin S01E01", "Serien DE"},
    };
    for (const auto& e : episodes) {
        out << make(QString::fromLatin1(e.id), IptvContentType::series, QString::fromUtf8(e.name),
                    QString::fromUtf8(e.group), logo());
    }
    return out;
}

void writeLibraryFixture(const QList<IptvEntry>& entries, const QString& playlistSource) {
    // Each save is awaited, so both are finished when this returns, and an exception from a store
    // reaches the calling test.
    awaitTask(PlaylistStore::save({Playlist(Playlist::Fields{.id = QStringLiteral("p1"),
                                                             .name = QStringLiteral("Fixture"),
                                                             .type = PlaylistType::m3uUrl,
                                                             .source = playlistSource,
                                                             .enabled = true})}));
    awaitTask(CatalogStore::save(entries, QStringLiteral("p1")));
}

} // namespace solvanta::test
