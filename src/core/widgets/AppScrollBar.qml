import QtQuick
import QtQuick.Controls.Basic
import Solvanta

// The scroll bar of the dark theme: 5 pixels thick with rounded ends.
ScrollBar {
    id: bar

    padding: 2
    minimumSize: 0.05
    background: Item {}
    contentItem: Rectangle {
        implicitWidth: AppTheme.dark.scrollBarThickness
        implicitHeight: AppTheme.dark.scrollBarThickness
        radius: AppTheme.dark.scrollBarThickness / 2
        color: AppTheme.dark.scrollBar
        opacity: bar.policy === ScrollBar.AlwaysOn || bar.active || bar.size < 1.0 ? 1 : 0
    }
}
