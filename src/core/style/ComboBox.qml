import QtQuick
import QtQuick.Controls.Basic as Basic
import QtQuick.Templates as T
import Solvanta

// A choice from a list: framed like the text field, its list in a themed popup that follows the
// layout direction.
Basic.ComboBox {
    id: control

    implicitHeight: 44
    font: AppTheme.dark.body
    palette.text: AppTheme.dark.text
    palette.buttonText: AppTheme.dark.text
    palette.highlightedText: AppTheme.dark.text
    palette.highlight: AppTheme.dark.primary
    palette.dark: AppTheme.dark.secondaryText
    palette.base: AppTheme.dark.surface
    palette.window: AppTheme.dark.raisedSurface
    palette.light: AppTheme.dark.highlight
    palette.midlight: AppTheme.dark.highlight
    palette.mid: AppTheme.dark.line

    background: Rectangle {
        implicitWidth: 160
        radius: AppTheme.dark.inputRadius
        color: control.down ? AppTheme.dark.highlight : AppTheme.dark.surface
        border.width: control.visualFocus || control.activeFocus && control.editable ? AppTheme.dark.inputFocusBorder : 1
        border.color: control.visualFocus || control.activeFocus && control.editable ? AppTheme.dark.accent
                                                                                      : AppTheme.dark.line
    }

    popup.background: Rectangle {
        radius: AppTheme.dark.inputRadius
        color: AppTheme.dark.raisedSurface
        border.color: AppTheme.dark.line
    }
    popup.contentItem: ListView {
        clip: true
        implicitHeight: contentHeight
        // The tools of Qt 6.4 know no type for the delegate model; the binding works all the same.
        // qmllint disable type
        model: control.delegateModel
        // qmllint enable type
        currentIndex: control.highlightedIndex
        highlightMoveDuration: 0
        LayoutMirroring.enabled: Texts.rightToLeft
        LayoutMirroring.childrenInherit: true
        T.ScrollBar.vertical: ScrollBar {}
    }
}
