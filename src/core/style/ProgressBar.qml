import QtQuick
import QtQuick.Controls.Basic as Basic
import Solvanta

// Progress in the primary colour on a line-coloured track.
Basic.ProgressBar {
    palette.dark: AppTheme.dark.primary
    palette.midlight: AppTheme.dark.line
}
