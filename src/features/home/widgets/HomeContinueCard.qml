import QtQuick
import QtQuick.Controls
import Solvanta

// A title to continue: its name, the season and episode of an episode, and at the bottom the
// watched part and the minutes left.
HoverSurface {
    id: card

    property string title
    property string episodeLine
    property real progress
    property string remaining

    Column {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 16
        spacing: 4
        Text {
            horizontalAlignment: Text.AlignLeft
            width: parent.width
            text: card.title
            font: AppTheme.dark.itemTitle
            color: AppTheme.dark.text
            elide: Text.ElideRight
        }
        Text {
            horizontalAlignment: Text.AlignLeft
            width: parent.width
            visible: card.episodeLine !== ""
            text: card.episodeLine
            font: AppTheme.dark.small
            color: AppTheme.dark.secondaryText
            elide: Text.ElideRight
        }
    }
    Column {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 16
        spacing: 10
        ProgressBar {
            width: parent.width
            value: card.progress
        }
        Item {
            width: parent.width
            height: 22
            Text {
                objectName: "remainingText"
                anchors.left: parent.left
                anchors.verticalCenter: parent.verticalCenter
                text: card.remaining
                font: AppTheme.dark.small
                color: AppTheme.dark.secondaryText
            }
            AppIcon {
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                name: "play"
                color: AppTheme.dark.primary
                width: 20
                height: 20
            }
        }
    }
}
