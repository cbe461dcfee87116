import QtQuick
import QtQuick.Controls
import Solvanta

// The application frame, shown once storage is ready. It follows the interface language: texts,
// locale and the layout direction (mirrored for Arabic) change in place the moment the language
// changes; the logo keeps its left-to-right order.
Control {
    id: app

    // The preferred interface language ("de", "en", "ar"); unknown codes give German.
    property string languageCode: "de"

    readonly property string title: Texts.appTitle
    readonly property AppShell shell: contentItem as AppShell

    padding: 0
    // The tools of Qt 6.4 know no type for a control's locale; the binding works all the same.
    // qmllint disable type
    locale: Qt.locale(Texts.languageCode)
    // qmllint enable type
    LayoutMirroring.enabled: Texts.rightToLeft
    LayoutMirroring.childrenInherit: true

    onLanguageCodeChanged: Texts.languageCode = app.languageCode
    Component.onCompleted: Texts.languageCode = app.languageCode

    contentItem: AppShell {}
}
