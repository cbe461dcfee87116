import QtQuick
import Solvanta

// An image from the network with a placeholder: the placeholder shows while the image loads,
// when the address is unusable, when the download fails and when the bytes are no image. Each
// address is downloaded once per run and decoded off the UI thread.
Item {
    id: artwork

    // The raw image address from the playlist, possibly empty.
    property string url
    property Component placeholder
    // How the image fills its box; callers use Image.PreserveAspectCrop.
    property int fit: Image.PreserveAspectCrop

    readonly property bool showsImage: image.status === Image.Ready

    ArtworkSource {
        id: source
        url: artwork.url
    }

    Image {
        id: image
        objectName: "artworkImage"
        anchors.fill: parent
        source: source.source
        asynchronous: true
        fillMode: artwork.fit
        sourceSize.width: artwork.width > 0 ? Math.ceil(artwork.width * Screen.devicePixelRatio) : 0
        sourceSize.height: artwork.height > 0 ? Math.ceil(artwork.height * Screen.devicePixelRatio) : 0
        clip: artwork.fit === Image.PreserveAspectCrop
        visible: artwork.showsImage
    }

    Loader {
        objectName: "artworkPlaceholder"
        anchors.fill: parent
        active: !artwork.showsImage
        sourceComponent: artwork.placeholder
    }
}
