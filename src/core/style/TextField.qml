import QtQuick
import QtQuick.Controls.Basic as Basic
import Solvanta

// The input field of the theme: surface fill, rounded corners with a line border, and a thicker
// accent border while it has focus.
Basic.TextField {
    id: control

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
        implicitWidth: 200
        radius: AppTheme.dark.inputRadius
        color: AppTheme.dark.surface
        border.width: control.activeFocus ? AppTheme.dark.inputFocusBorder : 1
        border.color: control.activeFocus ? AppTheme.dark.accent : AppTheme.dark.line
    }
}
