import QtQuick
import QtQuick.Controls.Basic as Basic
import Solvanta

// The busy ring in the primary colour.
Basic.BusyIndicator {
    palette.dark: AppTheme.dark.primary
}
