/*
 * Checks that AppContext hands out one player holder and one playback data controller, and that
 * QML bindings follow the same holder as C++. The context lives as long as the process, so what
 * one case does to the holder is still there in the next. The empty state is therefore checked
 * first, and a session is opened only afterwards.
 */
#include "app/app_context.h"
#include "core/navigation/navigator.h"
#include "domain/models/iptv_entry.h"
#include "features/player/presentation/player_navigation.h"

#include "support/await_task.h"
#include "support/inline_qml.h"
#include "support/temp_data_dir.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace solvanta;

namespace {

// `hasSession` and `queueIndex` are bindings, so they change only if the holder notifies.
// `sameHolder` reads the property twice and compares the objects.
const char* const playerUser = R"qml(
import QtQml
import Solvanta

QtObject {
    property bool hasSession: AppContext.player.hasSession
    property int queueIndex: AppContext.player.queueIndex
    property bool sameHolder: AppContext.player === AppContext.player
}
)qml";

} // namespace

// The context is one object for the process, so these cases share its controllers in order.
class AppContextTest : public QObject {
    Q_OBJECT
private slots:
    // Runs before all cases, so the temporary data folder exists before any of them asks for the
    // context.
    void initTestCase() { m_dir = std::make_unique<test::TempDataDir>(); }

    // Must stay ahead of qmlWatchesTheSameHolder, which leaves a session and a queue behind. An
    // empty queue goes with index -1. The context is the holder's parent and so owns it.
    void playerHoldersStartEmptyAndStayTheSame() {
        PlayerSessionHolder* holder = AppContext::instance().player();
        QVERIFY(holder);
        QCOMPARE(AppContext::instance().player(), holder);
        QVERIFY(!holder->session());
        QVERIFY(holder->queue().isEmpty());
        QCOMPARE(holder->queueIndex(), -1);
        QCOMPARE(holder->parent(), &AppContext::instance());
    }

    void qmlWatchesTheSameHolder() {
        const test::InlineQml qml(playerUser, QUrl(QStringLiteral("qrc:/player_user.qml")));
        QObject* root = qml.root();
        QVERIFY2(root, qPrintable(qml.errorString()));
        QCOMPARE(root->property("hasSession").toBool(), false);
        QCOMPARE(root->property("queueIndex").toInt(), -1);
        QVERIFY(root->property("sameHolder").toBool());

        IptvEntry::Fields fields;
        fields.id = QStringLiteral("pl1:ep:2");
        fields.name = QStringLiteral("Folge 2");
        fields.url = QStringLiteral("http://example.test/ep2.m3u8");
        fields.type = IptvContentType::series;
        const IptvEntry entry(fields);
        // Stands in for the router and only records what is pushed, so no page is created.
        struct RecordingNavigator final : Navigator {
            QStringList pushed;
            void push(const QString& location) override { pushed << location; }
            void pop() override {}
            void go(const QString&) override {}
            bool canPop() const override { return false; }
        } navigator;
        // Opens the second of two queue entries: the bindings must go from false and -1 to true
        // and 1, with no event loop run in between.
        openPlayer(navigator, *AppContext::instance().player(), entry,
                   PlaybackOrigin::seriesDetails(QStringLiteral("series:1"), QStringLiteral("1")),
                   {entry, entry}, 1);
        QCOMPARE(navigator.pushed, QStringList{playerRoute});
        QCOMPARE(root->property("hasSession").toBool(), true);
        QCOMPARE(root->property("queueIndex").toInt(), 1);
    }

    void playbackDataIsCreatedOnceAndLoads() {
        PlaybackDataController* controller = AppContext::instance().playbackData();
        QVERIFY(controller);
        QCOMPARE(AppContext::instance().playbackData(), controller);
        QCOMPARE(controller->parent(), &AppContext::instance());
        // Loading is a task, so isLoaded() is checked only once it has finished.
        test::awaitTask(controller->whenLoaded());
        QVERIFY(controller->isLoaded());
    }

private:
    // Held by the test object, so the folder outlasts all cases.
    std::unique_ptr<test::TempDataDir> m_dir;
};

QTEST_MAIN(AppContextTest)
#include "tst_app_context.moc"
