import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Solvanta

// The category column of a library or live page: the title (with the menu button first while the
// frame keeps its sidebar in a slide-in menu), a field that filters the items as one types, an
// optional control of the page (sort chips) and the list of categories with their counts. The
// item of the selected id is highlighted; a click emits categorySelected with the item's id
// (undefined for the item that shows everything).
Rectangle {
    id: sidebar

    property string title
    // The screen's categories; the model filters them by the text typed here.
    property MediaCategoryListModel categories
    // Placed under the filter field when set.
    property Component sortChips: null

    signal categorySelected(var id)

    width: 292
    color: AppTheme.dark.sidebarBackground

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 16
        spacing: 12

        RowLayout {
            Layout.fillWidth: true
            spacing: 6

            ToolButton {
                objectName: "sidebarMenuButton"
                visible: PageShell.slideInMenu
                implicitWidth: 40
                contentItem: AppIcon { name: "menu"; color: AppTheme.dark.text }
                ToolTip.visible: hovered
                ToolTip.text: Texts.keyed.text("Menue")
                Accessible.name: ToolTip.text
                onClicked: PageShell.openMenu()
            }
            Label {
                Layout.fillWidth: true
                text: sidebar.title
                font: AppTheme.dark.sectionHeadline
                color: AppTheme.dark.text
                elide: Text.ElideRight
                horizontalAlignment: Text.AlignLeft
            }
        }

        TextField {
            id: filterField
            objectName: "categoryFilter"
            Layout.fillWidth: true
            implicitHeight: 38
            placeholderText: "Kategorie suchen"
            leftPadding: LayoutMirroring.enabled ? 12 : 36
            rightPadding: LayoutMirroring.enabled ? 36 : 12
            onTextChanged: if (sidebar.categories) sidebar.categories.filterText = text

            AppIcon {
                name: "search"
                color: AppTheme.dark.secondaryText
                width: 18
                height: 18
                anchors.verticalCenter: parent.verticalCenter
                x: filterField.LayoutMirroring.enabled ? filterField.width - width - 10 : 10
            }
        }

        Loader {
            Layout.fillWidth: true
            active: sidebar.sortChips !== null
            visible: active
            sourceComponent: sidebar.sortChips
        }

        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 1
            color: AppTheme.dark.line
        }

        ListView {
            id: list
            objectName: "categoryList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            spacing: 5
            model: sidebar.categories
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}

            delegate: AbstractButton {
                id: row

                required property int index
                required property var categoryId
                required property string label
                required property string countText
                required property string iconName
                required property bool selected
                required property string accessibleLabel

                objectName: "category-" + index
                width: ListView.view.width
                height: 50
                leftPadding: 10
                rightPadding: 12
                hoverEnabled: true
                checkable: false
                Accessible.role: Accessible.Button
                Accessible.name: row.accessibleLabel
                Accessible.selected: row.selected
                Accessible.checked: row.selected
                onClicked: sidebar.categorySelected(row.categoryId)

                background: Rectangle {
                    radius: 10
                    color: row.selected ? Qt.rgba(AppTheme.dark.primary.r, AppTheme.dark.primary.g,
                                                  AppTheme.dark.primary.b, 0.22)
                                        : (row.hovered ? AppTheme.dark.highlight : "transparent")
                    border.width: row.selected ? 1 : 0
                    border.color: AppTheme.dark.primary
                    Behavior on color { ColorAnimation { duration: 160 } }
                }

                contentItem: RowLayout {
                    spacing: 10

                    Rectangle {
                        implicitWidth: 3
                        implicitHeight: 25
                        radius: 1.5
                        color: row.selected ? AppTheme.dark.accent : AppTheme.dark.line
                        Behavior on color { ColorAnimation { duration: 160 } }
                    }
                    AppIcon {
                        visible: row.iconName !== ""
                        name: row.iconName
                        implicitWidth: 20
                        implicitHeight: 20
                        color: row.selected ? AppTheme.dark.text : AppTheme.dark.secondaryText
                    }
                    Label {
                        objectName: "categoryLabel"
                        Layout.fillWidth: true
                        text: row.label
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        horizontalAlignment: Text.AlignLeft
                        font.family: AppTheme.dark.fontFamily
                        font.pixelSize: 14
                        font.bold: row.selected
                        color: row.selected ? AppTheme.dark.text : AppTheme.dark.secondaryText
                        Behavior on color { ColorAnimation { duration: 160 } }
                        ToolTip.visible: row.hovered
                        ToolTip.text: row.label
                    }
                    Label {
                        objectName: "categoryCount"
                        text: row.countText
                        font.family: AppTheme.dark.fontFamily
                        font.pixelSize: 12
                        color: row.selected ? "#8CCBFF" : AppTheme.dark.secondaryText
                        Behavior on color { ColorAnimation { duration: 160 } }
                    }
                }
            }
        }
    }
}
