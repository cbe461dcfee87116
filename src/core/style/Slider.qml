import QtQuick
import QtQuick.Controls.Basic as Basic
import Solvanta

// A slider: the filled part of the groove in the primary colour, the rest in the line colour;
// the groove runs from the leading edge.
Basic.Slider {
    palette.dark: AppTheme.dark.primary
    palette.midlight: AppTheme.dark.line
    palette.window: AppTheme.dark.text
    palette.light: AppTheme.dark.secondaryText
    palette.mid: AppTheme.dark.line
    palette.highlight: AppTheme.dark.accent
}
