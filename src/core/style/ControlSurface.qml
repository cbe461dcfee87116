import QtQuick
import QtQuick.Templates as T
import Solvanta

// The background of a clickable control: rounded, raised surface or primary fill, lighter while
// hovered, darker while pressed, and the accent border under keyboard focus.
Rectangle {
    required property T.AbstractButton button
    // Filled with the primary colour (highlighted, checked or selected).
    property bool filled: false

    readonly property color base: filled ? AppTheme.dark.primary : AppTheme.dark.raisedSurface

    radius: AppTheme.dark.inputRadius
    color: !button.enabled ? AppTheme.dark.surface
         : button.down ? Qt.darker(base, 1.25)
         : button.hovered ? (filled ? Qt.lighter(base, 1.12) : AppTheme.dark.highlight)
         : base
    border.width: button.visualFocus ? AppTheme.dark.inputFocusBorder : (filled ? 0 : 1)
    border.color: button.visualFocus ? AppTheme.dark.accent : AppTheme.dark.line
    Behavior on color { ColorAnimation { duration: AppTheme.dark.hoverAnimationMs } }
}
