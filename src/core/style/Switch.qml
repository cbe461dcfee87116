import QtQuick
import QtQuick.Controls.Basic as Basic
import Solvanta

// An on/off switch: a primary track when on, a line-coloured track when off, a light knob with
// the accent border under keyboard focus.
Basic.Switch {
    palette.dark: AppTheme.dark.primary
    palette.midlight: AppTheme.dark.line
    palette.window: AppTheme.dark.text
    palette.light: AppTheme.dark.secondaryText
    palette.mid: AppTheme.dark.line
    palette.highlight: AppTheme.dark.accent
    palette.windowText: AppTheme.dark.text
}
