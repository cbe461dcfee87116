import QtQuick
import QtQuick.Controls.Basic as Basic
import Solvanta

// A tool tip on the raised surface with a line border, in the small text style; laid out in the
// interface's direction.
Basic.ToolTip {
    id: control

    padding: 8
    font: AppTheme.dark.small

    contentItem: Text {
        text: control.text
        font: control.font
        wrapMode: Text.Wrap
        color: AppTheme.dark.text
        LayoutMirroring.enabled: Texts.rightToLeft
    }
    background: Rectangle {
        radius: 6
        color: AppTheme.dark.raisedSurface
        border.color: AppTheme.dark.line
    }
}
