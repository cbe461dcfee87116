import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Solvanta

// A modal sheet from the bottom listing tracks, at most 430 pixels high (the list scrolls beyond
// that); the row in use carries a check mark. Choosing a row reports its id and closes the sheet.
Popup {
    id: sheet

    property string title: ""
    property string emptyKey: ""
    // Rows of the controller: { id, selected, label }.
    property var rows: []

    signal chosen(string id)

    modal: true
    parent: Overlay.overlay
    x: parent ? (parent.width - width) / 2 : 0
    y: parent ? parent.height - height : 0
    width: parent ? Math.min(parent.width, 640) : 640
    height: Math.min(430, contentColumn.implicitHeight + topPadding + bottomPadding)
    padding: 16
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    enter: Transition { NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 120 } }
    exit: Transition { NumberAnimation { property: "opacity"; from: 1; to: 0; duration: 120 } }

    background: Rectangle {
        color: AppTheme.dark.raisedSurface
        radius: 16
        border.color: AppTheme.dark.line
    }

    Flickable {
        id: list
        anchors.fill: parent
        clip: true
        contentHeight: contentColumn.implicitHeight
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}
        LayoutMirroring.enabled: Texts.rightToLeft
        LayoutMirroring.childrenInherit: true

        ColumnLayout {
            id: contentColumn
            width: list.width
            spacing: 4

            Label {
                objectName: "trackSheetEmpty"
                visible: sheet.rows.length === 0
                Layout.fillWidth: true
                Layout.margins: 8
                text: Texts.keyed.text(sheet.emptyKey)
                color: AppTheme.dark.secondaryText
                wrapMode: Text.Wrap
            }
            Label {
                objectName: "trackSheetTitle"
                visible: sheet.rows.length > 0
                Layout.fillWidth: true
                Layout.bottomMargin: 6
                text: sheet.title
                font: AppTheme.dark.sectionHeadline
            }
            Repeater {
                model: sheet.rows
                delegate: ItemDelegate {
                    id: rowItem
                    required property var modelData
                    objectName: "trackRow-" + rowItem.modelData.id
                    Layout.fillWidth: true
                    text: rowItem.modelData.label
                    onClicked: {
                        sheet.chosen(rowItem.modelData.id);
                        sheet.close();
                    }
                    contentItem: RowLayout {
                        spacing: 12
                        Label {
                            Layout.fillWidth: true
                            text: rowItem.text
                            horizontalAlignment: Text.AlignLeft
                            elide: Text.ElideRight
                        }
                        AppIcon {
                            objectName: "trackCheck"
                            visible: rowItem.modelData.selected
                            name: "check"
                            color: AppTheme.dark.accent
                            implicitWidth: 20
                            implicitHeight: 20
                        }
                    }
                }
            }
        }
    }
}
