import QtQuick
import QtQuick.Controls.Basic as Basic
import Solvanta

// A multi-line input of the theme, framed like the text field.
Basic.TextArea {
    id: control

    color: AppTheme.dark.text
    placeholderTextColor: AppTheme.dark.secondaryText
    selectionColor: AppTheme.dark.primary
    selectedTextColor: AppTheme.dark.text
    font: AppTheme.dark.body
    padding: 12

    background: Rectangle {
        implicitWidth: 200
        implicitHeight: 88
        radius: AppTheme.dark.inputRadius
        color: AppTheme.dark.surface
        border.width: control.activeFocus ? AppTheme.dark.inputFocusBorder : 1
        border.color: control.activeFocus ? AppTheme.dark.accent : AppTheme.dark.line
    }
}
