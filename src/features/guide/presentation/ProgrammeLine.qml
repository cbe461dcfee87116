import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Solvanta

// One programme on one line: its local time range, then its title cut with an ellipsis.
RowLayout {
    id: line

    property string time
    property string title
    // The running programme reads brighter than the next one.
    property bool emphasized: false
    property int pixelSize: 12

    spacing: 6

    Label {
        objectName: "programmeTime"
        text: line.time
        font.family: AppTheme.dark.fontFamily
        font.pixelSize: line.pixelSize
        color: line.emphasized ? AppTheme.dark.accent : AppTheme.dark.secondaryText
    }
    Label {
        objectName: "programmeTitle"
        Layout.fillWidth: true
        text: line.title
        font.family: AppTheme.dark.fontFamily
        font.pixelSize: line.pixelSize
        color: line.emphasized ? AppTheme.dark.text : AppTheme.dark.secondaryText
        elide: Text.ElideRight
        maximumLineCount: 1
        horizontalAlignment: Text.AlignLeft
    }
}
