// The movie library's filter and name orders over a real index: which items a category and a search
// let through, and in which order.
#include "features/catalog/presentation/library_index.h"
#include "support/library_entries.h"

#include <QTest>

using namespace solvanta;

namespace {

IptvEntry movie(const QString& id, const QString& name, const QString& group) {
    return test::entryInGroup(id, name, group, IptvContentType::movie);
}

// Catalog order differs from every name order; names of several lengths (one empty), upper and
// lower case, and letters outside ASCII; one group whose name holds "krimi".
QList<IptvEntry> movies() {
    return {
        movie("m1", "Zeta Nacht", "Drama"),      movie("m2", "alpha", "Drama"),
        movie("m3", "Ödland", "Krimi | Nord"),   movie("m4", "", "Drama"),
        movie("m5", "Beta", "Komödie"),          movie("m6", "NACHTZUG nach Lissabon", "Drama"),
        movie("m7", "Die lange Nacht", "Krimi"),
    };
}

} // namespace

class TestLibraryIndex : public QObject {
    Q_OBJECT

private slots:
    void visibleItems_data() {
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("search");
        QTest::addColumn<int>("sort");
        QTest::addColumn<QStringList>("expected");
        const int standard = int(MediaSort::standard);
        const int up = int(MediaSort::nameAsc);
        const int down = int(MediaSort::nameDesc);
        // Name order compares UTF-16 code units: upper case before lower case, "Ö" after both.
        QTest::newRow("everything, catalog order")
            << ""
            << "" << standard << QStringList{"m1", "m2", "m3", "m4", "m5", "m6", "m7"};
        QTest::newRow("everything, A-Z") << ""
                                         << "" << up << QStringList{"m4", "m5", "m7", "m6", "m1", "m2", "m3"};
        QTest::newRow("everything, Z-A")
            << ""
            << "" << down << QStringList{"m3", "m2", "m1", "m6", "m7", "m5", "m4"};
        // The search is trimmed and folded; it matches any part of a name in any letter case.
        QTest::newRow("search, catalog order") << ""
                                               << " nacht " << standard << QStringList{"m1", "m6", "m7"};
        QTest::newRow("search, A-Z") << ""
                                     << "NACHT" << up << QStringList{"m7", "m6", "m1"};
        QTest::newRow("search, Z-A") << ""
                                     << "nacht" << down << QStringList{"m1", "m6", "m7"};
        // "Komödie" holds it too, so Beta comes with its group.
        QTest::newRow("search outside ASCII") << ""
                                              << "ÖD" << up << QStringList{"m5", "m3"};
        // A group whose name holds the search lets all its items through.
        QTest::newRow("search matches a group") << ""
                                                << "krimi" << up << QStringList{"m7", "m3"};
        QTest::newRow("group and search, Z-A") << "Drama"
                                               << "nacht" << down << QStringList{"m1", "m6"};
        QTest::newRow("group, A-Z") << "Drama"
                                    << "" << up << QStringList{"m4", "m6", "m1", "m2"};
        QTest::newRow("unknown group") << "Western"
                                       << "" << up << QStringList{};
        QTest::newRow("favorites, A-Z") << favoritesCategoryId << "" << up << QStringList{"m5", "m2"};
        QTest::newRow("history, Z-A") << historyCategoryId << "" << down << QStringList{"m3", "m1", "m4"};
        QTest::newRow("no match") << ""
                                  << "xyz" << up << QStringList{};
    }
    void visibleItems() {
        QFETCH(QString, category);
        QFETCH(QString, search);
        QFETCH(int, sort);
        QFETCH(QStringList, expected);
        const QList<IptvEntry> list = movies();
        const LibraryIndex index = LibraryIndex::ofEntries(list);
        const LibraryMarks marks = LibraryMarks::of(index, {"m5", "m2", "gone"}, {"m1", "m3", "m4"});
        const LibraryQuery query{category.isEmpty() ? std::nullopt : std::optional<QString>(category), search,
                                 MediaSort(sort)};
        QCOMPARE(test::idsAtRows(list, solvanta::visibleItems(index, marks, query)), expected);
    }
};

QTEST_GUILESS_MAIN(TestLibraryIndex)
#include "tst_library_index.moc"
