import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Solvanta

// The live TV page ("/live"): the category sidebar with the sort chips, the channel column (search,
// count and refresh, the channels) and the preview of the selected channel. Every decision is the
// view model's; the page lays out, binds and forwards.
Item {
    id: page

    readonly property alias viewModel: live

    LiveTvViewModel {
        id: live
        catalog: AppContext.catalog
        preferences: AppContext.preferences
        playbackData: AppContext.playbackData
        player: AppContext.player
        playlists: AppContext.playlists
        guides: AppContext.guide
        navigator: AppRouter
        pageWidth: page.width
    }

    MediaCategorySidebar {
        id: sidebar
        objectName: "categorySidebar"
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.left: parent.left
        width: live.sidebarWidth
        title: live.title
        categories: live.categories
        sortChips: Component {
            LiveCategorySortChips {
                names: live.sortNames
                labelKeys: live.sortLabelKeys
                current: live.sort
                onChosen: (index) => live.sort = index
            }
        }
        onCategorySelected: (id) => live.selectCategory(id)
    }

    ColumnLayout {
        id: channelColumn
        objectName: "channelColumn"
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.left: sidebar.right
        width: live.channelColumnWidth
        spacing: 10

        SearchField {
            objectName: "liveSearch"
            Layout.fillWidth: true
            Layout.topMargin: 16
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            text: live.search
            onEdited: (text) => live.search = text
        }

        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 8
            spacing: 6
            Label {
                objectName: "liveVisibleCount"
                Layout.fillWidth: true
                text: live.countText
                font: AppTheme.dark.itemTitle
                color: AppTheme.dark.text
                elide: Text.ElideRight
                horizontalAlignment: Text.AlignLeft
            }
            ToolButton {
                objectName: "liveRefresh"
                enabled: !live.loading
                contentItem: AppIcon {
                    name: "refresh"
                    color: parent.enabled ? AppTheme.dark.text : AppTheme.dark.secondaryText
                }
                ToolTip.visible: hovered
                ToolTip.text: Texts.showAll
                Accessible.name: Texts.showAll
                onClicked: live.refresh()
            }
        }

        ProgressBar {
            objectName: "liveLoading"
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            implicitHeight: 2
            visible: live.loading
            indeterminate: true
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            ListView {
                id: channelList
                objectName: "channelList"
                anchors.fill: parent
                anchors.leftMargin: 12
                anchors.rightMargin: 12
                visible: live.visibleCount > 0
                clip: true
                spacing: 6
                topMargin: 4
                bottomMargin: 16
                boundsBehavior: Flickable.StopAtBounds
                model: live.channels
                ScrollBar.vertical: ScrollBar {}

                delegate: LiveChannelRow {
                    required property int index
                    required property string entryId
                    required name
                    required positionText
                    required logoUrl
                    required selected
                    required favorite
                    required guide

                    objectName: "channel-" + entryId
                    // Clear of the scroll bar, which stands at the trailing edge.
                    x: LayoutMirroring.enabled ? 10 : 0
                    width: ListView.view.width - 10
                    height: implicitHeight
                    onSelectRequested: live.selectChannel(index)
                    onOpenRequested: live.openChannel(index)
                    onFavoriteToggled: live.toggleFavorite(index)
                }
            }

            Button {
                objectName: "liveImportButton"
                anchors.centerIn: parent
                visible: live.ready && live.visibleCount === 0
                highlighted: true
                text: Texts.importPlaylists
                onClicked: live.refresh()
            }
        }
    }

    Rectangle {
        id: divider
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.left: channelColumn.right
        width: 1
        color: AppTheme.dark.line
    }

    LiveVideoPreview {
        objectName: "livePreview"
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.left: divider.right
        anchors.right: parent.right
        controller: live.preview
        guide: live.previewGuide
        stackedTitle: live.stackedPreviewTitle
    }
}
