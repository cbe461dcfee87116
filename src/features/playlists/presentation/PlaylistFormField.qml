import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Solvanta

// One input of the playlist form: its label above, the input, and the check's message below in
// the error colour.
ColumnLayout {
    id: box

    property string label
    property string error
    property alias field: holder.data

    spacing: 6

    Label {
        Layout.fillWidth: true
        text: box.label
        color: AppTheme.dark.secondaryText
        font: AppTheme.dark.body
        elide: Label.ElideRight
        horizontalAlignment: Text.AlignLeft
    }
    Item {
        id: holder
        Layout.fillWidth: true
        implicitHeight: children.length > 0 ? children[0].implicitHeight : 0
        onChildrenChanged: if (children.length > 0) children[0].width = Qt.binding(() => holder.width)
    }
    Label {
        objectName: "fieldError"
        Layout.fillWidth: true
        visible: box.error !== ""
        text: box.error
        color: AppTheme.dark.error
        font: AppTheme.dark.small
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignLeft
    }
}
