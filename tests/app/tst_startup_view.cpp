#include "support/temp_data_dir.h"
#include "support/test_sealing.h"

#include "app/app_strings_scope.h"
#include "app/main_window_loader.h"
#include "core/storage/app_data_directory.h"
#include "features/settings/data/app_preferences_store.h"
#include "support/await_task.h"

#include <QFile>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQmlProperty>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

using namespace solvanta;

// The start-up view as the user sees it, in an Arabic system locale: the storage error screen for a
// playlist file sealed under another key, the retry, and then the application frame.
class StartupViewTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { test::installKeyFileSealing(); }

    // Runs first: the preferences controller lives for the process. The frame opens in the stored
    // language straight from the start-up language; it never shows the default German on the way.
    void frameStartsWithTheStoredLanguage() {
        test::TempDataDir dir;
        dir.writeNoPlaylists();
        AppPreferences::Fields english;
        english.appLanguage = QStringLiteral("en");
        test::awaitTask(AppPreferencesStore::save(AppPreferences(english)));
        QStringList languages;
        AppStringsScope& texts = AppStringsScope::instance();
        const QMetaObject::Connection recording = connect(&texts, &AppStringsScope::languageChanged, this,
                                                          [&] { languages << texts.language().code(); });
        {
            QQmlApplicationEngine engine;
            auto* window = loadMainWindow(engine);
            QVERIFY(window);
            auto* frame = window->findChild<QQuickItem*>(QStringLiteral("appFrame"));
            QTRY_VERIFY_WITH_TIMEOUT(frame->property("item").value<QObject*>(), 10000);
            QTest::qWait(100);
        }
        disconnect(recording);
        QCOMPARE(languages, (QStringList{QStringLiteral("ar"), QStringLiteral("en")}));
    }

    // The window is shown only with its whole start-up scene in place: its first frame on screen is
    // the page colour with the start-up progress, never an empty or half-built frame.
    void windowShownWithItsFirstSceneComplete() {
        test::TempDataDir dir;
        dir.writeNoPlaylists();
        QQmlApplicationEngine engine;
        bool shownWithScene = false;
        bool shownAtAll = false;
        connect(&engine, &QQmlApplicationEngine::objectCreated, this, [&](QObject* object) {
            auto* created = qobject_cast<QQuickWindow*>(object);
            QVERIFY(created);
            QVERIFY(!created->isVisible());
            connect(created, &QWindow::visibleChanged, this, [&, created](bool visible) {
                shownAtAll = shownAtAll || visible;
                shownWithScene = visible && created->findChild<QQuickItem*>(QStringLiteral("startupRoot")) &&
                                 created->findChild<QQuickItem*>(QStringLiteral("appFrame"));
            });
        });
        auto* window = loadMainWindow(engine);
        QVERIFY(window);
        QVERIFY(shownAtAll);
        QVERIFY(shownWithScene);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        const QImage first = window->grabWindow();
        // Dark page colours, never the white of an empty surface.
        QVERIFY2(first.pixelColor(2, 2).lightness() < 40, qPrintable(first.pixelColor(2, 2).name()));
        auto* frame = window->findChild<QQuickItem*>(QStringLiteral("appFrame"));
        QTRY_VERIFY_WITH_TIMEOUT(frame->property("item").value<QObject*>(), 10000);
    }

    void errorScreenThenRetry() {
        test::TempDataDir dir;
        const QString playlists = AppDataDirectory::file(QStringLiteral("playlists.json"));
        test::writeSealedUnderAnotherKey(playlists, QStringLiteral("[]"));
        const QByteArray foreign = test::TempDataDir::readFile(playlists);

        QQmlApplicationEngine engine;
        auto* window = loadMainWindow(engine);
        QVERIFY(window);
        QCOMPARE(engine.rootObjects().size(), 1);
        QCOMPARE(window->title(), QStringLiteral("Solvanta"));
        QCOMPARE(window->size(), QSize(1280, 720));
        QCOMPARE(window->position(), QPoint(10, 10));
        QCOMPARE(window->color(), QColor(QStringLiteral("#06111D")));

        auto* errorScreen = window->findChild<QQuickItem*>(QStringLiteral("storageErrorScreen"));
        auto* progress = window->findChild<QQuickItem*>(QStringLiteral("startupProgress"));
        auto* frame = window->findChild<QQuickItem*>(QStringLiteral("appFrame"));
        QVERIFY(errorScreen && progress && frame);
        QTRY_VERIFY(errorScreen->isVisible());
        QVERIFY(!progress->isVisible());
        QVERIFY(!frame->property("item").value<QObject*>());

        auto* title = window->findChild<QQuickItem*>(QStringLiteral("storageErrorTitle"));
        auto* retry = window->findChild<QQuickItem*>(QStringLiteral("storageErrorRetry"));
        QCOMPARE(title->property("text").toString(), QStringLiteral("تعذر فتح البيانات المحفوظة"));
        QCOMPARE(title->property("font").value<QFont>().pixelSize(), 22);
        auto* root = window->findChild<QQuickItem*>(QStringLiteral("startupRoot"));
        QVERIFY(
            QQmlProperty(root, QStringLiteral("LayoutMirroring.enabled"), qmlContext(root)).read().toBool());
        QCOMPARE(test::TempDataDir::readFile(playlists), foreign);

        // Pressing the button while the file is still unreadable shows the error screen again.
        QVERIFY(QTest::qWaitForWindowExposed(window));
        const QPointF centre = retry->mapToScene(QPointF(retry->width() / 2, retry->height() / 2));
        QTest::mouseClick(window, Qt::LeftButton, {}, centre.toPoint());
        QTRY_VERIFY(errorScreen->isVisible());
        QCOMPARE(test::TempDataDir::readFile(playlists), foreign);

        // Readable again (an empty list: no playlist file would bring the demonstration playlist).
        test::TempDataDir::writeFile(playlists, "[]");
        QTest::mouseClick(window, Qt::LeftButton, {}, centre.toPoint());
        QTRY_VERIFY(frame->property("item").value<QObject*>());
        QVERIFY(!errorScreen->isVisible());
        QVERIFY(!progress->isVisible());
    }
};

int main(int argc, char** argv) {
    // The start-up language comes from the system locale; an Arabic one, with a region.
    qputenv("LC_ALL", "ar_EG.UTF-8");
    qputenv("LANG", "ar_EG.UTF-8");
    QGuiApplication app(argc, argv);
    StartupViewTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_startup_view.moc"
