import QtQuick
import Solvanta

// A live channel: its logo beside three lines: "LIVE" in red, the name in bold and how often it
// was started (or its group).
HoverSurface {
    id: card

    property string title
    property string liveLabel
    property string usage
    property string artworkUrl
    property string seed

    Row {
        anchors.fill: parent
        anchors.margins: 16
        spacing: 14
        Rectangle {
            width: 58
            height: 58
            radius: 10
            color: "transparent"
            clip: true
            anchors.verticalCenter: parent.verticalCenter
            HomeArtwork {
                anchors.fill: parent
                url: card.artworkUrl
                seed: card.seed
            }
        }
        Column {
            width: parent.width - 72
            spacing: 4
            anchors.verticalCenter: parent.verticalCenter
            Text {
                text: card.liveLabel
                font.pixelSize: 12
                font.bold: true
                color: AppTheme.dark.error
            }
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
                objectName: "liveUsage"
                width: parent.width
                text: card.usage
                font: AppTheme.dark.small
                color: AppTheme.dark.secondaryText
                elide: Text.ElideRight
            }
        }
    }
}
