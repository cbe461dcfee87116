import QtQuick
import QtQuick.Controls
import Solvanta

// A poster tile: the artwork (the painted placeholder while it loads or when there is none), the
// title and one line under it, and a star in the top corner. A click emits activated (the page
// decides what it does); the star emits favoriteToggled.
HoverSurface {
    id: tile

    // The text the placeholder picture is seeded with (entry id or series key).
    property string seed
    property string heading
    property string caption
    property string artworkUrl
    property var placeholderPair: [AppTheme.dark.surface, AppTheme.dark.primary]
    property bool starred: false
    // Tooltips of the star; movie tiles keep these German texts in every language.
    property string addFavoriteTip: "Zu Favoriten hinzufügen"
    property string removeFavoriteTip: "Aus Favoriten entfernen"

    signal favoriteToggled()

    radius: 10
    liftOnHover: true
    Accessible.role: Accessible.Button
    Accessible.name: tile.heading

    NetworkArtwork {
        id: poster
        objectName: "poster"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: captionColumn.top
        anchors.margins: 6
        anchors.bottomMargin: 8
        url: tile.artworkUrl
        fit: Image.PreserveAspectCrop
        placeholder: Component {
            MediaArtwork {
                colors: tile.placeholderPair
                seed: tile.seed
                icon: "play"
            }
        }
    }

    Column {
        id: captionColumn
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.leftMargin: 10
        anchors.rightMargin: 10
        anchors.bottomMargin: 10
        spacing: 2

        Label {
            objectName: "tileTitle"
            width: parent.width
            text: tile.heading
            font: AppTheme.dark.itemTitle
            color: AppTheme.dark.text
            elide: Text.ElideRight
            maximumLineCount: 1
            horizontalAlignment: Text.AlignLeft
        }
        Label {
            objectName: "tileSubtitle"
            width: parent.width
            text: tile.caption
            font: AppTheme.dark.small
            color: AppTheme.dark.secondaryText
            elide: Text.ElideRight
            maximumLineCount: 1
            horizontalAlignment: Text.AlignLeft
        }
    }

    // Above the tile's own pointer area, so that a press on the star does not open the tile.
    RoundButton {
        id: star
        objectName: "favoriteButton"
        parent: tile
        z: 2
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.margins: 10
        width: 34
        height: 34
        padding: 0
        flat: true
        background: Rectangle {
            radius: width / 2
            color: Qt.rgba(0, 0, 0, star.hovered ? 0.6 : 0.42)
        }
        contentItem: AppIcon {
            name: tile.starred ? "star" : "starOutline"
            color: tile.starred ? "#F5B942" : "white"
        }
        ToolTip.visible: star.hovered
        ToolTip.text: tile.starred ? tile.removeFavoriteTip : tile.addFavoriteTip
        Accessible.name: ToolTip.text
        onClicked: tile.favoriteToggled()
    }
}
