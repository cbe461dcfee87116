import QtQuick
import QtQuick.Controls.Basic as Basic
import Solvanta

// Text in the theme's text colour and body font.
Basic.Label {
    color: AppTheme.dark.text
    linkColor: AppTheme.dark.primary
}
