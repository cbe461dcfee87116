import QtQuick
import QtQuick.Controls.Basic as Basic
import Solvanta

// A round button of the theme, coloured like the push button.
Basic.RoundButton {
    id: control

    palette.buttonText: AppTheme.dark.text
    palette.brightText: AppTheme.dark.text
    palette.windowText: AppTheme.dark.text

    background: ControlSurface {
        button: control
        implicitWidth: 40
        implicitHeight: 40
        radius: control.radius
        filled: control.highlighted || control.checked
        visible: !control.flat || control.down || control.checked || control.highlighted || control.hovered
    }
}
