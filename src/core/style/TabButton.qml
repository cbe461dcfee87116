import QtQuick
import QtQuick.Controls.Basic as Basic
import Solvanta

// One segment of the segmented selector: the primary fill when chosen.
Basic.TabButton {
    id: control

    font: AppTheme.dark.itemTitle
    palette.windowText: AppTheme.dark.text
    palette.brightText: AppTheme.dark.secondaryText
    leftPadding: 14
    rightPadding: 14

    background: ControlSurface {
        button: control
        implicitHeight: 36
        filled: control.checked
        border.width: control.visualFocus ? AppTheme.dark.inputFocusBorder : 0
        color: control.checked ? AppTheme.dark.primary : control.hovered ? AppTheme.dark.highlight : "transparent"
    }
}
