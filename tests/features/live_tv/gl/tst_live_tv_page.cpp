// The live TV page on a real window with real libmpv under Xvfb: the sidebar's categories and sort
// chips, the search, selecting and previewing a channel, the last live channel selected again on the
// next visit (started or waiting by the preference), a double click opening the player route, and
// the watch time counted when the page goes.
#include "app/app_context.h"
#include "app/app_router.h"
#include "app/app_theme.h"
#include "features/catalog/presentation/catalog_controller.h"
#include "features/guide/presentation/guide_clock.h"
#include "features/guide/presentation/guide_controller.h"
#include "features/live_tv/presentation/live_preview_controller.h"
#include "features/live_tv/presentation/live_tv_view_model.h"
#include "features/player/presentation/playback_data_controller.h"
#include "features/player/presentation/player_session_holder.h"
#include "support/graphics_driver.h"
#include "support/library_fixture.h"
#include "support/page_window.h"
#include "support/player_test_bed.h"
#include "support/temp_data_dir.h"
#include "support/test_sealing.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace solvanta;
using namespace std::chrono_literals;

namespace {

// The language and the window's size can be set from outside, as narrowWindowShowsTheWholeName
// does. Each new window writes its language to Texts, so a case after an Arabic one is back to
// German, which the expected labels rely on. Mirroring is inherited by all children, so "ar" turns
// the whole page round.
const QByteArray windowQml = R"qml(
import QtQuick
import Solvanta

Window {
    id: window
    property string language: "de"
    property alias page: page
    width: 1280
    height: 720
    visible: true
    color: AppTheme.dark.pageBackground
    LayoutMirroring.enabled: Texts.rightToLeft
    LayoutMirroring.childrenInherit: true
    Component.onCompleted: Texts.languageCode = window.language
    LiveTvPage {
        id: page
        anchors.fill: parent
    }
}
)qml";

// The id prefix is eight characters long; visibleIds() cuts off exactly that many, so the two must
// change together.
IptvEntry channel(const QString& id, const QString& name, const QString& group, const QString& url) {
    IptvEntry::Fields fields;
    fields.id = QStringLiteral("p1:live/") + id;
    fields.name = name;
    fields.url = url;
    fields.group = group;
    fields.type = IptvContentType::live;
    return IptvEntry(std::move(fields));
}

QString channelId(const char* id) {
    return QStringLiteral("p1:live/") + QString::fromLatin1(id);
}

} // namespace

// The cases share one AppContext with its catalog, preferences and playback data. init() resets
// the route, favorites, history and automatic start, but channel usage and the last live channel
// carry over. Cases about usage therefore compare with a value read beforehand, and most cases
// begin with openOnAllChannels().
class TestLiveTvPage : public QObject {
    Q_OBJECT

    std::unique_ptr<test::PlayerTestBed> m_bed;
    std::unique_ptr<test::TempDataDir> m_dir;
    // Declared last and so destroyed first, before the data directory and the test bed with its
    // server.
    test::PageWindow m_page;

    // Asked from the page on each call and not stored, since cases close the page and open it
    // again.
    LiveTvViewModel* model() const { return m_page.viewModel<LiveTvViewModel>(); }
    LivePreviewController* preview() const { return model()->preview(); }
    // Opens the page and waits until it has looked at the last live channel.
    bool open(const QVariantMap& properties = {}) {
        if (!m_page.open(windowQml, properties)) {
            return false;
        }
        // Key events go to the active window, and searchFilters types into this one.
        m_page.window()->requestActivate();
        // On a timeout this returns false, so the QVERIFY around the call fails in the case
        // itself.
        return QTest::qWaitFor([&] { return model()->ready() && model()->lastLiveRestored(); }, 5000);
    }
    // The same, then back to every channel (an earlier case may have left a last channel in a
    // category).
    bool openOnAllChannels(const QVariantMap& properties = {}) {
        if (!open(properties)) {
            return false;
        }
        // The label comes from the model, as the item is not called "Live TV" in every language;
        // the narrow window case also opens the page in Arabic.
        clickCategory(model()->title());
        // Four is the number of live channels written by initTestCase(); the movies do not count.
        // A channel added there needs this number changed too.
        return QTest::qWaitFor([&] { return visibleIds().size() == 4; }, 3000);
    }
    // Gives one string per item, such as "Sport=2", so a single comparison covers order, labels
    // and counts.
    QStringList sidebar() const {
        QStringList out;
        const MediaCategoryListModel* c = model()->categories();
        for (int r = 0; r < c->rowCount(); ++r) {
            const QModelIndex i = c->index(r);
            out << c->data(i, MediaCategoryListModel::LabelRole).toString() + QLatin1Char('=') +
                       c->data(i, MediaCategoryListModel::CountTextRole).toString();
        }
        return out;
    }
    QStringList visibleIds() const {
        QStringList out;
        const LiveChannelListModel* m = model()->channels();
        for (int r = 0; r < m->rowCount(); ++r) {
            // Turns "p1:live/s1" into "s1".
            out << m->data(m->index(r), CatalogEntryListModel::EntryIdRole).toString().mid(8);
        }
        return out;
    }
    // Null as long as the list has no item for this channel, so callers that cannot be sure wait
    // for it first.
    QQuickItem* row(const char* id) const { return m_page.find(QStringLiteral("channel-") + channelId(id)); }
    // Items are told apart by their visible label, so the caller passes the text in the window's
    // language. QFAIL leaves just this helper: the calling case is marked as failed but runs on.
    void clickCategory(const QString& label) {
        for (QQuickItem* item : m_page.findAll(QStringLiteral("category-"))) {
            if (item->property("label").toString() == label) {
                m_page.click(item);
                return;
            }
        }
        QFAIL(qPrintable(QStringLiteral("no category ") + label));
    }
    void clickRow(const char* id) {
        QQuickItem* item = nullptr;
        // The row is looked up again on each try, because the list may build it only after the
        // model has changed.
        QTRY_VERIFY((item = row(id)) != nullptr);
        m_page.click(item, QPointF(item->width() / 2, item->height() / 2));
    }
    // The spy starts here and wait() counts signals that arrive from then on. Call it straight
    // after the change, before the event loop has run, or the result may already have gone by.
    void waitForResult() {
        QSignalSpy results(model(), &LiveTvViewModel::resultChanged);
        QVERIFY(results.wait(3000));
    }

private slots:
    void initTestCase() {
        // The graphics API must be chosen before the first window starts the scene graph. OpenGL
        // is one that libmpv's render interface supports.
        QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
        AppTheme::install();
        m_bed = std::make_unique<test::PlayerTestBed>();
        m_bed->fixtures().longFile();
        LivePreviewController::setPlayerSettingsOverride(test::PlayerTestBed::settings());
        m_dir = std::make_unique<test::TempDataDir>();
        test::installKeyFileSealing();
        // All channels play the same file; the query gives each its own address.
        const auto stream = [this](const char* n) {
            return m_bed->server().url(QStringLiteral("/media/long.mkv?ch=") + QString::fromLatin1(n));
        };
        // The order and names matter to several cases. Sport appears before News and Kids, which
        // is the "standard" order, and its two channels are not neighbours. "KiKA" is in the group
        // "Kids" without having that word in its name, which searchFilters uses.
        QList<IptvEntry> entries{
            channel("s1", "Sport Eins", "Sport", stream("s1")),
            channel("n1", "News 24", "News", stream("n1")),
            channel("s2", "Sportwelt", "Sport", stream("s2")),
            channel("k1", "KiKA", "Kids", stream("k1")),
        };
        entries += test::libraryFixtureEntries().mid(1, 4); // a few movies, which the page leaves out
        test::writeLibraryFixture(entries, m_bed->server().url(QStringLiteral("/list.m3u")));
        // Catalog, preferences and playback data become ready at their own pace. init() changes
        // preferences before the first case, so all three are awaited here.
        QTRY_VERIFY_WITH_TIMEOUT(AppContext::instance().catalog()->entryCount() > 0, 10000);
        QTRY_VERIFY(AppContext::instance().preferences()->loaded());
        QTRY_VERIFY(AppContext::instance().playbackData()->isLoaded());
    }
    // Runs before each data row as well. Empty favorites and history make the sidebar counts start
    // at 0, and the route is set back because a double click leaves it at "/player".
    void init() {
        AppRouter::instance().go(QStringLiteral("/live"));
        AppPreferencesController* prefs = AppContext::instance().preferences();
        prefs->clearFavorites();
        prefs->clearHistory();
        prefs->setAutoStartLastLive(true);
    }
    // Also runs after a failed case, so no page stays open for the next one. Some cases have
    // closed the page themselves by then, so close() has to accept a second call.
    void cleanup() {
        m_page.close();
        test::keepGraphicsDriverLoaded();
    }

    // The sidebar's items in the chosen order, and a category that keeps the selected channel.
    void categoriesAndSortChips_data() {
        QTest::addColumn<QString>("chip");
        QTest::addColumn<QStringList>("groups");
        // With these groups "standard" and "Z-A" expect the same list. The sidebar cannot tell
        // them apart, which is why the case also checks the chip's chosenChip.
        QTest::newRow("standard") << "standard" << QStringList{"Sport=2", "News=1", "Kids=1"};
        QTest::newRow("A-Z") << "nameAsc" << QStringList{"Kids=1", "News=1", "Sport=2"};
        QTest::newRow("Z-A") << "nameDesc" << QStringList{"Sport=2", "News=1", "Kids=1"};
    }
    void categoriesAndSortChips() {
        QFETCH(QString, chip);
        QFETCH(QStringList, groups);
        AppContext::instance().preferences()->setAutoStartLastLive(false);
        QVERIFY(openOnAllChannels());
        // Checks the model's signals and indexes on every change until the case ends, and reports
        // a broken one as a test failure.
        QAbstractItemModelTester tester(model()->channels(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        // Another order first, so that every chip is a change.
        model()->setSortIndex(chip == QLatin1String("nameAsc") ? 2 : 1);
        waitForResult();
        QSignalSpy results(model(), &LiveTvViewModel::resultChanged);
        m_page.click(m_page.find(QStringLiteral("live-category-sort-") + chip));
        QVERIFY(results.wait(3000));
        // The three fixed items keep their place at the top whatever the chip; sorting moves only
        // the groups.
        QCOMPARE(sidebar(), QStringList({"Live TV=4", "Favoriten=0", "Kürzlich angesehen=0"}) + groups);
        QCOMPARE(m_page.find(QStringLiteral("live-category-sort-") + chip)->property("chosenChip").toBool(),
                 true);

        clickRow("s2");
        QTRY_COMPARE(model()->selectedChannelId(), channelId("s2"));
        clickCategory(QStringLiteral("News"));
        QTRY_COMPARE(visibleIds(), QStringList{"n1"});
        QCOMPARE(model()->selectedCategory().toString(), QStringLiteral("News"));
        // s2 is not in the News list now, yet it stays selected: choosing a category filters the
        // rows and leaves the selection alone.
        QCOMPARE(model()->selectedChannelId(), channelId("s2"));
        QCOMPARE(m_page.find(QStringLiteral("liveVisibleCount"))->property("text").toString(),
                 QStringLiteral("1 Live TV"));
        clickCategory(QStringLiteral("Live TV"));
        QTRY_COMPARE(visibleIds(), (QStringList{"s1", "n1", "s2", "k1"}));
        // An invalid variant stands for all channels, as opposed to a group name.
        QVERIFY(!model()->selectedCategory().isValid());
        // The history counts the channel clicked.
        QTRY_COMPARE(sidebar().at(2), QStringLiteral("Kürzlich angesehen=1"));
    }

    // Every key changes the visible channels; lower-cased and trimmed, names only.
    void searchFilters() {
        AppContext::instance().preferences()->setAutoStartLastLive(false);
        QVERIFY(openOnAllChannels());
        QQuickItem* field = m_page.find(QStringLiteral("liveSearch"));
        m_page.type(field, QStringLiteral("  SPORT "));
        QTRY_COMPARE(visibleIds(), (QStringList{"s1", "s2"}));
        QCOMPARE(m_page.find(QStringLiteral("liveVisibleCount"))->property("text").toString(),
                 QStringLiteral("2 Live TV"));
        // Selects the old text so that typing replaces it; otherwise the field would hold "  SPORT
        // kids" and the empty result would prove nothing.
        QTest::keyClick(m_page.window(), Qt::Key_A, Qt::ControlModifier);
        m_page.type(field, QStringLiteral("kids"));
        // "Kids" is the group of KiKA, so a search that also looked at groups would show k1.
        QTRY_COMPARE(visibleIds(), QStringList{});
        QTRY_VERIFY(m_page.find(QStringLiteral("liveImportButton")));
    }

    // A click previews the channel at once and records it; the next visit selects it again in its
    // category, playing or waiting by the preference.
    void lastLiveChannelOnTheNextVisit_data() {
        QTest::addColumn<bool>("autoStart");
        QTest::newRow("automatic start") << true;
        QTest::newRow("waits for a click") << false;
    }
    void lastLiveChannelOnTheNextVisit() {
        QFETCH(bool, autoStart);
        // Automatic start is on here, set by init(), so the last channel of an earlier case may
        // already be playing before News is chosen.
        QVERIFY(open());
        clickCategory(QStringLiteral("News"));
        QTRY_COMPARE(visibleIds(), QStringList{"n1"});
        clickRow("n1");
        // Compared without waiting: the view must change within the click. That the stream really
        // runs shows in the position below, which needs longer.
        QCOMPARE(preview()->view(), QStringLiteral("playing"));
        QTRY_VERIFY_WITH_TIMEOUT(preview()->player()->position() > 300ms, 10000);
        QCOMPARE(m_page.find(QStringLiteral("previewChannelName"))->property("text").toString(),
                 QStringLiteral("News 24"));
        QVERIFY(AppContext::instance().preferences()->historyIds().contains(channelId("n1")));
        const auto last = AppContext::instance().playbackData()->state().lastLive;
        QVERIFY(last);
        QCOMPARE(last->channelId, channelId("n1"));
        QCOMPARE(last->groupId, std::optional<QString>(QStringLiteral("News")));
        // The second visit needs a new page, and the preference is changed while none is open, so
        // it can take effect only through opening.
        m_page.close();

        AppContext::instance().preferences()->setAutoStartLastLive(autoStart);
        // Usage is kept between rows and cases, so the count is compared as a difference: a start
        // by itself must add exactly 1.
        const int startsBefore =
            AppContext::instance().playbackData()->state().channelUsage.value(channelId("n1")).playCount;
        QVERIFY(open());
        QTRY_VERIFY(model()->lastLiveRestored());
        QCOMPARE(model()->selectedCategory().toString(), QStringLiteral("News"));
        QCOMPARE(model()->selectedChannelId(), channelId("n1"));
        QTRY_COMPARE(row("n1")->property("selected").toBool(), true);
        if (autoStart) {
            QCOMPARE(preview()->view(), QStringLiteral("playing"));
            QTRY_VERIFY_WITH_TIMEOUT(preview()->player()->position() > 300ms, 10000);
            QTRY_COMPARE(
                AppContext::instance().playbackData()->state().channelUsage.value(channelId("n1")).playCount,
                startsBefore + 1);
        } else {
            QCOMPARE(preview()->view(), QStringLiteral("waiting"));
            QVERIFY(m_page.find(QStringLiteral("previewWaiting")));
            // Gives a late start time to show itself; checked at once, a missing player would say
            // little.
            QTest::qWait(300);
            QVERIFY(!preview()->player());
            // The channel is already selected, so this shows that a click on the selected row
            // starts it as well.
            clickRow("n1");
            QCOMPARE(preview()->view(), QStringLiteral("playing"));
        }
    }

    // A favorite opened with a double click from the favorites category: the player route gets the
    // channel with that category as its origin, and the preview stops first.
    void doubleClickOpensThePlayer() {
        AppContext::instance().preferences()->setAutoStartLastLive(false);
        QVERIFY(openOnAllChannels());
        QQuickItem* star = nullptr;
        // The whole expression is evaluated on each try, so both the row and the star inside it
        // may appear late.
        QTRY_VERIFY((star = row("s2") ? row("s2")->findChild<QQuickItem*>(QStringLiteral("channelFavorite"))
                                      : nullptr) != nullptr);
        m_page.click(star);
        QTRY_COMPARE(sidebar().at(1), QStringLiteral("Favoriten=1"));
        clickCategory(QStringLiteral("Favoriten"));
        QTRY_COMPARE(visibleIds(), QStringList{"s2"});
        clickRow("s2");
        // Waits for a running preview, so that the missing player after the double click means it
        // was stopped and not that it had never started.
        QTRY_VERIFY_WITH_TIMEOUT(preview()->player() && preview()->player()->position() > 0ms, 10000);

        QSignalSpy opened(model(), &LiveTvViewModel::playerOpened);
        QQuickItem* item = row("s2");
        // The events go to the window, so the row's centre is mapped from its own coordinates to
        // the scene.
        QTest::mouseDClick(m_page.window(), Qt::LeftButton, Qt::NoModifier,
                           item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
        // One double click must open the player once, although it also consists of single presses.
        QTRY_COMPARE(opened.size(), 1);
        QCOMPARE(AppRouter::instance().location(), QStringLiteral("/player"));
        const auto session = AppContext::instance().player()->session();
        QVERIFY(session);
        QCOMPARE(session->channelId(), channelId("s2"));
        QVERIFY(session->isLive);
        QCOMPARE(session->origin.type, PlaybackOriginType::LiveTv);
        // The origin holds the category's internal id and not its label "Favoriten", which depends
        // on the language.
        QCOMPARE(session->origin.groupId, std::optional<QString>(QStringLiteral("__favorites__")));
        // The selection remains but its player is gone, so the view is back to "waiting", as on a
        // visit without automatic start.
        QVERIFY(!preview()->player());
        QCOMPARE(preview()->view(), QStringLiteral("waiting"));
        QCOMPARE(AppContext::instance().preferences()->historyIds().first(), channelId("s2"));
    }

    // At 900 pixels the preview still shows the selected channel's whole name, clear of the "LIVE"
    // badge and the full-screen button, in both writing directions; at 1280 the name stands between
    // them on one line and the columns keep their usual widths.
    void narrowWindowShowsTheWholeName_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("stacked");
        QTest::newRow("900 de") << 900 << "de" << true;
        QTest::newRow("900 ar") << 900 << "ar" << true;
        QTest::newRow("1280 de") << 1280 << "de" << false;
        QTest::newRow("1280 ar") << 1280 << "ar" << false;
    }
    void narrowWindowShowsTheWholeName() {
        QFETCH(int, width);
        QFETCH(QString, language);
        QFETCH(bool, stacked);
        AppContext::instance().preferences()->setAutoStartLastLive(false);
        // Width and language are handed to the window as it is created, so the page is laid out
        // with them from the start.
        QVERIFY(openOnAllChannels({{"width", width}, {"language", language}}));
        clickRow("s2");
        QQuickItem* name = m_page.find(QStringLiteral("previewChannelName"));
        QTRY_COMPARE(name->property("text").toString(), QStringLiteral("Sportwelt"));
        QTRY_VERIFY(m_page.window()->isExposed());
        QCoreApplication::processEvents(); // the layout settles

        // The items have different parents, so their rectangles can be compared only in scene
        // coordinates. This holds for the mirrored layout too.
        const auto sceneRect = [](const QQuickItem* item) {
            return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
        };
        QQuickItem* pane = m_page.find(QStringLiteral("livePreview"));
        QQuickItem* button = m_page.find(QStringLiteral("previewFullscreen"));
        const QRectF paneRect = sceneRect(pane);
        const QRectF nameRect = sceneRect(name);
        const QRectF buttonRect = sceneRect(button);
        // Not being truncated is not enough: a whole name could still run out of the pane or under
        // the button, hence the checks that follow.
        QVERIFY(!name->property("truncated").toBool());
        QVERIFY2(paneRect.contains(nameRect), qPrintable(QStringLiteral("name at %1,%2 %3 wide")
                                                             .arg(nameRect.x())
                                                             .arg(nameRect.y())
                                                             .arg(nameRect.width())));
        QVERIFY(paneRect.contains(buttonRect));
        QVERIFY(!nameRect.intersects(buttonRect));
        // On one line beside the button, or below it.
        QCOMPARE(nameRect.top() >= buttonRect.bottom(), stacked);
        // The channel rows keep their names whole too.
        for (const char* id : {"s1", "n1", "s2", "k1"}) {
            QQuickItem* rowName = row(id)->findChild<QQuickItem*>(QStringLiteral("channelName"));
            QVERIFY(rowName);
            QVERIFY2(!rowName->property("truncated").toBool(), id);
        }
        // At 900 pixels the sidebar and this column leave at most 900 - 270 - 330 = 300 for the
        // preview; at 1280 it is 1280 - 270 - 390 = 620. Only the channel column gives way, the
        // sidebar keeps its 270.
        QCOMPARE(m_page.find(QStringLiteral("channelColumn"))->width(), stacked ? 330.0 : 390.0);
        QCOMPARE(m_page.find(QStringLiteral("categorySidebar"))->width(), 270.0);
    }

    // With a guide, a row shows its channel's running programme with progress and the next one, a
    // row without shows "LIVE" only, and the preview shows the selected channel's; the page's minute
    // moves rows and preview on to the next programme when the running one ends.
    void guideLinesOnRowsAndPreview() {
        AppContext::instance().preferences()->setAutoStartLastLive(false);
        // The running programme began ten minutes ago and ends in fifty, so it stays current for
        // the whole case unless the clock is moved. The second starts at the very moment the first
        // ends.
        const QDateTime now = QDateTime::currentDateTimeUtc();
        const QDateTime stop = now.addSecs(50 * 60);
        QHash<QString, QList<guide::Programme>> byEntry;
        byEntry.insert(channelId("s1"),
                       {{now.addSecs(-600), stop, QStringLiteral("Bundesliga live"), {}, {}, {}, {}},
                        {stop, stop.addSecs(3600), QStringLiteral("Sportschau"), {}, {}, {}, {}}});
        // Adopted before the page opens, and for s1 alone; n1 is the row without a guide in the
        // comparisons below.
        AppContext::instance().guide()->adopt(guide::GuideIndex::fromProgrammes(std::move(byEntry)));
        QVERIFY(openOnAllChannels());
        // A missing child and a hidden one both give an empty string, so comparing with QString()
        // means "not shown", however the row achieves it.
        const auto text = [](QQuickItem* item, const char* name) {
            QQuickItem* child = item->findChild<QQuickItem*>(QString::fromLatin1(name));
            return child && child->isVisible() ? child->property("title").toString() : QString();
        };
        QQuickItem* sport = nullptr;
        QTRY_VERIFY((sport = row("s1")) != nullptr);
        QTRY_COMPARE(text(sport, "channelNow"), QStringLiteral("Bundesliga live"));
        QCOMPARE(text(sport, "channelNext"), QStringLiteral("Sportschau"));
        QVERIFY(sport->findChild<QQuickItem*>(QStringLiteral("channelProgress"))->isVisible());
        QCOMPARE(text(row("n1"), "channelNow"), QString());
        QCOMPARE(text(row("n1"), "channelNext"), QString());
        // The programme lines need room, so rows in one list differ in height.
        QVERIFY(sport->height() > row("n1")->height());

        clickRow("n1");
        QTRY_VERIFY(m_page.find(QStringLiteral("previewNoProgrammes")));
        QVERIFY(!m_page.find(QStringLiteral("previewNow")));
        clickRow("s1");
        QTRY_VERIFY(m_page.find(QStringLiteral("previewNow")));
        QCOMPARE(m_page.find(QStringLiteral("previewNow"))->property("title").toString(),
                 QStringLiteral("Bundesliga live"));
        QCOMPARE(m_page.find(QStringLiteral("previewNext"))->property("title").toString(),
                 QStringLiteral("Sportschau"));
        QVERIFY(!m_page.find(QStringLiteral("previewNoProgrammes")));

        // The time is set to exactly the end of the first programme: an end is exclusive and a
        // start inclusive, so "Sportschau" must be the current one at that moment. tick() applies
        // it without waiting for a real minute.
        GuideClock::setNowOverride([stop] { return stop; });
        model()->clock()->tick();
        // The override is static and would outlive this case. It is taken back before the next
        // check, since a failing check leaves the case at once.
        GuideClock::setNowOverride(std::nullopt);
        QTRY_COMPARE(text(row("s1"), "channelNow"), QStringLiteral("Sportschau"));
        // Nothing follows "Sportschau" in this guide, so the next line must disappear and not keep
        // its old text.
        QCOMPARE(text(row("s1"), "channelNext"), QString());
        QCOMPARE(m_page.find(QStringLiteral("previewNow"))->property("title").toString(),
                 QStringLiteral("Sportschau"));
        // The guide belongs to the shared context, so it is removed for the cases that follow; the
        // open page has to drop its lines as well.
        AppContext::instance().guide()->adopt(nullptr);
        QTRY_VERIFY(m_page.find(QStringLiteral("previewNoProgrammes")));
        QTRY_COMPARE(text(row("s1"), "channelNow"), QString());
    }

    // Leaving the page adds the time since the first start to the channel selected last.
    void leavingAddsTheWatchTime() {
        AppContext::instance().preferences()->setAutoStartLastLive(false);
        QVERIFY(openOnAllChannels());
        // A channel without usage gives a default record, so this also works before its first
        // play.
        const auto watched = [](const char* id) {
            return AppContext::instance()
                .playbackData()
                ->state()
                .channelUsage.value(channelId(id))
                .totalWatchTime;
        };
        // Totals grow over the cases, so only the difference to these values counts.
        const auto k1Before = watched("k1");
        const auto s1Before = watched("s1");
        clickRow("s1");
        QTest::qWait(800);
        clickRow("k1");
        QTRY_VERIFY_WITH_TIMEOUT(preview()->player()->position() > 0ms, 10000);
        QTest::qWait(800);
        m_page.close();
        // s1 is selected for 800 ms, then k1 for at least 800 ms, and k1 is credited with the
        // whole time: 1600 ms or more. The total is written as the page goes, hence the retry.
        QTRY_VERIFY(watched("k1") - k1Before >= 1600ms);
        // The lower bound alone would also accept a time counted from a wrong, much earlier start.
        QVERIFY(watched("k1") - k1Before < 30s);
        QCOMPARE(watched("s1"), s1Before);
    }

    // Last, since it empties the shared catalog: a catalog without channels shows the import button
    // in place of the list and the preview's empty state; the button imports the playlist again.
    void anEmptyListOffersTheImport() {
        const QString listUrl = m_bed->server().url(QStringLiteral("/list.m3u"));
        const QByteArray playlist = "#EXTM3U\n#EXTINF:-1 group-title=\"News\",Neu Eins\n" +
                                    m_bed->server().url(QStringLiteral("/media/long.mkv?ch=new")).toUtf8() +
                                    "\n";
        // Loading the cache also refreshes it silently; that answer comes late, so the page shows the
        // cached list (no channel) first. The import button's refresh gets the channel.
        m_bed->server().setRoute(
            "/list.m3u", test::HttpResponse::ok("#EXTM3U\n", "audio/x-mpegurl").withHeaderDelay(4000));
        // The old catalog held four channels more than this list, so the wait for entryCount()
        // below cannot be met by the old state.
        const QList<IptvEntry> moviesOnly = test::libraryFixtureEntries().mid(1, 4);
        test::writeLibraryFixture(moviesOnly, listUrl);
        CatalogController* catalog = AppContext::instance().catalog();
        catalog->requestLoadActivePlaylist();
        QTRY_VERIFY_WITH_TIMEOUT(!catalog->loading() && catalog->entryCount() == moviesOnly.size(), 10000);

        QVERIFY(m_page.open(windowQml));
        // open() is not used, since it also waits for the last live channel to be looked at; here
        // ready() is enough.
        QTRY_VERIFY(model()->ready());
        QCOMPARE(model()->visibleCount(), 0);
        QCOMPARE(m_page.find(QStringLiteral("liveVisibleCount"))->property("text").toString(),
                 QStringLiteral("0 Live TV"));
        QCOMPARE(preview()->view(), QStringLiteral("empty"));
        QQuickItem* importButton = m_page.find(QStringLiteral("liveImportButton"));
        QVERIFY(importButton && importButton->isVisible());
        m_bed->server().setRoute("/list.m3u", test::HttpResponse::ok(playlist, "audio/x-mpegurl"));
        // The silent refresh may already be among these requests, so the count is read just before
        // the click and must have grown afterwards.
        const qsizetype fetched = m_bed->server().requestsTo("/list.m3u").size();
        m_page.click(importButton);
        // The one channel can come only from the new answer, as neither the cache nor the delayed
        // reply contains any.
        QTRY_VERIFY_WITH_TIMEOUT(model()->visibleCount() == 1, 10000);
        QTRY_VERIFY(!importButton->isVisible());
        QVERIFY(m_bed->server().requestsTo("/list.m3u").size() > fetched);
    }
};

// A real window needs a GUI application, unlike plain image tests. QTest runs the slots in the
// order they are declared, which the last case depends on.
QTEST_MAIN(TestLiveTvPage)
#include "tst_live_tv_page.moc"
