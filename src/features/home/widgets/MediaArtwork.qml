import QtQuick
import Solvanta

// The painted placeholder of an item without artwork: the seeded picture with a round badge
// holding the icon in the middle. The same seed always looks the same.
Item {
    id: artwork

    // Two or more colours for the background gradient, the seed text and the badge's icon name.
    property var colors: [AppTheme.dark.primary, AppTheme.dark.pageBackground]
    property string seed
    property string icon: "film"

    MediaArtworkSource {
        id: source
        colors: artwork.colors
        seed: artwork.seed
    }

    Image {
        anchors.fill: parent
        source: source.source
        asynchronous: true
        sourceSize.width: Math.max(1, Math.ceil(artwork.width * Screen.devicePixelRatio))
        sourceSize.height: Math.max(1, Math.ceil(artwork.height * Screen.devicePixelRatio))
    }

    Rectangle {
        anchors.centerIn: parent
        width: 42
        height: 42
        radius: 21
        color: Qt.rgba(0, 0, 0, 0.28)
        border.width: 1
        border.color: Qt.rgba(1, 1, 1, 0.32)

        AppIcon {
            anchors.centerIn: parent
            width: 24
            height: 24
            name: artwork.icon
            color: Qt.rgba(1, 1, 1, 0.9)
        }
    }
}
