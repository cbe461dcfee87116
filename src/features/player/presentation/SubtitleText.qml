import QtQuick

// The player's current subtitle text over the picture: centred white lines on a dark band, kept
// 16 pixels from the sides and 24 from the bottom. Fills its parent; hidden while there is no text.
Item {
    id: root

    property string text: ""

    anchors.fill: parent
    visible: root.text.length > 0

    Rectangle {
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 24
        width: line.contentWidth
        height: line.contentHeight
        color: "#AA000000"

        Text {
            id: line

            anchors.centerIn: parent
            width: Math.min(implicitWidth, root.width - 32)
            text: root.text
            textFormat: Text.PlainText
            color: "white"
            font.pixelSize: 32
            font.weight: Font.Normal
            lineHeight: 1.4
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
        }
    }
}
