import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Solvanta

// A button of the playlist pages: an optional icon before its label, or a small spinner instead
// of both while `busy`.
Button {
    id: control

    property string iconName
    property bool busy: false

    // No ids inside: the style defers the content item.
    contentItem: Item {
        implicitWidth: children[0].implicitWidth
        implicitHeight: Math.max(children[0].implicitHeight, 20)

        RowLayout {
            anchors.centerIn: parent
            spacing: 8
            visible: !control.busy
            AppIcon {
                visible: control.iconName !== ""
                name: control.iconName
                color: control.enabled ? AppTheme.dark.text : AppTheme.dark.secondaryText
                implicitWidth: 18
                implicitHeight: 18
            }
            Label {
                text: control.text
                font.family: AppTheme.dark.fontFamily
                font.pixelSize: 14
                font.weight: Font.DemiBold
                color: control.enabled ? AppTheme.dark.text : AppTheme.dark.secondaryText
            }
        }
        BusyIndicator {
            objectName: "buttonSpinner"
            anchors.centerIn: parent
            visible: control.busy
            running: control.busy
            implicitWidth: 20
            implicitHeight: 20
        }
    }
}
