import QtQuick
import QtQuick.Controls
import Solvanta

// A small coloured badge on a tint of its colour, with an optional tooltip.
Rectangle {
    id: badge

    property alias text: label.text
    property color tint: AppTheme.dark.secondaryText
    property string tip

    implicitWidth: label.implicitWidth + 16
    implicitHeight: label.implicitHeight + 8
    radius: height / 2
    color: Qt.rgba(tint.r, tint.g, tint.b, 0.16)
    border.color: Qt.rgba(tint.r, tint.g, tint.b, 0.45)

    Label {
        id: label
        anchors.centerIn: parent
        color: badge.tint
        font.family: AppTheme.dark.fontFamily
        font.pixelSize: 11
        font.bold: true
    }

    HoverHandler {
        id: hover
    }
    ToolTip.visible: tip !== "" && hover.hovered
    ToolTip.text: tip
}
