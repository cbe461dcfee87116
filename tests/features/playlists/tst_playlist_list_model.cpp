/*
 * Checks a list model against a real controller and a real store in a temporary directory. Each
 * test starts from two saved playlists, the first active and the second not, loaded by the
 * controller and then handed to the model. Operations return a number at once and report their end
 * through a signal carrying that number and an error text. After each one the tests compare three
 * views that have to agree: the signals sent, the rows of the model and the ids in the store.
 */
#include "features/playlists/data/playlist_store.h"
#include "features/playlists/presentation/playlist_list_model.h"
#include "support/await_task.h"
#include "support/temp_data_dir.h"
#include "support/test_sealing.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace solvanta;

namespace {

// Only id, active state and source vary. The name is the id in capitals, so a shows as A, and the
// three content counts differ from each other so that mixed-up roles are noticed.
Playlist playlist(const QString& id, bool enabled, const QString& source) {
    return Playlist(Playlist::Fields{.id = id,
                                     .name = id.toUpper(),
                                     .source = source,
                                     .channelCount = 12,
                                     .enabled = enabled,
                                     .verified = true,
                                     .statusMessage = QStringLiteral("OK"),
                                     .contentCounts = {.live = 3, .movies = 2, .series = 1}});
}

} // namespace

// The playlist list of the screens follows the controller with one reset per published list, and
// the controller's operations called from QML tell how they ended.
class PlaylistListModelTest : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TempDataDir> m_dir;
    // The model reads from the controller and the tester watches the model, so they are created in
    // this order and released in the reverse one.
    std::unique_ptr<PlaylistsController> m_controller;
    std::unique_ptr<PlaylistListModel> m_model;
    std::unique_ptr<QAbstractItemModelTester> m_tester;

    // Looks the role up by the name that QML uses, which tests the name table along with the data.
    // An unknown name gives role number 0, the display role, and not an error.
    QVariant value(int row, const QByteArray& role) const {
        return m_model->data(m_model->index(row, 0), m_model->roleNames().key(role));
    }
    // One role over all rows as text, so a whole column can be compared at once. Booleans become
    // true and false, which is why the tables below spell them as strings.
    QStringList column(const QByteArray& role) const {
        QStringList out;
        for (int row = 0; row < m_model->rowCount(); ++row) {
            out << value(row, role).toString();
        }
        return out;
    }
    // The error text of the started operation once it has ended (a failure found before the
    // operation waits for anything ends it at once).
    static QString finish(QSignalSpy& finished, int operation) {
        if (finished.isEmpty() && !finished.wait(10000)) {
            return QStringLiteral("<no end>");
        }
        if (finished.at(0).at(0).toInt() != operation) {
            return QStringLiteral("<another operation>");
        }
        return finished.at(0).at(1).toString();
    }

private slots:
    void init() {
        m_dir = std::make_unique<test::TempDataDir>();
        // The sealing key lies in this test's own directory and goes away with it, so no key is
        // shared between tests.
        test::installKeyFileSealingAt(m_dir->root() + QStringLiteral("/key"));
        // Saved before the controller is created, because the controller loads the stored list by
        // itself. The source of the second playlist carries credentials for the masking check and
        // the update check.
        test::awaitTask(PlaylistStore::save(
            {playlist("a", true, "http://127.0.0.1:1/a.m3u"),
             playlist("b", false, "http://127.0.0.1:1/get.php?username=u&password=secret")}));
        m_controller = std::make_unique<PlaylistsController>();
        QTRY_VERIFY_WITH_TIMEOUT(m_controller->loaded(), 10000);
        m_model = std::make_unique<PlaylistListModel>();
        // The tester is attached while the model is still empty, so it also watches the list
        // arrive. In this mode a breach of the model rules is reported as a failure of the running
        // test.
        m_tester = std::make_unique<QAbstractItemModelTester>(
            m_model.get(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        m_model->setPlaylists(m_controller.get());
    }
    // Reverse order of creation: nothing may still be watching or reading an object that is
    // already gone, and the directory goes last because the controller works on files in it.
    void cleanup() {
        m_tester.reset();
        m_model.reset();
        m_controller.reset();
        m_dir.reset();
    }

    void rolesShowTheCardFields() {
        QCOMPARE(m_model->count(), 2);
        QCOMPARE(column("playlistId"), (QStringList{"a", "b"}));
        QCOMPARE(value(0, "name").toString(), QStringLiteral("A"));
        QCOMPARE(value(0, "type").toString(), QStringLiteral("m3uUrl"));
        QCOMPARE(value(0, "typeLabel").toString(), playlistTypeLabel(PlaylistType::m3uUrl));
        QCOMPARE(value(0, "active").toBool(), true);
        QCOMPARE(value(1, "active").toBool(), false);
        QCOMPARE(value(0, "verified").toBool(), true);
        QCOMPARE(value(0, "statusMessage").toString(), QStringLiteral("OK"));
        QCOMPARE(value(0, "channelCount").toInt(), 12);
        QCOMPARE(value(0, "liveCount").toInt(), 3);
        QCOMPARE(value(0, "movieCount").toInt(), 2);
        QCOMPARE(value(0, "seriesCount").toInt(), 1);
        // The helper sets neither of the two times. The update time is valid all the same, while a
        // missing expiry comes out as an invalid date.
        QVERIFY(value(0, "lastUpdated").toDateTime().isValid());
        QVERIFY(!value(0, "expiresAt").toDateTime().isValid());
        // Credentials never reach the screen.
        QCOMPARE(value(1, "maskedSource").toString(),
                 QStringLiteral(
                     "http://127.0.0.1:1/get.php?username=\u2022\u2022\u2022\u2022\u2022\u2022&password="
                     "\u2022\u2022\u2022\u2022\u2022\u2022"));
    }

    // Each operation ends with one reset of the list, or with its reason and no change.
    void operationsFromQml_data() {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QVariantMap>("fields");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QStringList>("ids");
        QTest::addColumn<QStringList>("active");
        QTest::addColumn<QStringList>("names");
        const QStringList ab{"a", "b"};
        // Activating b switches a off in the same step, so the list never shows two active
        // playlists.
        QTest::newRow("set active") << "setActive" << QVariantMap{{"id", "b"}} << "" << ab
                                    << QStringList{"false", "true"} << QStringList{"A", "B"};
        // When the active playlist is removed, the remaining one takes over, so b turns active
        // without a further call.
        QTest::newRow("remove active") << "remove" << QVariantMap{{"id", "a"}} << "" << QStringList{"b"}
                                       << QStringList{"true"} << QStringList{"B"};
        // An added playlist becomes the active one and the others are switched off. It is appended
        // at the end, so the existing rows keep their order.
        QTest::newRow("add") << "add"
                             << QVariantMap{{"id", "c"},
                                            {"name", "C"},
                                            {"type", "xtream"},
                                            {"source", "http://127.0.0.1:1"}}
                             << "" << QStringList{"a", "b", "c"} << QStringList{"false", "false", "true"}
                             << QStringList{"A", "B", "C"};
        // The map names only the fields to change. The inactive b stays inactive, and the source
        // and channel count are checked separately below because they have no column here.
        QTest::newRow("update keeps the other fields")
            << "update" << QVariantMap{{"id", "b"}, {"name", "Renamed"}} << "" << ab
            << QStringList{"true", "false"} << QStringList{"A", "Renamed"};
        // The error rows expect the starting list unchanged, so a refused operation must not leave
        // a partial change behind.
        QTest::newRow("add without a name") << "add" << QVariantMap{{"id", "c"}, {"source", "http://x"}}
                                            << "A playlist needs an id, a name and a source" << ab
                                            << QStringList{"true", "false"} << QStringList{"A", "B"};
        QTest::newRow("add of an unknown type")
            << "add" << QVariantMap{{"id", "c"}, {"name", "C"}, {"source", "http://x"}, {"type", "ftp"}}
            << "Unknown playlist type: ftp" << ab << QStringList{"true", "false"} << QStringList{"A", "B"};
        QTest::newRow("update of an unknown id")
            << "update" << QVariantMap{{"id", "z"}, {"name", "Z"}} << "No playlist has the id z" << ab
            << QStringList{"true", "false"} << QStringList{"A", "B"};
    }
    void operationsFromQml() {
        QFETCH(QString, operation);
        QFETCH(QVariantMap, fields);
        QFETCH(QString, error);
        QFETCH(QStringList, ids);
        QFETCH(QStringList, active);
        QFETCH(QStringList, names);
        // Both spies are created before the operation starts and after init has filled the model,
        // so the resets counted belong to this operation alone.
        QSignalSpy resets(m_model.get(), &QAbstractItemModel::modelReset);
        QSignalSpy finished(m_controller.get(), &PlaylistsController::operationFinished);
        const QString id = fields.value("id").toString();
        int started = 0;
        if (operation == "add") {
            started = m_controller->requestAdd(fields);
        } else if (operation == "update") {
            started = m_controller->requestUpdate(fields);
        } else if (operation == "remove") {
            started = m_controller->requestRemove(id);
        } else {
            // Any other name in the table ends up here, so a new kind of operation needs its own
            // branch above.
            started = m_controller->requestSetActive(id);
        }
        QCOMPARE(finish(finished, started), error);
        // One reset is expected on success, however many rows changed: activating b touches both
        // rows and still counts as one. A failed operation must cause none.
        QCOMPARE(resets.count(), error.isEmpty() ? 1 : 0);
        QCOMPARE(column("playlistId"), ids);
        QCOMPARE(column("active"), active);
        QCOMPARE(column("name"), names);
        if (operation == "update" && error.isEmpty()) {
            // Index 1 is b, the playlist that the update row renames. The source is read from the
            // controller, because the model offers it only in masked form.
            QCOMPARE(m_controller->state().at(1).source(),
                     QStringLiteral("http://127.0.0.1:1/get.php?username=u&password=secret"));
            QCOMPARE(m_controller->state().at(1).channelCount(), 12);
        }
        // What the list shows is what was saved.
        QStringList stored;
        // Loads afresh from the store instead of asking the controller, so a change made only in
        // memory is noticed. Only ids and their order are compared here.
        for (const Playlist& p : test::awaitTask(PlaylistStore::load())) {
            stored << p.id();
        }
        QCOMPARE(stored, ids);
    }
};

QTEST_GUILESS_MAIN(PlaylistListModelTest)
#include "tst_playlist_list_model.moc"
