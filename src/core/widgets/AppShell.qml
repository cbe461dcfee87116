import QtQuick
import QtQuick.Controls
import Solvanta

// The application frame around every page. Wide (1100 and more): the fixed sidebar beside the
// page. Narrow: the page fills the frame, the sidebar slides in from the leading edge, and pages
// without a menu button of their own get a floating one. The page view mirrors the router's stack.
Item {
    id: shell

    // The page view, for tests and for the pages' own use of StackView attached properties.
    readonly property alias pageView: pageView
    readonly property alias menu: menu

    AppShellState {
        id: frame
        availableWidth: shell.width
        path: AppRouter.path
        onWideChanged: if (wide) menu.close()
    }

    // What the pages know of the frame: whether it has the slide-in menu, and a way to open it.
    Binding {
        target: PageShell
        property: "slideInMenu"
        value: !frame.wide
    }
    Connections {
        target: PageShell
        function onMenuOpenRequested() { menu.open() }
    }

    Rectangle {
        anchors.fill: parent
        color: AppTheme.dark.pageBackground
    }

    Loader {
        id: fixedSidebar
        objectName: "fixedSidebar"
        active: frame.wide
        visible: active
        width: frame.sidebarWidth
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.left: parent.left
        sourceComponent: AppSidebar {}
    }

    Item {
        id: pageArea
        objectName: "pageArea"
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.left: fixedSidebar.active ? fixedSidebar.right : parent.left
        anchors.right: parent.right

        StackView {
            id: pageView
            objectName: "pageView"
            anchors.fill: parent
            focus: true

            pushEnter: Transition { NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 150 } }
            pushExit: Transition { NumberAnimation { property: "opacity"; from: 1; to: 0; duration: 150 } }
            popEnter: Transition { NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 150 } }
            popExit: Transition { NumberAnimation { property: "opacity"; from: 1; to: 0; duration: 150 } }

            function pageItems(pages) {
                const items = [];
                for (const page of pages) {
                    items.push(page.url);
                    items.push(page.properties);
                }
                return items;
            }

            function name(pages) {
                for (let i = 0; i < pages.length; ++i) {
                    const item = pageView.get(i, StackView.DontLoad);
                    if (item)
                        item.objectName = "page-" + pages[i].route;
                }
            }

            function show(change) {
                const pages = AppRouter.pages;
                if (change === AppRouter.Push) {
                    const top = pages[pages.length - 1];
                    pageView.push(top.url, top.properties);
                } else if (change === AppRouter.Pop) {
                    pageView.pop();
                } else {
                    pageView.replace(null, pageItems(pages), StackView.Immediate);
                }
                name(pages);
            }

            Component.onCompleted: {
                pageView.push(pageItems(AppRouter.pages), StackView.Immediate);
                name(AppRouter.pages);
            }

            Connections {
                target: AppRouter
                function onStackChanged(change) { pageView.show(change) }
            }
        }

        // Any pointer press on the page lets the floating menu button show again; the press goes
        // on to the page.
        MouseArea {
            anchors.fill: parent
            acceptedButtons: Qt.AllButtons
            onPressed: (mouse) => {
                frame.pagePointerPressed();
                mouse.accepted = false;
            }
        }
    }

    RoundButton {
        id: menuButton
        objectName: "menuButton"
        visible: frame.menuButtonVisible
        width: 44
        height: 44
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.topMargin: frame.menuButtonMargin
        anchors.rightMargin: frame.menuButtonMargin
        focusPolicy: Qt.StrongFocus
        ToolTip.visible: hovered
        ToolTip.text: Texts.keyed.text("Menue")
        Accessible.name: Texts.keyed.text("Menue")
        onClicked: {
            frame.menuButtonPressed();
            menu.open();
        }
        contentItem: AppIcon {
            name: "menu"
            color: AppTheme.dark.text
            implicitWidth: 22
            implicitHeight: 22
        }
        background: Rectangle {
            radius: width / 2
            color: menuButton.hovered ? AppTheme.dark.highlight : AppTheme.dark.raisedSurface
            border.width: menuButton.visualFocus ? 4 : 1
            border.color: menuButton.visualFocus ? AppTheme.dark.accent : AppTheme.dark.line
        }
    }

    Drawer {
        id: menu
        objectName: "menuDrawer"
        width: frame.menuWidth
        height: shell.height
        interactive: !frame.wide
        padding: 0

        Loader {
            id: menuSidebar
            objectName: "menuSidebar"
            anchors.fill: parent
            active: !frame.wide
            sourceComponent: AppSidebar {
                onCloseMenuRequested: menu.close()
            }
        }
    }

    // Ctrl+F gives the keyboard to the search field of the current page, if it has one.
    Shortcut {
        sequence: "Ctrl+F"
        autoRepeat: true
        context: Qt.WindowShortcut
        onActivated: SearchFocusNode.requestFocus()
    }

    // The back request (Alt+Left, the platform's Back key, the mouse's back button): home from a
    // top-level page, else pop. Not StandardKey.Back: on Windows it includes Backspace, which would
    // close the player or leave a page whenever no text field holds the keyboard.
    Shortcut {
        objectName: "backShortcut"
        sequences: ["Alt+Left", "Back"]
        context: Qt.WindowShortcut
        onActivated: AppRouter.back()
    }
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.BackButton
        onClicked: AppRouter.back()
    }
}
