import QtQuick
import Solvanta

// A clickable card. Keyboard focus lifts it most and draws the accent border with a glow; the
// mouse over it raises the fill and casts a soft shadow (and lifts it when liftOnHover is set).
// Click or the keyboard's activate key emits activated; a double click emits doubleActivated.
Item {
    id: surface

    default property alias content: contentHolder.data
    property real radius: 14
    property bool liftOnHover: true

    readonly property bool hovered: pointer.containsMouse
    readonly property bool keyboardFocused: surface.activeFocus

    signal activated()
    signal doubleActivated()

    activeFocusOnTab: true
    scale: keyboardFocused ? 1.045 : (hovered && liftOnHover ? 1.02 : 1.0)
    z: keyboardFocused || hovered ? 1 : 0
    Behavior on scale { NumberAnimation { duration: AppTheme.dark.hoverAnimationMs; easing.type: Easing.OutCubic } }

    Keys.onReturnPressed: surface.activated()
    Keys.onEnterPressed: surface.activated()
    Keys.onSpacePressed: surface.activated()

    // Accent glow around the focused card.
    Rectangle {
        anchors.fill: parent
        anchors.margins: -7
        radius: surface.radius + 7
        color: "transparent"
        border.width: 7
        border.color: AppTheme.dark.focus
        opacity: surface.keyboardFocused ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: AppTheme.dark.hoverAnimationMs } }
    }

    // Soft dark shadow under the hovered card.
    Item {
        anchors.fill: parent
        opacity: surface.hovered && !surface.keyboardFocused ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: AppTheme.dark.hoverAnimationMs } }
        Repeater {
            model: 4
            Rectangle {
                required property int index
                anchors.fill: parent
                anchors.margins: -(index * 3 + 2)
                anchors.topMargin: -(index * 3 + 2) + 8
                anchors.bottomMargin: -(index * 3 + 2) - 8
                radius: surface.radius + index * 3 + 2
                color: Qt.rgba(0, 0, 0, 0.14 - index * 0.03)
            }
        }
    }

    Rectangle {
        anchors.fill: parent
        radius: surface.radius
        color: surface.hovered || surface.keyboardFocused ? AppTheme.dark.raisedSurface : AppTheme.dark.surface
        Behavior on color { ColorAnimation { duration: AppTheme.dark.hoverAnimationMs } }
    }

    Item {
        id: contentHolder
        anchors.fill: parent
    }

    Rectangle {
        anchors.fill: parent
        radius: surface.radius
        color: "transparent"
        border.width: surface.keyboardFocused ? 5 : 1
        border.color: surface.keyboardFocused
                      ? AppTheme.dark.accent
                      : Qt.rgba(AppTheme.dark.line.r, AppTheme.dark.line.g, AppTheme.dark.line.b,
                                surface.hovered ? 0.95 : 0.72)
        Behavior on border.color { ColorAnimation { duration: AppTheme.dark.hoverAnimationMs } }
    }

    MouseArea {
        id: pointer
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: surface.activated()
        onDoubleClicked: surface.doubleActivated()
    }
}
