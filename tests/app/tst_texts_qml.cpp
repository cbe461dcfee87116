/*
 * Exercises the Texts object of the Solvanta QML module through a small item whose properties bind
 * to it, and reads those properties from C++ after each language change. The language is switched
 * from both sides: by AppStringsScope in C++ and by the item's choose() function in QML. One item
 * stays loaded throughout, so the changed values come from bindings that were evaluated again, not
 * from a new load.
 */
#include "app/app_strings_scope.h"
#include "support/inline_qml.h"

#include <QQuickItem>
#include <QTest>

using namespace solvanta;

namespace {

// A window-like root that mirrors for Arabic, as the start-up view and the frame do.
const char* const textsUser = R"qml(
import QtQuick
import Solvanta

Item {
    width: 100
    height: 20
    LayoutMirroring.enabled: Texts.rightToLeft
    LayoutMirroring.childrenInherit: true

    property string named: Texts.settings
    property string keyed: Texts.keyed.text("Erneut versuchen")
    property string filled: Texts.keyed.text("seasonEpisode", { season: 2, episode: 5 })
    property string unknown: Texts.keyed.text("Kein Eintrag")
    property string directed: Texts.keyed.directed("12 Sender\nABC")
    property string headed: Texts.keyed.headed("Erneut versuchen", "Das Erste")
    property string headedAlone: Texts.keyed.headed("Erneut versuchen", "")
    property int direction: Texts.layoutDirection
    property real startX: start.x

    function choose(code) { Texts.languageCode = code }

    Item {
        id: start
        width: 10
        height: 10
        anchors.left: parent.left
    }
}
)qml";

} // namespace

class TextsQmlTest : public QObject {
    Q_OBJECT
private slots:
    // The language lives in a process-wide instance and outlasts a test function, so it is set
    // back to German before and after each one.
    void init() { AppStringsScope::instance().setLanguage(AppLanguage::de); }
    void cleanup() { AppStringsScope::instance().setLanguage(AppLanguage::de); }

    void bindingsFollowTheLanguageAndTheDirectionFlips() {
        const test::InlineQml qml(textsUser, QUrl(QStringLiteral("qrc:/texts_user.qml")));
        QObject* root = qml.root();
        QVERIFY2(root, qPrintable(qml.errorString()));

        QCOMPARE(root->property("named").toString(), QStringLiteral("Einstellungen"));
        QCOMPARE(root->property("keyed").toString(), QStringLiteral("Erneut versuchen"));
        QCOMPARE(root->property("filled").toString(), QStringLiteral("Staffel 2 · Episode 5"));
        QCOMPARE(root->property("direction").toInt(), int(Qt::LeftToRight));
        // The child is anchored to the left edge, which is x = 0 as long as the layout is not
        // mirrored.
        QCOMPARE(root->property("startX").toReal(), 0.0);
        // Left to right, the text comes back without any direction marks.
        QCOMPARE(root->property("directed").toString(), QStringLiteral("12 Sender\nABC"));
        QCOMPARE(root->property("headed").toString(), QStringLiteral("Erneut versuchen · Das Erste"));
        // An empty second part drops the separator too, leaving the heading alone.
        QCOMPARE(root->property("headedAlone").toString(), QStringLiteral("Erneut versuchen"));

        AppStringsScope::instance().setLanguage(AppLanguage::ar);
        QCOMPARE(root->property("named").toString(), QStringLiteral("الإعدادات"));
        // The key is the German text itself, which is why the German check above expects the key
        // unchanged.
        QCOMPARE(root->property("keyed").toString(), QStringLiteral("المحاولة مجدداً"));
        QCOMPARE(root->property("filled").toString(), QStringLiteral("الموسم 2 · الحلقة 5"));
        // A key without an entry comes back as it was given, even in Arabic.
        QCOMPARE(root->property("unknown").toString(), QStringLiteral("Kein Eintrag"));
        QCOMPARE(root->property("direction").toInt(), int(Qt::RightToLeft));
        // Mirroring turns the left anchor into a right one: a width of 100 less the child's 10
        // puts it at x = 90.
        QCOMPARE(root->property("startX").toReal(), 90.0);
        // Every line starts with a right-to-left mark: lines opening with digits or Latin run from the right.
        QCOMPARE(root->property("directed").toString(), QStringLiteral("\u200F12 Sender\n\u200FABC"));
        QCOMPARE(root->property("headed").toString(), QStringLiteral("المحاولة مجدداً · Das Erste"));

        // Untyped parameters of a QML function are QVariant to the meta-object system, so the
        // argument has to be passed as one for the call to be found.
        QMetaObject::invokeMethod(root, "choose", Q_ARG(QVariant, QStringLiteral("en")));
        // The assignment made in QML must arrive in the same instance that C++ uses.
        QCOMPARE(AppStringsScope::instance().language(), AppLanguage::en);
        QCOMPARE(root->property("keyed").toString(), QStringLiteral("Try again"));
        QCOMPARE(root->property("filled").toString(), QStringLiteral("Season 2 · Episode 5"));
        QCOMPARE(root->property("startX").toReal(), 0.0);

        // An unknown code gives German texts; it does not keep the English ones chosen just
        // before.
        QMetaObject::invokeMethod(root, "choose", Q_ARG(QVariant, QStringLiteral("xx")));
        QCOMPARE(root->property("named").toString(), QStringLiteral("Einstellungen"));
    }
};

// Quick items need a GUI application, so the variant without one will not do here.
QTEST_MAIN(TextsQmlTest)
#include "tst_texts_qml.moc"
