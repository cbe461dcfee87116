import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Solvanta

// The title of a section, with an optional small text button at the end that emits
// actionTriggered.
RowLayout {
    id: header

    property string title
    property string actionLabel

    signal actionTriggered()

    spacing: 12

    Text {
        Layout.fillWidth: true
        text: header.title
        font: AppTheme.dark.sectionHeadline
        color: AppTheme.dark.text
        elide: Text.ElideRight
    }

    AbstractButton {
        id: action
        visible: header.actionLabel !== ""
        padding: 6
        focusPolicy: Qt.StrongFocus
        onClicked: header.actionTriggered()
        Keys.onReturnPressed: header.actionTriggered()
        Keys.onEnterPressed: header.actionTriggered()

        contentItem: Row {
            spacing: 4
            Text {
                text: header.actionLabel
                font: AppTheme.dark.small
                color: action.hovered || action.visualFocus ? AppTheme.dark.accent : AppTheme.dark.primary
                anchors.verticalCenter: parent.verticalCenter
            }
            AppIcon {
                name: "arrowForward"
                mirrored: action.mirrored
                width: 14
                height: 14
                color: action.hovered || action.visualFocus ? AppTheme.dark.accent : AppTheme.dark.primary
                anchors.verticalCenter: parent.verticalCenter
            }
        }
        background: Rectangle {
            radius: 8
            color: "transparent"
            border.width: action.visualFocus ? 2 : 0
            border.color: AppTheme.dark.accent
        }
        HoverHandler { cursorShape: Qt.PointingHandCursor }
    }
}
