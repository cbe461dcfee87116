import QtQuick
import QtQuick.Controls.Basic
import Solvanta

// The input field of the dark theme: surface fill, rounded corners with a line border, and a
// thicker accent border while it has focus.
TextField {
    id: field

    color: AppTheme.dark.text
    placeholderTextColor: AppTheme.dark.secondaryText
    selectionColor: AppTheme.dark.primary
    selectedTextColor: AppTheme.dark.text
    font: AppTheme.dark.body
    implicitHeight: 44
    leftPadding: 14
    rightPadding: 14
    verticalAlignment: TextInput.AlignVCenter

    background: Rectangle {
        radius: AppTheme.dark.inputRadius
        color: AppTheme.dark.surface
        border.width: field.activeFocus ? AppTheme.dark.inputFocusBorder : 1
        border.color: field.activeFocus ? AppTheme.dark.accent : AppTheme.dark.line
    }
}
