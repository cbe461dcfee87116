/*
 * Checks that the list models for entries and grouped series follow a CatalogController with as
 * few resets as possible. The controller runs on fake sources: one fixed playlist, and an import
 * whose entries and failure are read from a shared FakeImport. A test changes that object, awaits
 * a refresh, and then compares the model's rows and the number of signals its spies counted. The
 * controller is made with false, so the catalog stays empty until a test refreshes it.
 */
#include "core/app_error.h"
#include "features/catalog/presentation/catalog_entry_list_model.h"
#include "features/catalog/presentation/grouped_series_list_model.h"
#include "support/await_task.h"
#include "support/temp_data_dir.h"
#include "support/test_sealing.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace solvanta;

namespace {

IptvEntry entry(const QString& id, IptvContentType type, const QString& name, std::optional<int> year = {}) {
    IptvEntry::Fields f;
    f.id = id;
    f.name = name;
    f.url = QStringLiteral("http://streams/") + id;
    f.group = QStringLiteral("Group ") + id.left(1);
    f.logoUrl = QStringLiteral("http://logos/") + id + QStringLiteral(".png");
    f.type = type;
    f.year = year;
    return IptvEntry(std::move(f));
}

// One playlist, whose import reports progress three times and then gives `entries`, or fails.
struct FakeImport {
    // Both fields are read when an import starts, so a change takes effect with the next refresh.
    QList<IptvEntry> entries;
    bool fail = false;
};

// The parameters are taken by value because a coroutine keeps its own copies of them; references
// could dangle once it is suspended. An exception thrown here is held by the task and reaches
// whoever awaits it.
QCoro::Task<CatalogImportResult> fakeImport(QList<IptvEntry> entries, bool fail,
                                            CatalogController::ProgressCallback onProgress) {
    // The three steps are independent of the number of entries; they only cause state changes that
    // must not reset a model.
    for (qsizetype n = 1; n <= 3; ++n) {
        onProgress(n);
    }
    if (fail) {
        // The address carries a password on purpose: operationsReportTheirEnd checks that it does
        // not reach the reported error.
        throw AppError::download(QStringLiteral("Download failed"),
                                 QStringLiteral("http://h/get.php?password=secret"));
    }
    co_return CatalogImportResult{entries, entries.size()};
}

QCoro::Task<QList<Playlist>> onePlaylist() {
    co_return QList<Playlist>{Playlist(Playlist::Fields{.id = QStringLiteral("p1"),
                                                        .name = QStringLiteral("P1"),
                                                        .source = QStringLiteral("http://h/list.m3u")})};
}

CatalogController::Sources fakeSources(std::shared_ptr<FakeImport> import) {
    CatalogController::Sources sources;
    sources.loadPlaylists = [] {
        return onePlaylist();
    };
    // The lambda is a plain function that passes copies on to the coroutine. Were it a coroutine
    // itself, its captured pointer would live in the lambda object and could be gone when the body
    // resumes.
    sources.importPlaylist = [import](Playlist, CatalogController::ProgressCallback onProgress) {
        return fakeImport(import->entries, import->fail, std::move(onProgress));
    };
    return sources;
}

// Finds the role by its name, as QML does, and reads it from every row in order. A misspelt name
// makes key() return 0, the display role, so the comparison fails rather than the lookup.
QStringList column(const QAbstractItemModel& model, const QByteArray& role) {
    const int r = model.roleNames().key(role);
    QStringList out;
    for (int row = 0; row < model.rowCount(); ++row) {
        out << model.data(model.index(row, 0), r).toString();
    }
    return out;
}

} // namespace

// The list models of the catalog screens: each follows the controller with one reset per replaced
// list, none for progress or errors, and holds the controller's own list.
class CatalogListModelsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TempDataDir> m_dir;
    // Shared with the lambda inside the controller's sources, which is how a test's changes reach
    // the import.
    std::shared_ptr<FakeImport> m_import;
    std::unique_ptr<CatalogController> m_catalog;

private slots:
    void init() {
        m_dir = std::make_unique<test::TempDataDir>();
        test::installKeyFileSealingAt(m_dir->root() + QStringLiteral("/key"));
        m_import = std::make_shared<FakeImport>();
        // The types are mixed, so a filtered list also shows whether catalog order is kept. The
        // three Dark entries make one series with two seasons.
        m_import->entries = {
            entry("l1", IptvContentType::live, "Eins"),
            entry("m1", IptvContentType::movie, "Film", 1999),
            entry("s1", IptvContentType::series, "Dark S01E02"),
            entry("l2", IptvContentType::live, "Zwei"),
            entry("s2", IptvContentType::series, "Dark S01E01"),
            entry("s3", IptvContentType::series, "Dark S02E01"),
        };
        m_catalog = std::make_unique<CatalogController>(fakeSources(m_import), false);
    }
    void cleanup() {
        // The controller goes before the directory its files are in. The models hold only a raw
        // pointer to it, but as locals of the tests they are already gone.
        m_catalog.reset();
        m_dir.reset();
    }

    void entriesResetOncePerReplacedList_data() {
        QTest::addColumn<QString>("contentType");
        QTest::addColumn<QStringList>("ids");
        QTest::newRow("whole catalog") << "" << QStringList{"l1", "m1", "s1", "l2", "s2", "s3"};
        QTest::newRow("live") << "live" << QStringList{"l1", "l2"};
        QTest::newRow("movies") << "movie" << QStringList{"m1"};
        // Series are not among the types this model lists, so the result is empty even though the
        // catalog has three series entries.
        QTest::newRow("other type") << "series" << QStringList{};
    }
    void entriesResetOncePerReplacedList() {
        QFETCH(QString, contentType);
        QFETCH(QStringList, ids);
        CatalogEntryListModel model;
        // Watches the model's signals and structure during the whole test and reports any
        // inconsistency as a test failure.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setContentType(contentType);
        model.setCatalog(m_catalog.get());
        // The spies are attached after the setup calls, so a reset caused by those is not counted.
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        QSignalSpy states(m_catalog.get(), &CatalogController::stateChanged);

        // A visible import: loading, three progress steps and the result are five state changes.
        test::awaitTask(m_catalog->refresh());
        QVERIFY(states.count() >= 5);
        // Going from an empty list to an empty list is no replacement, so the "other type" row
        // expects no reset.
        QCOMPARE(resets.count(), ids.isEmpty() ? 0 : 1);
        QCOMPARE(column(model, "entryId"), ids);
        QCOMPARE(model.count(), ids.size());
        // The controller's own list, not a copy of it.
        const QList<IptvEntry>& own = contentType.isEmpty()                  ? m_catalog->state().entries
                                      : contentType == QLatin1String("live") ? m_catalog->liveEntries()
                                                                             : m_catalog->movieEntries();
        // For "other type" the comparison list is the movie list, which the empty model must not
        // share.
        QCOMPARE(model.entries().isSharedWith(own), !ids.isEmpty());

        // A failed import keeps the entries: no reset.
        m_import->fail = true;
        test::awaitTask(m_catalog->refresh());
        QVERIFY(!m_catalog->errorText().isEmpty());
        QCOMPARE(resets.count(), ids.isEmpty() ? 0 : 1);

        // A new catalog: one more reset.
        m_import->fail = false;
        // Removes l1 and m1 and leaves s1, l2, s2, s3. The live list shrinks to l2 and the movie
        // list to nothing, and both count as replaced.
        m_import->entries.removeFirst();
        m_import->entries.removeFirst();
        test::awaitTask(m_catalog->refresh());
        QCOMPARE(resets.count(), ids.isEmpty() ? 0 : 2);

        // Another content type takes another list at once.
        model.setContentType(QStringLiteral("live"));
        // Holds for every data row: after the removal l2 is the one live entry left.
        QCOMPARE(column(model, "entryId"), QStringList{"l2"});
    }

    void entryRoles() {
        CatalogEntryListModel model;
        // No content type is set, so the rows are the whole catalog: l1 at 0, m1 at 1, s1 at 2.
        model.setCatalog(m_catalog.get());
        test::awaitTask(m_catalog->refresh());
        const auto value = [&model](int row, const QByteArray& role) {
            return model.data(model.index(row, 0), model.roleNames().key(role));
        };
        QCOMPARE(value(1, "name").toString(), QStringLiteral("Film"));
        QCOMPARE(value(1, "group").toString(), QStringLiteral("Group m"));
        QCOMPARE(value(1, "logoUrl").toString(), QStringLiteral("http://logos/m1.png"));
        QCOMPARE(value(1, "contentType").toString(), QStringLiteral("movie"));
        QCOMPARE(value(1, "year").toInt(), 1999);
        QCOMPARE(value(1, "url").toString(), QStringLiteral("http://streams/m1"));
        // No year is undefined in QML, not 0.
        QVERIFY(!value(0, "year").isValid());
        QCOMPARE(value(2, "contentType").toString(), QStringLiteral("series"));
    }

    void seriesResetOncePerReplacedList() {
        GroupedSeriesListModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setCatalog(m_catalog.get());
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        test::awaitTask(m_catalog->refresh());
        QCOMPARE(resets.count(), 1);
        // Episodes S01E02, S01E01 and S02E01 collapse into one row with 2 seasons and 3 episodes.
        QCOMPARE(model.count(), 1);
        const auto value = [&model](const QByteArray& role) {
            return model.data(model.index(0, 0), model.roleNames().key(role));
        };
        QCOMPARE(value("title").toString(), QStringLiteral("Dark"));
        QCOMPARE(value("seriesKey").toString(), m_catalog->groupedSeries().at(0).key());
        QCOMPARE(value("seasonCount").toInt(), 2);
        QCOMPARE(value("episodeCount").toInt(), 3);
        QVERIFY(!value("year").isValid());

        m_import->fail = true;
        test::awaitTask(m_catalog->refresh());
        // The failed import leaves the series list as it was, so the count stays at 1.
        QCOMPARE(resets.count(), 1);

        // A catalog without series empties the model.
        m_import->fail = false;
        m_import->entries = {entry("l1", IptvContentType::live, "Eins")};
        test::awaitTask(m_catalog->refresh());
        QCOMPARE(resets.count(), 2);
        QCOMPARE(model.count(), 0);
    }

    // Operations started from QML end with their number and, on failure, the reason.
    void operationsReportTheirEnd() {
        // The spy has to exist before the request, or an early end could be missed.
        QSignalSpy finished(m_catalog.get(), &CatalogController::operationFinished);
        // The number is returned at once, while the end arrives later through the signal; the
        // number is what ties the two together.
        const int first = m_catalog->requestRefresh();
        QTRY_COMPARE(finished.count(), 1);
        QCOMPARE(finished.at(0).at(0).toInt(), first);
        QCOMPARE(finished.at(0).at(1).toString(), QString());

        m_import->fail = true;
        const int second = m_catalog->requestRefresh(true);
        // Numbers rise by one per request, so two operations in a row can be told apart.
        QCOMPARE(second, first + 1);
        QTRY_COMPARE(finished.count(), 2);
        QCOMPARE(finished.at(1).at(0).toInt(), second);
        const QString error = finished.at(1).at(1).toString();
        QVERIFY2(error.contains(QStringLiteral("Download failed")), qPrintable(error));
        // The reason names the failure but not the password in its address.
        QVERIFY2(!error.contains(QStringLiteral("secret")), qPrintable(error));
        // The six entries of the first, successful refresh survive the second.
        QCOMPARE(m_catalog->state().entries.size(), 6);
    }
};

// List models are read here without any view, so no graphical application is needed.
QTEST_GUILESS_MAIN(CatalogListModelsTest)
#include "tst_catalog_list_models.moc"
