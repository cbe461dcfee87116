import QtQuick
import QtQuick.Controls
import Solvanta

// An icon button of the playlist pages with its tooltip, which is also its accessible name.
ToolButton {
    id: control

    property string iconName
    property string tip
    property color iconColor: AppTheme.dark.text

    focusPolicy: Qt.StrongFocus
    ToolTip.visible: hovered && tip !== ""
    ToolTip.text: tip
    Accessible.name: tip

    contentItem: AppIcon {
        name: control.iconName
        color: control.enabled ? control.iconColor : AppTheme.dark.secondaryText
        implicitWidth: 20
        implicitHeight: 20
    }
}
