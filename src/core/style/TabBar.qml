import QtQuick
import QtQuick.Controls.Basic as Basic
import Solvanta

// The segmented selector: a row of tab buttons on a rounded surface; one segment is chosen.
Basic.TabBar {
    spacing: 4
    padding: 4

    background: Rectangle {
        radius: AppTheme.dark.inputRadius + 4
        color: AppTheme.dark.surface
        border.color: AppTheme.dark.line
    }
}
