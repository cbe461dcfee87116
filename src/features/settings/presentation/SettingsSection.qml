import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Solvanta

// A card with its title in the section headline style above its rows.
Rectangle {
    id: section

    property string title
    default property alias rows: rowColumn.data

    implicitHeight: column.implicitHeight + 2 * column.anchors.margins
    radius: 14
    color: AppTheme.dark.surface
    border.color: AppTheme.dark.line

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.margins: 20
        spacing: 14

        Label {
            Layout.fillWidth: true
            text: section.title
            font: AppTheme.dark.sectionHeadline
            color: AppTheme.dark.text
            elide: Text.ElideRight
        }
        ColumnLayout {
            id: rowColumn
            Layout.fillWidth: true
            spacing: 14
        }
    }
}
