import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Solvanta

// The start page ("/"): greeting and active playlist, recommendations filtered by the home
// search, live highlights and titles to continue. Rows, texts and actions come from the view
// model; the search lives as long as the page.
Item {
    id: page

    readonly property HomeViewModel model: vm
    readonly property int sideMargin: width < 700 ? 18 : 32

    HomeViewModel {
        id: vm
        catalog: AppContext.catalog
        preferences: AppContext.preferences
        playbackData: AppContext.playbackData
        playlists: AppContext.playlists
        player: AppContext.player
        navigator: AppRouter
    }

    Flickable {
        id: scroller
        anchors.fill: parent
        contentWidth: width
        contentHeight: column.height + 40
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        Column {
            id: column
            x: page.sideMargin
            y: 24
            width: scroller.width - 2 * page.sideMargin
            spacing: 14

            // Header: menu button (slide-in menu only), greeting, playlist status and search.
            GridLayout {
                id: header
                width: parent.width
                readonly property bool wide: vm.headerWide(width)
                columns: wide ? 3 : 2
                columnSpacing: 14
                rowSpacing: 14

                RoundButton {
                    objectName: "homeMenuButton"
                    visible: PageShell.slideInMenu
                    Layout.alignment: Qt.AlignTop
                    width: 44
                    height: 44
                    focusPolicy: Qt.StrongFocus
                    ToolTip.visible: hovered
                    ToolTip.text: Texts.keyed.text("Menue")
                    Accessible.name: Texts.keyed.text("Menue")
                    onClicked: PageShell.openMenu()
                    contentItem: AppIcon {
                        name: "menu"
                        color: AppTheme.dark.text
                        implicitWidth: 22
                        implicitHeight: 22
                    }
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 6
                    Text {
                        horizontalAlignment: Text.AlignLeft
                        Layout.fillWidth: true
                        text: Texts.welcomeBack
                        font: AppTheme.dark.largeTitle
                        color: AppTheme.dark.text
                        elide: Text.ElideRight
                        maximumLineCount: 1
                    }
                    Text {
                        horizontalAlignment: Text.AlignLeft
                        Layout.fillWidth: true
                        text: Texts.homeSubtitle
                        font: AppTheme.dark.body
                        color: AppTheme.dark.secondaryText
                        wrapMode: Text.Wrap
                    }
                    HomePlaylistStatus {
                        objectName: "playlistStatus"
                        visible: vm.hasPlaylist
                        Layout.topMargin: 6
                        Layout.maximumWidth: Math.max(0, header.width - (PageShell.slideInMenu ? 58 : 0))
                        label: vm.playlistLabel
                        name: vm.playlistName
                        expiry: vm.expiryLine
                        expired: vm.expired
                    }
                }
                SearchField {
                    id: search
                    objectName: "homeSearch"
                    Layout.preferredWidth: header.wide ? 290 : -1
                    Layout.fillWidth: !header.wide
                    Layout.columnSpan: header.wide ? 1 : 2
                    Layout.alignment: Qt.AlignTop
                    onEdited: (text) => vm.searchText = text
                }
            }

            Item { width: 1; height: 6 }

            SectionHeader {
                width: parent.width
                title: Texts.recommendations
            }

            HomeEmptyPanel {
                objectName: "noRecommendationPanel"
                visible: vm.noRecommendations
                width: parent.width
                message: Texts.noRecommendation
            }

            Column {
                visible: !vm.noRecommendations
                width: parent.width
                spacing: 10

                HomeStripLabel {
                    width: parent.width
                    text: Texts.movies
                }
                HomeStrip {
                    objectName: "movieStrip"
                    visible: vm.moviesMessage === ""
                    width: parent.width
                    height: 290
                    viewModel: vm
                    scrollButtons: true
                    model: vm.movies
                    delegate: HomeRecommendationCard {
                        required property var modelData
                        required property int index
                        objectName: "movieCard-" + index
                        width: 176
                        height: 290
                        title: modelData.title
                        subtitle: modelData.subtitle
                        artworkUrl: modelData.artworkUrl
                        seed: modelData.seed
                        onActivated: vm.openMovie(index)
                    }
                }
                HomeEmptyPanel {
                    objectName: "moviesPanel"
                    visible: vm.moviesMessage !== ""
                    width: parent.width
                    message: vm.moviesMessage
                }

                HomeStripLabel {
                    width: parent.width
                    text: Texts.series
                }
                HomeStrip {
                    objectName: "seriesStrip"
                    visible: vm.seriesMessage === ""
                    width: parent.width
                    height: 290
                    viewModel: vm
                    scrollButtons: true
                    model: vm.series
                    delegate: HomeRecommendationCard {
                        required property var modelData
                        required property int index
                        objectName: "seriesCard-" + index
                        width: 176
                        height: 290
                        title: modelData.title
                        subtitle: modelData.subtitle
                        artworkUrl: modelData.artworkUrl
                        seed: modelData.seed
                        onActivated: vm.openSeries(index)
                    }
                }
                HomeEmptyPanel {
                    objectName: "seriesPanel"
                    visible: vm.seriesMessage !== ""
                    width: parent.width
                    message: vm.seriesMessage
                }
            }

            Item { width: 1; height: 6 }

            SectionHeader {
                objectName: "liveHeader"
                width: parent.width
                title: Texts.liveHighlights
                actionLabel: Texts.showAll
                onActionTriggered: vm.showAllLive()
            }
            HomeStrip {
                objectName: "liveStrip"
                visible: vm.liveMessage === ""
                width: parent.width
                height: 150
                viewModel: vm
                model: vm.live
                delegate: HomeLiveCard {
                    required property var modelData
                    required property int index
                    objectName: "liveCard-" + index
                    width: 235
                    height: 150
                    title: modelData.title
                    liveLabel: modelData.liveLabel
                    usage: modelData.usage
                    artworkUrl: modelData.artworkUrl
                    seed: modelData.seed
                    onActivated: vm.openLive(index)
                }
            }
            HomeEmptyPanel {
                objectName: "livePanel"
                visible: vm.liveMessage !== ""
                width: parent.width
                message: vm.liveMessage
            }

            Item { width: 1; height: 6 }

            SectionHeader {
                width: parent.width
                title: Texts.recentlyWatched
            }
            HomeStrip {
                objectName: "continueStrip"
                visible: vm.continueMessage === ""
                width: parent.width
                height: 160
                viewModel: vm
                model: vm.continueItems
                delegate: HomeContinueCard {
                    required property var modelData
                    required property int index
                    objectName: "continueCard-" + index
                    width: 280
                    height: 160
                    title: modelData.title
                    episodeLine: modelData.episodeLine
                    progress: modelData.progress
                    remaining: modelData.remaining
                    onActivated: vm.continueAt(index)
                }
            }
            HomeEmptyPanel {
                objectName: "continuePanel"
                visible: vm.continueMessage !== ""
                width: parent.width
                message: vm.continueMessage
            }
        }
    }
}
