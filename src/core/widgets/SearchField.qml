import QtQuick
import QtQuick.Controls
import Solvanta

// The search field of a page. It is attached to the one global search focus target, so Ctrl+F
// puts the cursor here; every edit emits edited with the new text.
TextField {
    id: field

    signal edited(string text)

    objectName: "searchField"
    placeholderText: Texts.search
    Accessible.name: Texts.searchMedia
    readonly property bool rightToLeft: LayoutMirroring.enabled

    leftPadding: rightToLeft ? 14 : 42
    rightPadding: rightToLeft ? 42 : 14
    onTextEdited: field.edited(field.text)

    AppIcon {
        name: "search"
        color: AppTheme.dark.secondaryText
        width: 20
        height: 20
        anchors.verticalCenter: parent.verticalCenter
        x: field.rightToLeft ? field.width - width - 14 : 14
    }

    Component.onCompleted: SearchFocusNode.attach(field)
    Component.onDestruction: SearchFocusNode.detach(field)
}
