import QtQuick
import QtQuick.Layouts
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
    color: expired ? Qt.rgba(1, 0.353, 0.404, 0.08) : AppTheme.dark.surface
    border.color: expired ? alert : AppTheme.dark.line

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.leftMargin: 14
        anchors.rightMargin: 14
        spacing: 10
        AppIcon {
            name: "playlist"
            color: status.expired ? status.alert : AppTheme.dark.primary
            Layout.preferredWidth: 20
            Layout.preferredHeight: 20
        }
        Column {
            Layout.fillWidth: true
            spacing: 2
            Row {
                width: parent.width
                Text {
                    text: status.label
                    font: AppTheme.dark.small
                    color: AppTheme.dark.text
                }
                Text {
                    objectName: "playlistName"
                    width: Math.min(implicitWidth, parent.width - x)
                    text: status.name
                    font.family: AppTheme.dark.small.family
                    font.pixelSize: AppTheme.dark.small.pixelSize
                    font.bold: true
                    color: AppTheme.dark.text
                    elide: Text.ElideRight
                }
            }
            Text {
                objectName: "expiryLine"
                width: parent.width
                text: status.expiry
                font: AppTheme.dark.small
                color: status.expired ? status.alert : AppTheme.dark.secondaryText
                elide: Text.ElideRight
            }
        }
    }
}
