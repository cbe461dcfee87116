import QtQuick
import QtQuick.Controls.Basic as Basic
import Solvanta

// One menu entry: the highlight fill under the pointer or the keyboard.
Basic.MenuItem {
    id: control

    palette.windowText: AppTheme.dark.text
    font: AppTheme.dark.body

    background: Rectangle {
        implicitWidth: 200
        implicitHeight: 40
        x: 1
        y: 1
        width: control.width - 2
        height: control.height - 2
        radius: AppTheme.dark.inputRadius - 4
        color: control.down ? Qt.darker(AppTheme.dark.highlight, 1.2)
             : control.highlighted ? AppTheme.dark.highlight : "transparent"
    }
}
