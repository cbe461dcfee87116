import QtQuick
import Solvanta

// Two tiles that show the same image address.
Window {
    id: window

    property string url

    width: 400
    height: 300
    visible: true

    Row {
        spacing: 10
        Repeater {
            model: 2
            NetworkArtwork {
                required property int index
                objectName: "tile" + index
                width: 120
                height: 180
                url: window.url
                placeholder: Rectangle {
                    objectName: "placeholder"
                    color: "gray"
                }
            }
        }
    }
}
