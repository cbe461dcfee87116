import QtQuick
import QtQuick.Controls.Basic as Basic
import Solvanta

// A check box: surface box with a line border, the check mark in the theme's text colour, the
// accent border under keyboard focus.
Basic.CheckBox {
    palette.base: AppTheme.dark.surface
    palette.light: AppTheme.dark.highlight
    palette.mid: AppTheme.dark.line
    palette.text: AppTheme.dark.text
    palette.highlight: AppTheme.dark.accent
    palette.windowText: AppTheme.dark.text
}
