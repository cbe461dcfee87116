import QtQuick
import QtQuick.Controls
import Solvanta

// A circular filled icon button of the player; its label is the tooltip. Without an action it is
// disabled and drawn faded.
RoundButton {
    id: control

    property string label: ""
    property string iconName: ""
    property bool actionAvailable: true
    property int diameter: 44

    signal activated()

    enabled: control.actionAvailable
    opacity: control.enabled ? 1.0 : 0.38
    implicitWidth: control.diameter
    implicitHeight: control.diameter
    focusPolicy: Qt.NoFocus
    Accessible.name: control.label
    ToolTip.visible: control.hovered && control.label !== ""
    ToolTip.text: control.label
    onClicked: control.activated()

    contentItem: AppIcon {
        name: control.iconName
        color: "white"
        mirrored: false
        implicitWidth: control.diameter * 0.5
        implicitHeight: control.diameter * 0.5
    }
    background: Rectangle {
        radius: width / 2
        color: control.hovered ? Qt.rgba(1, 1, 1, 0.28) : Qt.rgba(1, 1, 1, 0.16)
        border.width: control.visualFocus ? 2 : 0
        border.color: AppTheme.dark.accent
    }
}
