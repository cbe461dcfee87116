import QtQuick
import QtQuick.Controls.Basic as Basic
import QtQuick.Templates as T
import Solvanta

// A menu on the raised surface with rounded corners. Popups inherit no mirroring, so its items
// are mirrored here for the interface's direction.
Basic.Menu {
    id: control

    padding: 4
    palette.window: AppTheme.dark.raisedSurface
    palette.windowText: AppTheme.dark.text
    palette.light: AppTheme.dark.highlight
    palette.midlight: AppTheme.dark.line

    contentItem: ListView {
        implicitHeight: contentHeight
        model: control.contentModel
        interactive: Window.window ? contentHeight + control.topPadding + control.bottomPadding > Window.window.height
                                   : false
        clip: true
        currentIndex: control.currentIndex
        LayoutMirroring.enabled: Texts.rightToLeft
        LayoutMirroring.childrenInherit: true
        T.ScrollIndicator.vertical: Basic.ScrollIndicator {}
    }
    background: Rectangle {
        implicitWidth: 200
        implicitHeight: 40
        radius: AppTheme.dark.inputRadius
        color: AppTheme.dark.raisedSurface
        border.color: AppTheme.dark.line
    }

    T.Overlay.modal: Rectangle {
        color: AppTheme.dark.modalDim
    }
    T.Overlay.modeless: Rectangle {
        color: AppTheme.dark.modelessDim
    }
}
