// The live channel list's guide lines are looked up only for the rows a view shows: a new minute or
// a new guide over 100,000 channels costs one change signal, and only the delegates that exist read
// their line again (and then show the programme that took over).
#include "features/guide/data/guide_index.h"
#include "features/live_tv/presentation/live_channel_list_model.h"
#include "support/inline_qml.h"

#include <QAbstractItemModelTester>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>

using namespace solvanta;

namespace {

constexpr int channelCount = 100000;

// Channels and guide both take their ids from here. A guide line is found by this id, so the two
// must stay the same.
QString idOf(int i) {
    return QStringLiteral("p1:live/") + QString::number(i);
}

QList<IptvEntry> channels() {
    QList<IptvEntry> out;
    out.reserve(channelCount);
    for (int i = 0; i < channelCount; ++i) {
        IptvEntry::Fields fields;
        fields.id = idOf(i);
        fields.name = QStringLiteral("Sender ") + QString::number(i);
        fields.url = QStringLiteral("http://127.0.0.1:9/") + QString::number(i);
        fields.type = IptvContentType::live;
        out << IptvEntry(std::move(fields));
    }
    return out;
}

const QDateTime eight = QDateTime(QDate(2026, 12, 16), QTime(20, 0), Qt::UTC);

// The first channels have an early and a late programme; most have none.
std::shared_ptr<const guide::GuideIndex> guideOfFirst(int count) {
    // Entry i gets "Früh" from 20:00 to 20:10 and "Spät" from 20:10 to 21:00. The two meet at
    // 20:10, the instant at which the test expects the change.
    QHash<QString, QList<guide::Programme>> byEntry;
    for (int i = 0; i < count; ++i) {
        byEntry.insert(idOf(i),
                       {{eight, eight.addSecs(600), QStringLiteral("Früh"), {}, {}, {}, {}},
                        {eight.addSecs(600), eight.addSecs(3600), QStringLiteral("Spät"), {}, {}, {}, {}}});
    }
    return guide::GuideIndex::fromProgrammes(std::move(byEntry));
}

// At 720 high with rows of 72, ten rows fill the window. A channel without a guide line delivers
// an empty map, so available is undefined there and the title stays empty. The object name lets
// the test find the delegates.
const QByteArray listQml = R"qml(
import QtQuick

Window {
    property alias list: list
    width: 400
    height: 720
    visible: true
    ListView {
        id: list
        anchors.fill: parent
        delegate: Item {
            required property var guide
            readonly property string nowTitle: guide.available === true ? guide.nowTitle : ""
            objectName: "row"
            width: 400
            height: 72
        }
    }
}
)qml";

} // namespace

class TestLiveChannelListModel : public QObject {
    Q_OBJECT

private slots:
    void guideLinesAreReadOnlyForShownRows() {
        LiveChannelListModel model;
        model.show(channels());
        // Watches the model from here on and reports a breach of the model rules as a failure of
        // this test.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // Without a guide the role gives an empty map, and this read is not counted: the lookup
        // count is still 0 further down.
        QCOMPARE(model.data(model.index(0), LiveChannelListModel::GuideRole).toMap(), QVariantMap());

        QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
        model.setGuide(guideOfFirst(50), eight.addSecs(60));
        model.setGuideTime(eight.addSecs(120));
        // One signal for the guide and one for the minute, however many rows there are.
        QCOMPARE(changes.size(), 2);
        // The one range reaches the last row, 99999, so no row is left out of the change.
        QCOMPARE(changes.last().at(1).toModelIndex().row(), channelCount - 1);
        // Nothing reads without a view.
        QCOMPARE(model.guideLookups(), 0);
        QCOMPARE(model.data(model.index(3), LiveChannelListModel::GuideRole).toMap().value("nowTitle"),
                 QVariant(QStringLiteral("Früh")));
        // Row 60 lies beyond the 50 channels with programmes. Finding nothing still counts as a
        // lookup, which makes two with row 3.
        QCOMPARE(model.data(model.index(60), LiveChannelListModel::GuideRole).toMap(), QVariantMap());
        QCOMPARE(model.guideLookups(), 2);

        // Declared after the model, so the view is destroyed first and its delegates never outlive
        // the model they read.
        test::InlineQml view(listQml, QUrl(QStringLiteral("qrc:/tests/ChannelList.qml")));
        QVERIFY2(view.root(), qPrintable(view.errorString()));
        QVERIFY(QTest::qWaitForWindowExposed(qobject_cast<QWindow*>(view.root())));
        auto* list = view.root()->property("list").value<QQuickItem*>();
        list->setProperty("model", QVariant::fromValue(&model));
        // Creates the delegates now instead of at the next frame, so they can be counted straight
        // away.
        QMetaObject::invokeMethod(list, "forceLayout");
        // Collects the rows anew at each call, since delegates may come and go. The content item
        // can hold other children, hence the check of the name.
        const auto rows = [&] {
            QList<QQuickItem*> out;
            for (QQuickItem* item : list->property("contentItem").value<QQuickItem*>()->childItems()) {
                if (item->objectName() == QLatin1String("row") && item->isVisible()) {
                    out << item;
                }
            }
            return out;
        };
        const qsizetype shown = rows().size();
        QVERIFY(shown >= 10);
        QVERIFY(shown < 40);
        const qint64 afterLayout = model.guideLookups();
        QVERIFY(afterLayout >= 10);
        // The 2 are the direct reads above. Beyond them each shown row may cost fewer than two on
        // average: with ten rows the count stays below 22.
        QVERIFY(afterLayout < 2 + 2 * shown);
        QCOMPARE(rows().first()->property("nowTitle").toString(), QStringLiteral("Früh"));

        // The early programme ends: the next minute reads the shown rows again and nothing else.
        model.setGuideTime(eight.addSecs(600));
        QVERIFY(model.guideLookups() - afterLayout <= 2 * shown);
        for (QQuickItem* row : rows()) {
            // At exactly 600 s the early programme is over and the late one is on, so the end of a
            // programme does not belong to it.
            QCOMPARE(row->property("nowTitle").toString(), QStringLiteral("Spät"));
        }
    }
};

QTEST_MAIN(TestLiveChannelListModel)
#include "tst_live_channel_list_model.moc"
