import QtQuick
import QtQuick.Controls.Basic as Basic
import Solvanta

// A push button of the theme: raised surface with a line border, the primary colour when
// highlighted or checked, an accent border under keyboard focus.
Basic.Button {
    id: control

    palette.buttonText: AppTheme.dark.text
    palette.brightText: AppTheme.dark.text
    palette.windowText: AppTheme.dark.text
    palette.highlight: AppTheme.dark.accent
    leftPadding: 18
    rightPadding: 18
    topPadding: 10
    bottomPadding: 10

    background: ControlSurface {
        button: control
        implicitWidth: 96
        implicitHeight: 40
        filled: control.highlighted || control.checked
        visible: !control.flat || control.down || control.checked || control.highlighted || control.hovered
    }
}
