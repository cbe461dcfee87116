import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Solvanta

// One row of a settings card: an optional icon, the label with an optional subtitle below it,
// and the row's control at the trailing edge.
RowLayout {
    id: row

    property string title
    property string subtitle
    property string iconName
    default property alias control: trailing.data

    spacing: 14

    AppIcon {
        visible: row.iconName !== ""
        name: row.iconName
        color: AppTheme.dark.secondaryText
        Layout.preferredWidth: 22
        Layout.preferredHeight: 22
        Layout.alignment: Qt.AlignVCenter
    }
    ColumnLayout {
        Layout.fillWidth: true
        Layout.alignment: Qt.AlignVCenter
        spacing: 2
        Label {
            Layout.fillWidth: true
            text: row.title
            font: AppTheme.dark.itemTitle
            color: AppTheme.dark.text
            horizontalAlignment: Text.AlignLeft
            wrapMode: Text.Wrap
        }
        Label {
            Layout.fillWidth: true
            visible: row.subtitle !== ""
            text: row.subtitle
            font: AppTheme.dark.body
            color: AppTheme.dark.secondaryText
            horizontalAlignment: Text.AlignLeft
            wrapMode: Text.Wrap
        }
    }
    Row {
        id: trailing
        Layout.alignment: Qt.AlignVCenter
        spacing: 8
    }
}
