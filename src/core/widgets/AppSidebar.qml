import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Solvanta

// The navigation sidebar: the logo, the entries and the clock. Choosing an entry stops every
// running player first, then goes to the entry's path (see AppSidebarModel).
Rectangle {
    id: sidebar

    signal closeMenuRequested()

    color: AppTheme.dark.sidebarBackground

    AppSidebarModel {
        id: navigation
        currentPath: AppRouter.path
        onScreen: sidebar.visible
        onCloseMenuRequested: sidebar.closeMenuRequested()
    }

    // The clock is read again whenever the sidebar is rebuilt: navigation (above), resizing and a
    // change of language.
    onWidthChanged: navigation.rebuild()
    onHeightChanged: navigation.rebuild()
    Connections {
        target: Texts
        function onLanguageChanged() { navigation.rebuild() }
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.topMargin: 22
        anchors.bottomMargin: 20
        anchors.leftMargin: 14
        anchors.rightMargin: 14
        spacing: 6

        Logo {
            Layout.leftMargin: 4
            Layout.bottomMargin: 20
        }

        Repeater {
            model: navigation.entries
            delegate: SidebarButton {
                required property var modelData
                Layout.fillWidth: true
                objectName: modelData.identity
                label: Texts[modelData.label]
                iconName: modelData.icon
                selected: navigation.selectedPath === modelData.path
                onTriggered: navigation.activate(modelData.path)
            }
        }

        Item { Layout.fillHeight: true }

        Clock {
            Layout.leftMargin: 6
            time: navigation.time
            date: navigation.date
        }
    }

    // One entry: 44 high, icon and label on one line.
    component SidebarButton: AbstractButton {
        id: button

        property string label
        property string iconName
        property bool selected

        signal triggered()

        readonly property bool highlighted: hovered || visualFocus
        readonly property int animationMs: AppTheme.dark.sidebarAnimationMs

        implicitHeight: 44
        focusPolicy: Qt.StrongFocus
        leftPadding: 14
        rightPadding: 14
        onClicked: button.triggered()
        Keys.onReturnPressed: button.triggered()
        Keys.onEnterPressed: button.triggered()
        Accessible.name: label

        background: Item {
            Rectangle {
                anchors.fill: parent
                anchors.margins: -4
                radius: 16
                color: "transparent"
                border.width: 4
                border.color: AppTheme.dark.focus
                opacity: button.visualFocus ? 1 : 0
                Behavior on opacity { NumberAnimation { duration: button.animationMs } }
            }
            Rectangle {
                anchors.fill: parent
                radius: 12
                color: button.selected ? AppTheme.dark.primary
                                       : button.highlighted ? AppTheme.dark.highlight : "transparent"
                border.width: button.visualFocus ? 4 : 0
                border.color: AppTheme.dark.accent
                Behavior on color { ColorAnimation { duration: button.animationMs } }
            }
        }

        contentItem: RowLayout {
            spacing: 12
            AppIcon {
                objectName: "navIcon"
                name: button.iconName
                Layout.preferredWidth: 22
                Layout.preferredHeight: 22
                color: button.selected || button.highlighted ? AppTheme.dark.text : AppTheme.dark.secondaryText
                Behavior on color { ColorAnimation { duration: button.animationMs } }
            }
            Text {
                objectName: "navLabel"
                Layout.fillWidth: true
                text: button.label
                elide: Text.ElideRight
                maximumLineCount: 1
                font.family: AppTheme.dark.body.family
                font.pixelSize: 14
                font.weight: button.selected ? Font.Bold : Font.Medium
                color: button.selected || button.highlighted ? AppTheme.dark.text : AppTheme.dark.secondaryText
                Behavior on color { ColorAnimation { duration: button.animationMs } }
            }
        }

        HoverHandler { cursorShape: Qt.PointingHandCursor }
    }

    // The brand icon followed by the name, always left to right.
    component Logo: Row {
        objectName: "logo"
        LayoutMirroring.enabled: false
        LayoutMirroring.childrenInherit: true
        spacing: 10

        Image {
            objectName: "logoIcon"
            source: "qrc:/Solvanta/app/assets/branding/solvanta_logo_icon.png"
            width: 38
            height: 38
            sourceSize.width: 76
            sourceSize.height: 76
            smooth: true
            mipmap: true
            anchors.verticalCenter: parent.verticalCenter
        }
        Text {
            objectName: "logoText"
            text: Texts.appTitle
            textFormat: Text.PlainText
            font.family: AppTheme.dark.largeTitle.family
            font.pixelSize: 29
            font.bold: true
            font.letterSpacing: -0.8
            color: AppTheme.dark.text
            anchors.verticalCenter: parent.verticalCenter
        }
    }

    // The local time as read at the last rebuild; it has no timer of its own.
    component Clock: Column {
        property string time
        property string date

        objectName: "clock"
        spacing: 2

        Text {
            objectName: "clockTime"
            text: parent.time
            font.family: AppTheme.dark.largeTitle.family
            font.pixelSize: 22
            font.bold: true
            color: AppTheme.dark.text
        }
        Text {
            objectName: "clockDate"
            text: parent.date
            font: AppTheme.dark.small
            color: AppTheme.dark.secondaryText
        }
    }
}
