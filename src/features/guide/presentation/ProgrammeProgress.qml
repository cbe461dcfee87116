import QtQuick
import Solvanta

// The thin bar of how far the running programme has got; it fills from the reading direction's start.
Item {
    id: bar

    property real progress: 0
    property color fillColor: AppTheme.dark.accent

    implicitHeight: 3
    implicitWidth: 60

    Rectangle {
        anchors.fill: parent
        radius: height / 2
        color: AppTheme.dark.line
    }
    Rectangle {
        objectName: "programmeProgressFill"
        anchors.left: parent.left
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        width: parent.width * bar.progress
        radius: height / 2
        color: bar.fillColor
    }
}
