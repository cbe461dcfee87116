import QtQuick
import Solvanta

// The active playlist and its expiry date in a frame; frame and date turn red once it expired.
Rectangle {
    id: status

    property string label
    property string name
    property string expiry
    property bool expired

    readonly property color alert: "#FF5A67"

    implicitWidth: row.implicitWidth + 28
    implicitHeight: row.implicitHeight + 16
    radius: 10
    clip: true
    color: expired ? Qt.rgba(1, 0.353, 0.404, 0.08) : AppTheme.dark.surface
    border.color: expired ? alert : AppTheme.dark.line

    Row {
        id: row
        x: 14
        anchors.verticalCenter: parent.verticalCenter
        spacing: 10
        AppIcon {
            name: "playlist"
            color: status.expired ? status.alert : AppTheme.dark.primary
            width: 20
            height: 20
            anchors.verticalCenter: parent.verticalCenter
        }
        Column {
            spacing: 2
            Row {
                Text {
                    text: status.label
                    font: AppTheme.dark.small
                    color: AppTheme.dark.text
                }
                Text {
                    objectName: "playlistName"
                    text: status.name
                    font.family: AppTheme.dark.small.family
                    font.pixelSize: AppTheme.dark.small.pixelSize
                    font.bold: true
                    color: AppTheme.dark.text
                }
            }
            Text {
                objectName: "expiryLine"
                text: status.expiry
                font: AppTheme.dark.small
                color: status.expired ? status.alert : AppTheme.dark.secondaryText
            }
        }
    }
}
