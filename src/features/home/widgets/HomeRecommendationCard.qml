import QtQuick
import Solvanta

// A recommended movie or series: artwork on top, the title in bold on one line and the subtitle on
// up to two lines below.
HoverSurface {
    id: card

    property string title
    property string subtitle
    property string artworkUrl
    property string seed

    radius: 10

    Rectangle {
        id: frame
        x: 1
        y: 1
        width: parent.width - 2
        height: parent.height - 78
        radius: 9
        color: "transparent"
        clip: true
        HomeArtwork {
            anchors.fill: parent
            url: card.artworkUrl
            seed: card.seed
        }
    }
    Column {
        anchors.top: frame.bottom
        anchors.topMargin: 8
        x: 10
        width: parent.width - 20
        spacing: 3
        Text {
            horizontalAlignment: Text.AlignLeft
            width: parent.width
            text: card.title
            font: AppTheme.dark.itemTitle
            color: AppTheme.dark.text
            elide: Text.ElideRight
            maximumLineCount: 1
        }
        Text {
            horizontalAlignment: Text.AlignLeft
            width: parent.width
            text: card.subtitle
            font: AppTheme.dark.small
            color: AppTheme.dark.secondaryText
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
        }
    }
}
