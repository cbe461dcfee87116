import QtQuick
import QtQuick.Controls
import Solvanta

// A failure message in the error colour; hidden while its text is empty.
Rectangle {
    id: box

    property alias text: label.text

    visible: text !== ""
    implicitHeight: label.implicitHeight + 20
    radius: 10
    color: Qt.rgba(AppTheme.dark.error.r, AppTheme.dark.error.g, AppTheme.dark.error.b, 0.12)
    border.color: AppTheme.dark.error

    Label {
        id: label
        anchors.fill: parent
        anchors.margins: 10
        color: AppTheme.dark.error
        font: AppTheme.dark.body
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignLeft
    }
}
