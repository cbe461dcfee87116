import QtQuick
import Solvanta

// A framed box, 110 high, with a message in the middle: in place of a row without cards.
Rectangle {
    property string message

    height: 110
    radius: 12
    color: AppTheme.dark.surface
    border.color: AppTheme.dark.line

    Text {
        objectName: "emptyPanelText"
        anchors.centerIn: parent
        width: parent.width - 32
        text: parent.message
        font: AppTheme.dark.body
        color: AppTheme.dark.secondaryText
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignHCenter
    }
}
