/*
 * Drives the application frame in a real window loaded from a QML harness and checks it from
 * outside, by object names, properties, geometry and simulated input. A test opens a window of a
 * given width, steers the router singleton or clicks, and then looks at the sidebar, the slide-in
 * menu, the page stack and the focus. The router outlives the single test, so its location is
 * reset before each one. Changes that may take a few event loop turns are awaited with the QTRY
 * macros.
 */
#include "app/app_router.h"
#include "app/app_theme.h"
#include "core/widgets/page_shell.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <memory>

using namespace solvanta;

class AppShellTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QQmlEngine> m_engine;
    // Declared after the engine and therefore destroyed before it, as the window's QML objects
    // depend on the engine.
    std::unique_ptr<QQuickWindow> m_window;

    // Replaces the window of an earlier call and returns null if the harness does not load or the
    // window is not exposed in time, so callers check the result first.
    QQuickWindow* open(int width, const QString& language = QStringLiteral("de")) {
        m_window.reset();
        QQmlComponent component(m_engine.get(), QUrl::fromLocalFile(QStringLiteral(
                                                    SOLVANTA_TEST_DATA_DIR "/frame/ShellHarness.qml")));
        QObject* root = component.create();
        if (!root) {
            qWarning() << component.errors();
            return nullptr;
        }
        m_window.reset(qobject_cast<QQuickWindow*>(root));
        m_window->setWidth(width);
        // app() searches in m_window, so the language can be set only once the window is stored
        // there.
        app()->setProperty("languageCode", language);
        if (!QTest::qWaitForWindowExposed(m_window.get())) {
            return nullptr;
        }
        return m_window.get();
    }

    // Every item of the window's scene, overlays (the slide-in menu) included.
    QList<QQuickItem*> allItems() const {
        // Goes through the tree level by level, so a parent comes before its children and find()
        // returns the match nearest to the root.
        QList<QQuickItem*> out;
        QList<QQuickItem*> todo{m_window->contentItem()};
        while (!todo.isEmpty()) {
            QQuickItem* item = todo.takeFirst();
            out << item;
            todo << item->childItems();
        }
        return out;
    }
    QQuickItem* app() const { return find(QStringLiteral("app")); }
    // Finds hidden items too; a test that cares about visibility has to check it itself.
    QQuickItem* find(const QString& name) const {
        for (QQuickItem* item : allItems()) {
            if (item->objectName() == name) {
                return item;
            }
        }
        return nullptr;
    }
    // Searches below the given item only, which tells apart parts that repeat in each button, such
    // as its icon and label.
    static QQuickItem* childNamed(QQuickItem* parent, const char* name) {
        QList<QQuickItem*> todo = parent->childItems();
        while (!todo.isEmpty()) {
            QQuickItem* item = todo.takeFirst();
            if (item->objectName() == QLatin1String(name)) {
                return item;
            }
            todo << item->childItems();
        }
        return nullptr;
    }
    // Follows QObject ownership instead of the visual tree, and so reaches objects that are not
    // items, such as a shortcut.
    QObject* findObject(const QString& name) const { return m_window->findChild<QObject*>(name); }

    // The sidebar on screen: the fixed one, or the one in the slide-in menu.
    QList<QQuickItem*> navigationButtons() const {
        // An item counts as invisible when one of its ancestors is hidden, so the buttons of a
        // closed menu drop out.
        QList<QQuickItem*> out;
        for (QQuickItem* item : allItems()) {
            if (item->objectName().startsWith(QStringLiteral("nav-")) && item->isVisible()) {
                out << item;
            }
        }
        // The order in the tree need not be the order on screen, so the buttons are sorted from
        // top to bottom by their place in the scene.
        std::sort(out.begin(), out.end(), [](QQuickItem* a, QQuickItem* b) {
            return a->mapToScene({0, 0}).y() < b->mapToScene({0, 0}).y();
        });
        return out;
    }

    // Clicks the centre of the item through the window, so the press takes the normal delivery
    // path and an overlay on top would catch it.
    void click(QQuickItem* item) {
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(m_window.get(), Qt::LeftButton, Qt::NoModifier, centre.toPoint());
    }

private slots:
    void initTestCase() {
        AppTheme::install();
        m_engine = std::make_unique<QQmlEngine>();
        m_engine->addImportPath(QStringLiteral("qrc:/"));
    }
    // The router is shared by the tests; without this a test would start at the location the last
    // one left.
    void init() { AppRouter::instance().go(QStringLiteral("/")); }
    void cleanup() { m_window.reset(); }

    void sidebarBesideThePageFrom1100_data() {
        // 1099 and 1100 sit on both sides of the switch, so a limit that is off by one shows.
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("wide");
        QTest::newRow("1099: slide-in menu") << 1099 << false;
        QTest::newRow("1100: sidebar") << 1100 << true;
        QTest::newRow("900: slide-in menu") << 900 << false;
    }
    void sidebarBesideThePageFrom1100() {
        QFETCH(int, width);
        QFETCH(bool, wide);
        QVERIFY(open(width));
        auto* fixed = find("fixedSidebar");
        auto* pageArea = find("pageArea");
        QVERIFY(fixed && pageArea);
        QCOMPARE(fixed->isVisible(), wide);
        // At 1100 the page starts at 220 and is 880 wide; at 1099 it takes the whole width from 0.
        QCOMPARE(pageArea->x(), wide ? 220.0 : 0.0);
        QCOMPARE(pageArea->width(), wide ? width - 220.0 : double(width));
        if (wide) {
            QCOMPARE(fixed->width(), 220.0);
        }
        QObject* drawer = findObject(QStringLiteral("menuDrawer"));
        QVERIFY(drawer);
        // The menu may be dragged open only where it replaces the sidebar.
        QCOMPARE(drawer->property("interactive").toBool(), !wide);
        QCOMPARE(drawer->property("width").toDouble(), 240.0);
        QCOMPARE(navigationButtons().size(), wide ? 7 : 0); // the menu is closed
    }

    void sidebarOrderAndSelection_data() {
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("selected");
        QTest::newRow("home") << "/"
                              << "nav-home";
        QTest::newRow("movie detail") << "/movies/123"
                                      << "nav-movies";
        QTest::newRow("series with season") << "/series/x?season=2"
                                            << "nav-series";
        QTest::newRow("live") << "/live"
                              << "nav-liveTv";
        QTest::newRow("favorites") << "/favorites"
                                   << "nav-favorites";
        QTest::newRow("add playlist") << "/playlists/add"
                                      << "nav-playlists";
        QTest::newRow("settings") << "/settings"
                                  << "nav-settings";
        // No button has an empty name, so this row demands that none is selected.
        QTest::newRow("player selects none") << "/player"
                                             << "";
    }
    void sidebarOrderAndSelection() {
        QFETCH(QString, location);
        QFETCH(QString, selected);
        QVERIFY(open(1280));
        AppRouter::instance().go(location);
        const QList<QQuickItem*> buttons = navigationButtons();
        QStringList names;
        for (QQuickItem* b : buttons) {
            names << b->objectName();
            QCOMPARE(b->height(), 44.0);
            // Checked for each button, so a second selected entry fails as well as a missing one.
            QCOMPARE(b->property("selected").toBool(), b->objectName() == selected);
        }
        QCOMPARE(names, (QStringList{"nav-home", "nav-movies", "nav-series", "nav-liveTv", "nav-favorites",
                                     "nav-playlists", "nav-settings"}));
        QCOMPARE(buttons[1]->property("label").toString(), QStringLiteral("Filme"));
    }

    void entryReplacesTheLocation() {
        QVERIFY(open(1280));
        // The push makes the stack two deep. The click must bring it back to one, which shows that
        // an entry replaces the stack instead of adding to it.
        AppRouter::instance().push(QStringLiteral("/movies/5"));
        click(find(QStringLiteral("nav-series")));
        QTRY_COMPARE(AppRouter::instance().location(), QStringLiteral("/series"));
        QCOMPARE(AppRouter::instance().depth(), 1);
        auto* view = find("pageView");
        QTRY_COMPARE(view->property("depth").toInt(), 1);
        auto* current = view->property("currentItem").value<QQuickItem*>();
        QVERIFY(current);
        QCOMPARE(current->objectName(), QStringLiteral("page-series"));
    }

    void pageViewMirrorsTheRouter() {
        QVERIFY(open(1280));
        auto* view = find("pageView");
        AppRouter& r = AppRouter::instance();
        r.push(QStringLiteral("/movies/1"));
        r.push(QStringLiteral("/player"));
        // The start page and two pushed pages make three.
        QTRY_COMPARE(view->property("depth").toInt(), 3);
        QTRY_COMPARE(view->property("currentItem").value<QQuickItem*>()->objectName(),
                     QStringLiteral("page-player"));
        r.pop();
        QTRY_COMPARE(view->property("depth").toInt(), 2);
        r.go(QStringLiteral("/playlists/edit/9"));
        // The depth was already 2 after the pop, so this line alone could pass before the view has
        // changed; the page name checked next proves the switch.
        QTRY_COMPARE(view->property("depth").toInt(), 2);
        QTRY_COMPARE(view->property("currentItem").value<QQuickItem*>()->objectName(),
                     QStringLiteral("page-editPlaylist"));
    }

    void floatingMenuButton() {
        QVERIFY(open(1099));
        auto* button = find("menuButton");
        QObject* drawer = findObject(QStringLiteral("menuDrawer"));
        // Primary pages carry their own menu button.
        QVERIFY(!button->isVisible());
        AppRouter::instance().go(QStringLiteral("/settings"));
        QTRY_VERIFY(button->isVisible());
        // The button keeps 12 pixels from the right and top edges, so its left edge is at 1099 -
        // 12 - its width.
        QCOMPARE(button->mapToScene({0, 0}), QPointF(1099 - 12 - button->width(), 12));
        click(button);
        QTRY_VERIFY(drawer->property("opened").toBool());
        // The button hides while the menu is open.
        QVERIFY(!button->isVisible());
        QCOMPARE(navigationButtons().size(), 7);

        // Choosing an entry in the menu closes it and goes there.
        click(find(QStringLiteral("nav-favorites")));
        QTRY_COMPARE(AppRouter::instance().path(), QStringLiteral("/favorites"));
        QTRY_VERIFY(!drawer->property("visible").toBool());
        // The flag stays cleared until the next press on the page.
        QVERIFY(!button->isVisible());
        // An empty spot of the page, away from the menu, takes the press that brings the button
        // back.
        QTest::mouseClick(m_window.get(), Qt::LeftButton, Qt::NoModifier, QPoint(500, 400));
        QTRY_VERIFY(button->isVisible());
        // No floating button on a wide frame.
        m_window->setWidth(1100);
        QTRY_VERIFY(!button->isVisible());
    }

    // A primary page opens the slide-in menu through the page-facing shell, and only while there is one.
    void pagesOpenTheMenuThroughTheShell() {
        QVERIFY(open(1280));
        PageShell& shell = PageShell::instance();
        QObject* drawer = findObject(QStringLiteral("menuDrawer"));
        QVERIFY(!shell.slideInMenu());
        shell.openMenu(); // a drawer that opens turns visible at once
        // Checked at once, without waiting: the menu must not have begun to open on a wide frame.
        QVERIFY(!drawer->property("visible").toBool());

        // The spy starts after the window is open, so the one signal it counts comes from crossing
        // the limit, not from the setup.
        QSignalSpy changes(&shell, &PageShell::slideInMenuChanged);
        m_window->setWidth(1099);
        QTRY_VERIFY(shell.slideInMenu());
        QCOMPARE(changes.count(), 1);
        shell.openMenu();
        QTRY_VERIFY(drawer->property("opened").toBool());
        QCOMPARE(navigationButtons().size(), 7);
        // Widening the frame with the menu open must also close it, or it would lie over the fixed
        // sidebar.
        m_window->setWidth(1100);
        QTRY_VERIFY(!shell.slideInMenu());
        QTRY_VERIFY(!drawer->property("visible").toBool());
    }

    void ctrlFFocusesTheSearchField() {
        QVERIFY(open(1280));
        // A page without a search field of its own (the home page has one).
        AppRouter::instance().go(QStringLiteral("/settings"));
        // The field is found while still hidden, because find() ignores visibility.
        auto* search = find("harnessSearch");
        auto* movies = find(QStringLiteral("nav-movies"));
        movies->forceActiveFocus(Qt::TabFocusReason);
        // Without a search field on screen nothing changes.
        QTest::keyClick(m_window.get(), Qt::Key_F, Qt::ControlModifier);
        QVERIFY(movies->hasActiveFocus());
        m_window->setProperty("showSearch", true);
        QTest::keyClick(m_window.get(), Qt::Key_F, Qt::ControlModifier);
        QTRY_VERIFY(search->hasActiveFocus());
        // Repeated, and after focus went elsewhere.
        movies->forceActiveFocus(Qt::TabFocusReason);
        QTest::keyClick(m_window.get(), Qt::Key_F, Qt::ControlModifier);
        QTRY_VERIFY(search->hasActiveFocus());
        // Pressed again with the field already focused: the focus must stay. The letters typed
        // next must arrive alone and in order, so the shortcut itself may leave no text behind.
        QTest::keyClick(m_window.get(), Qt::Key_F, Qt::ControlModifier);
        QVERIFY(search->hasActiveFocus());
        for (char c : {'a', 'b', 'c'}) {
            QTest::keyClick(m_window.get(), c);
        }
        QCOMPARE(search->property("text").toString(), QStringLiteral("abc"));
    }

    void backRequest() {
        QVERIFY(open(1280));
        AppRouter& r = AppRouter::instance();
        r.go(QStringLiteral("/settings"));
        // Three ways to go back are tried: Alt+Left, the back button of the mouse and the Back
        // key. From /settings the way leads to /, from /movies/3 to /movies, although go() was
        // used and nothing was pushed.
        QTest::keyClick(m_window.get(), Qt::Key_Left, Qt::AltModifier);
        QTRY_COMPARE(r.location(), QStringLiteral("/"));
        r.go(QStringLiteral("/movies/3"));
        QTest::mouseClick(m_window.get(), Qt::BackButton, Qt::NoModifier, QPoint(600, 300));
        QTRY_COMPARE(r.location(), QStringLiteral("/movies"));
        r.go(QStringLiteral("/movies/3"));
        QTest::keyClick(m_window.get(), Qt::Key_Back);
        QTRY_COMPARE(r.location(), QStringLiteral("/movies"));
    }

    // Backspace never navigates. StandardKey.Back includes it on Windows only, so the keys are
    // checked as written too: every one is spelled out and none is Backspace.
    void backspaceIsNoBackRequest() {
        QVERIFY(open(1280));
        AppRouter& r = AppRouter::instance();
        r.go(QStringLiteral("/settings"));
        QTest::keyClick(m_window.get(), Qt::Key_Backspace);
        // That nothing happens cannot be awaited, so the event loop gets 50 ms in which a wrong
        // navigation would show.
        QTest::qWait(50);
        QCOMPARE(r.location(), QStringLiteral("/settings"));
        QObject* shortcut = findObject(QStringLiteral("backShortcut"));
        QVERIFY(shortcut);
        QStringList keys;
        for (const QVariant& sequence : shortcut->property("sequences").toList()) {
            // A standard key would arrive as a number; a string proves that the sequence is
            // spelled out. The portable form then makes the comparison independent of platform and
            // language.
            QCOMPARE(sequence.typeId(), QMetaType::QString);
            keys << QKeySequence(sequence.toString()).toString(QKeySequence::PortableText);
        }
        QCOMPARE(keys, (QStringList{QStringLiteral("Alt+Left"), QStringLiteral("Back")}));
    }

    void arabicMirrorsTheFrameButNotTheLogo() {
        QVERIFY(open(1280, QStringLiteral("ar")));
        auto* fixed = find("fixedSidebar");
        // Mirrored, the sidebar starts at 1280 - 220 = 1060 and the page moves to 0.
        QTRY_COMPARE(fixed->mapToScene({0, 0}).x(), 1280.0 - 220.0);
        QCOMPARE(find("pageArea")->mapToScene({0, 0}).x(), 0.0);
        auto* icon = find("logoIcon");
        auto* text = find("logoText");
        // The logo keeps its icon left of its text although the frame around it is mirrored.
        QVERIFY(icon->mapToScene({0, 0}).x() < text->mapToScene({0, 0}).x());
        QCOMPARE(find(QStringLiteral("nav-home"))->property("label").toString(),
                 QString::fromUtf8("الرئيسية"));

        // Back to German in place: the sidebar returns to the left.
        app()->setProperty("languageCode", QStringLiteral("de"));
        QTRY_COMPARE(fixed->mapToScene({0, 0}).x(), 0.0);
        QCOMPARE(find(QStringLiteral("nav-home"))->property("label").toString(), QStringLiteral("Home"));

        // The slide-in menu comes from the right in Arabic.
        app()->setProperty("languageCode", QStringLiteral("ar"));
        // Below the limit the menu replaces the sidebar, so its edge and contents can be checked
        // in Arabic.
        m_window->setWidth(900);
        QObject* drawer = findObject(QStringLiteral("menuDrawer"));
        QTRY_COMPARE(drawer->property("edge").toInt(), int(Qt::RightEdge));

        // Inside the menu, too: icons after the labels, the logo still left to right.
        QMetaObject::invokeMethod(drawer, "open");
        // A position of 1.0 means fully open. Measured earlier, the items would still be sliding
        // and their places would vary.
        QTRY_COMPARE(drawer->property("position").toDouble(), 1.0);
        QQuickItem* home = find(QStringLiteral("nav-home"));
        QVERIFY(home);
        const auto x = [](QQuickItem* item) {
            return item->mapToScene({0, 0}).x();
        };
        // The menu is 240 wide at the right edge of a 900 wide window, so its buttons begin at 660
        // or further right.
        QVERIFY(x(home) >= 900 - 240);
        QQuickItem* homeIcon = childNamed(home, "navIcon");
        QQuickItem* homeLabel = childNamed(home, "navLabel");
        QVERIFY(homeIcon && homeLabel);
        QVERIFY(x(homeIcon) > x(homeLabel));
        QVERIFY(x(find("logoIcon")) < x(find("logoText")));
    }
};

QTEST_MAIN(AppShellTest)
#include "tst_app_shell.moc"
