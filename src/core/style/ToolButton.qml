import QtQuick
import QtQuick.Controls.Basic as Basic
import Solvanta

// A flat button for tool bars and headers: no fill until hovered, pressed or checked.
Basic.ToolButton {
    id: control

    palette.buttonText: AppTheme.dark.text
    palette.brightText: AppTheme.dark.text
    palette.windowText: AppTheme.dark.text
    palette.highlight: AppTheme.dark.accent

    background: ControlSurface {
        button: control
        implicitWidth: 40
        implicitHeight: 40
        filled: control.checked
        opacity: control.down || control.checked || control.hovered || control.visualFocus ? 1 : 0
    }
}
