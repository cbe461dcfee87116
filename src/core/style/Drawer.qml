import QtQuick
import QtQuick.Controls.Basic as Basic
import QtQuick.Templates as T
import Solvanta

// A panel that slides in from the leading edge (the right edge in Arabic) on the sidebar colour.
// Popups are shown above the window's content and inherit no mirroring, so its content is
// mirrored here for every drawer.
Basic.Drawer {
    id: control

    edge: Texts.rightToLeft ? Qt.RightEdge : Qt.LeftEdge

    contentItem: Item {
        LayoutMirroring.enabled: Texts.rightToLeft
        LayoutMirroring.childrenInherit: true
    }
    background: Rectangle {
        color: AppTheme.dark.sidebarBackground
    }

    T.Overlay.modal: Rectangle {
        color: AppTheme.dark.modalDim
    }
    T.Overlay.modeless: Rectangle {
        color: AppTheme.dark.modelessDim
    }
}
