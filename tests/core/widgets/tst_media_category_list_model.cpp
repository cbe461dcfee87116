/*
 * Checks how counts are shortened to thousands with one decimal, and how the list model reacts
 * when its categories, selection and filter change. The abbreviation test is fed row by row from
 * its data function and needs no model. The other test drives one model through a fixed sequence,
 * so its later checks rely on the selection and filter that earlier steps left behind.
 */
#include "core/widgets/media_category_list_model.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

using namespace solvanta;

// The sidebar's list: counts as the sidebar writes them, the filter and the selection.
class MediaCategoryListModelTest : public QObject {
    Q_OBJECT

    static QList<MediaCategory> categories() {
        // Row order matters, because the checks address rows by number. The first item has no id
        // and stands for everything; the last has a label unlike its id, with a non-ASCII capital
        // for the filter to fold.
        return {
            {std::nullopt, QStringLiteral("Alle Filme"), 2250, QStringLiteral("grid")},
            {QStringLiteral("__favorites__"), QStringLiteral("Favoriten"), 3, QStringLiteral("starOutline")},
            {QStringLiteral("Action"), QStringLiteral("Action"), 1250, QString()},
            {QStringLiteral("Ärzte"), QStringLiteral("ÄRZTE Serien"), 999, QString()},
        };
    }

private slots:
    void abbreviation_data() {
        QTest::addColumn<qint64>("count");
        QTest::addColumn<QString>("text");
        QTest::newRow("0") << qint64(0) << "0";
        QTest::newRow("999") << qint64(999) << "999";
        QTest::newRow("1000") << qint64(1000) << "1.0k";
        QTest::newRow("1049") << qint64(1049) << "1.0k";
        // The expected text follows the binary value of count / 1000: 1.05 is stored slightly
        // above the middle and gives 1.1, while 1.15 is stored slightly below and gives 1.1 too. A
        // value such as 1.25 is an exact tie and goes up.
        QTest::newRow("1050: held above the middle") << qint64(1050) << "1.1k";
        QTest::newRow("1150: held below the middle") << qint64(1150) << "1.1k";
        QTest::newRow("1250: exact tie, larger") << qint64(1250) << "1.3k";
        QTest::newRow("1350: held above") << qint64(1350) << "1.4k";
        QTest::newRow("1450: held below") << qint64(1450) << "1.4k";
        QTest::newRow("1750: exact tie") << qint64(1750) << "1.8k";
        QTest::newRow("2250: exact tie") << qint64(2250) << "2.3k";
        QTest::newRow("25400") << qint64(25400) << "25.4k";
        QTest::newRow("10050") << qint64(10050) << "10.1k";
        QTest::newRow("999999") << qint64(999999) << "1000.0k";
    }
    void abbreviation() {
        QFETCH(qint64, count);
        QFETCH(QString, text);
        QCOMPARE(abbreviatedCount(count), text);
    }

    void filterSelectionAndSpokenLabel() {
        MediaCategoryListModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setCategories(categories());
        QCOMPARE(model.rowCount(), 4);
        const auto at = [&](int row, int role) {
            return model.data(model.index(row), role);
        };
        QCOMPARE(at(0, MediaCategoryListModel::CountTextRole).toString(), QStringLiteral("2.3k"));
        // The spoken label carries the full count, not the shortened 1.3k.
        QCOMPARE(at(2, MediaCategoryListModel::AccessibleLabelRole).toString(),
                 QStringLiteral("Action, 1250 Inhalte"));
        QVERIFY(!at(0, MediaCategoryListModel::CategoryIdRole).isValid());
        // No selection: the item that shows everything is the selected one.
        QCOMPARE(at(0, MediaCategoryListModel::SelectedRole).toBool(), true);
        QCOMPARE(at(2, MediaCategoryListModel::SelectedRole).toBool(), false);

        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        model.setSelectedId(QStringLiteral("Action"));
        // Moving the selection from row 0 to row 2 must arrive as one signal; one per row would
        // count 2.
        QCOMPARE(changed.count(), 1);
        QCOMPARE(at(0, MediaCategoryListModel::SelectedRole).toBool(), false);
        QCOMPARE(at(2, MediaCategoryListModel::SelectedRole).toBool(), true);

        // Lower-cased and trimmed, matched inside the label.
        model.setFilterText(QStringLiteral("  ärzte "));
        QCOMPARE(model.rowCount(), 1);
        QCOMPARE(at(0, MediaCategoryListModel::LabelRole).toString(), QStringLiteral("ÄRZTE Serien"));
        // Folded to "te", this occurs in Favoriten and in ÄRZTE Serien, but not in Alle Filme or
        // Action.
        model.setFilterText(QStringLiteral("TE"));
        QCOMPARE(model.rowCount(), 2);
        model.setFilterText(QString());
        QCOMPARE(model.rowCount(), 4);

        // New counts for the same items keep the rows (no reset).
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        // The filter had to be emptied first: row 1 is Favoriten only in the full list.
        QList<MediaCategory> next = categories();
        next[1].count = 4;
        model.setCategories(next);
        QCOMPARE(resets.count(), 0);
        QCOMPARE(at(1, MediaCategoryListModel::CountRole).toLongLong(), 4);
    }
};

QTEST_MAIN(MediaCategoryListModelTest)
#include "tst_media_category_list_model.moc"
