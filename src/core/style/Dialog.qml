import QtQuick
import QtQuick.Controls.Basic as Basic
import QtQuick.Templates as T
import Solvanta

// A dialog on the raised surface with rounded corners; its title in the section headline style.
// Popups inherit no mirroring, so its content is mirrored here for the interface's direction.
Basic.Dialog {
    id: control

    padding: 20
    palette.window: AppTheme.dark.raisedSurface
    palette.windowText: AppTheme.dark.text
    palette.dark: AppTheme.dark.line

    contentItem: Item {
        LayoutMirroring.enabled: Texts.rightToLeft
        LayoutMirroring.childrenInherit: true
    }
    background: Rectangle {
        radius: AppTheme.dark.inputRadius + 4
        color: AppTheme.dark.raisedSurface
        border.color: AppTheme.dark.line
    }
    header: Label {
        text: control.title
        visible: control.title !== ""
        elide: Label.ElideRight
        font: AppTheme.dark.sectionHeadline
        padding: 20
        bottomPadding: 0
        LayoutMirroring.enabled: Texts.rightToLeft
    }

    T.Overlay.modal: Rectangle {
        color: AppTheme.dark.modalDim
    }
    T.Overlay.modeless: Rectangle {
        color: AppTheme.dark.modelessDim
    }
}
