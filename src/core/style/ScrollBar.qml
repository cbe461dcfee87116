import QtQuick
import QtQuick.Controls.Basic as Basic
import QtQuick.Templates as T
import Solvanta

// The scroll bar of the theme: 5 pixels thick with rounded ends, in the secondary text colour at
// 25 % opacity, shown while there is something to scroll.
Basic.ScrollBar {
    id: control

    padding: 2
    minimumSize: 0.05
    background: Item {}
    contentItem: Rectangle {
        implicitWidth: AppTheme.dark.scrollBarThickness
        implicitHeight: AppTheme.dark.scrollBarThickness
        radius: AppTheme.dark.scrollBarThickness / 2
        color: AppTheme.dark.scrollBar
        opacity: control.policy === T.ScrollBar.AlwaysOn || control.active || control.size < 1.0 ? 1 : 0
    }
}
