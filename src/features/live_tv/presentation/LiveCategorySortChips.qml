import QtQuick
import QtQuick.Controls
import Solvanta

// The live TV page's category order as three choice chips in a wrapping row; the chosen one is
// filled in the accent colour.
Flow {
    id: chips

    // Names and label keys of the orders, and the position of the chosen one.
    property var names: []
    property var labelKeys: []
    property int current: 0

    signal chosen(int index)

    spacing: 7

    Repeater {
        model: chips.names
        delegate: AbstractButton {
            id: chip
            required property int index
            required property string modelData
            readonly property bool chosenChip: chip.index === chips.current
            readonly property string labelText: Texts.keyed.text(chips.labelKeys[chip.index])

            objectName: "live-category-sort-" + chip.modelData
            implicitHeight: 32
            implicitWidth: implicitContentWidth + 28
            hoverEnabled: true
            checkable: false
            Accessible.role: Accessible.RadioButton
            Accessible.checked: chip.chosenChip
            Accessible.name: chip.labelText
            onClicked: chips.chosen(chip.index)

            background: Rectangle {
                radius: 16
                color: chip.chosenChip ? AppTheme.dark.primary
                                       : (chip.hovered ? AppTheme.dark.highlight : "transparent")
                border.width: chip.chosenChip ? 0 : 1
                border.color: AppTheme.dark.line
                Behavior on color { ColorAnimation { duration: 150 } }
            }
            contentItem: Label {
                text: chip.labelText
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                font.family: AppTheme.dark.fontFamily
                font.pixelSize: 13
                font.bold: chip.chosenChip
                color: chip.chosenChip ? "white" : AppTheme.dark.secondaryText
            }
        }
    }
}
