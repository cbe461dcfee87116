// The live TV page's category order and channel filter over a real channel index.
#include "features/live_tv/presentation/live_channel_filter.h"
#include "support/library_entries.h"

#include <QTest>

using namespace solvanta;

namespace {

// Each channel gets the live type here, so the rows below differ only in id, name and group.
IptvEntry channel(const QString& id, const QString& name, const QString& group) {
    return test::entryInGroup(id, name, group, IptvContentType::live);
}

// Channels in the groups Sport, News, Sport, Kids (catalog order), two groups that differ only in
// letter case, and an upper-case letter outside ASCII.
QList<IptvEntry> channels() {
    // The expectations of these tests follow this order. Sport appears at c1 and again at c3, so a
    // list by first occurrence names it once, ahead of News.
    return {
        channel("c1", "Sport Eins", "Sport"),   channel("c2", "News 24", "News"),
        channel("c3", "Sportwelt", "Sport"),    channel("c4", "KiKA", "Kids"),
        channel("c5", "ARTE", "arte"),          channel("c6", "Arte HD", "Arte"),
        channel("c7", "Öffentlich", "Ökumene"),
    };
}

// Turns positions in index.groups into names. The order must come from the same index, or the
// numbers point at other groups.
QStringList groupNames(const LibraryIndex& index, const std::vector<int>& order) {
    QStringList out;
    for (int g : order) {
        out << index.groups[g];
    }
    return out;
}

} // namespace

class TestLiveChannelFilter : public QObject {
    Q_OBJECT

private slots:
    void groupOrder_data() {
        QTest::addColumn<int>("sort");
        QTest::addColumn<QStringList>("groups");
        QTest::newRow("standard: first occurrence")
            << int(LiveCategorySort::standard)
            << QStringList{"Sport", "News", "Kids", "arte", "Arte", "Ökumene"};
        // Lower-case comparison: the two "arte" groups stand together, in catalog order.
        QTest::newRow("A-Z") << int(LiveCategorySort::nameAsc)
                             << QStringList{"arte", "Arte", "Kids", "News", "Sport", "Ökumene"};
        // Not the A-Z list reversed: "arte" and "Arte" compare equal and keep their catalog order
        // in both directions, where a plain reversal would put "Arte" first. Ö sorts after Z here,
        // not next to O.
        QTest::newRow("Z-A") << int(LiveCategorySort::nameDesc)
                             << QStringList{"Ökumene", "Sport", "News", "Kids", "arte", "Arte"};
    }
    void groupOrder() {
        QFETCH(int, sort);
        QFETCH(QStringList, groups);
        const LibraryIndex index = LibraryIndex::ofEntries(channels());
        QCOMPARE(groupNames(index, orderedLiveGroups(index, LiveCategorySort(sort))), groups);
    }

    // The three groups of the example on their own.
    void sportNewsKids_data() {
        QTest::addColumn<int>("sort");
        QTest::addColumn<QStringList>("groups");
        QTest::newRow("standard") << int(LiveCategorySort::standard) << QStringList{"Sport", "News", "Kids"};
        QTest::newRow("A-Z") << int(LiveCategorySort::nameAsc) << QStringList{"Kids", "News", "Sport"};
        QTest::newRow("Z-A") << int(LiveCategorySort::nameDesc) << QStringList{"Sport", "News", "Kids"};
    }
    void sportNewsKids() {
        QFETCH(int, sort);
        QFETCH(QStringList, groups);
        // The first four channels, c1 to c4, give three groups because Sport occurs twice.
        const LibraryIndex index = LibraryIndex::ofEntries(channels().mid(0, 4));
        QCOMPARE(groupNames(index, orderedLiveGroups(index, LiveCategorySort(sort))), groups);
    }

    void visibleChannels_data() {
        QTest::addColumn<QVariant>("category");
        QTest::addColumn<QString>("search");
        QTest::addColumn<QStringList>("expected");
        // An invalid QVariant means no category at all; visibleChannels() turns it into nullopt.
        const QVariant none;
        QTest::newRow("everything") << none << "" << QStringList{"c1", "c2", "c3", "c4", "c5", "c6", "c7"};
        QTest::newRow("a group, exactly") << QVariant("Sport") << "" << QStringList{"c1", "c3"};
        // Group names match by exact case, while the search text further down ignores case.
        QTest::newRow("a group differing in case") << QVariant("sport") << "" << QStringList{};
        QTest::newRow("an unknown group") << QVariant("Film") << "" << QStringList{};
        QTest::newRow("favorites, in catalog order")
            << QVariant("__favorites__") << "" << QStringList{"c2", "c6"};
        // Watched c7, c1, c4 in that order: shown in catalog order.
        QTest::newRow("history, in catalog order")
            << QVariant("__history__") << "" << QStringList{"c1", "c4", "c7"};
        QTest::newRow("search trimmed, any case") << none << "  SPORT " << QStringList{"c1", "c3"};
        QTest::newRow("search by name, not by group") << none << "news" << QStringList{"c2"};
        QTest::newRow("search outside ASCII") << none << "öff" << QStringList{"c7"};
        // The history holds c1, c4 and c7, and of their names only "KiKA" has an "a". ARTE and
        // Arte HD match the text as well but were not watched, so both conditions must hold.
        QTest::newRow("search inside a category") << QVariant("__history__") << "a" << QStringList{"c4"};
        // Trimming leaves an empty search, which filters nothing, so the whole category stays.
        QTest::newRow("blanks only") << QVariant("Kids") << "   " << QStringList{"c4"};
    }
    void visibleChannels() {
        QFETCH(QVariant, category);
        QFETCH(QString, search);
        QFETCH(QStringList, expected);
        const QList<IptvEntry> list = channels();
        const LibraryIndex index = LibraryIndex::ofEntries(list);
        // Favorites come first, then the history. Both are given out of catalog order to show that
        // the result does not follow them, and "gone" matches no channel, so it must drop out
        // without shifting the other rows.
        const LibraryMarks marks = LibraryMarks::of(index, {"c6", "c2", "gone"}, {"c7", "c1", "c4"});
        const std::optional<QString> id =
            category.isValid() ? std::optional<QString>(category.toString()) : std::nullopt;
        // The filter returns row numbers, which idsAtRows() resolves in the list. It has to be the
        // list the index was built from.
        QCOMPARE(test::idsAtRows(list, visibleLiveChannels(index, marks, id, search)), expected);
    }
};

// No application object is created, so a test added here cannot rely on an event loop.
QTEST_APPLESS_MAIN(TestLiveChannelFilter)
#include "tst_live_channel_filter.moc"
