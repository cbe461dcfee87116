import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Solvanta

// The movie and the series library ("/movies", "/series"): the category sidebar beside a header
// (heading with the number of visible items, search, sort, refresh) and the body: the loading
// view while the catalog imports, else the poster grid, else the empty view. Every decision is
// the view model's; the page lays out, binds and forwards.
Item {
    id: page

    // The name of the title text ("Filme" or "Serien") and the content type ("movie" or "series").
    required property string titleKey
    required property string contentType

    readonly property alias viewModel: library

    ContentLibraryViewModel {
        id: library
        catalog: AppContext.catalog
        preferences: AppContext.preferences
        navigator: AppRouter
        contentType: page.contentType
    }

    MediaCategorySidebar {
        id: sidebar
        objectName: "categorySidebar"
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.left: parent.left
        width: 292
        title: Texts.categories
        categories: library.categories
        onCategorySelected: (id) => library.selectCategory(id)
    }

    ColumnLayout {
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.left: sidebar.right
        anchors.right: parent.right
        spacing: 0

        // The header: on a narrow page the heading takes a row of its own.
        GridLayout {
            id: header
            readonly property bool wide: width >= 700
            Layout.fillWidth: true
            Layout.leftMargin: 24
            Layout.rightMargin: 24
            Layout.topMargin: 20
            Layout.bottomMargin: 12
            columns: wide ? 4 : 3
            columnSpacing: 12
            rowSpacing: 10

            RowLayout {
                Layout.columnSpan: header.wide ? 1 : 3
                spacing: 10
                Label {
                    objectName: "libraryHeading"
                    text: library.heading
                    font: AppTheme.dark.largeTitle
                    color: AppTheme.dark.text
                }
                Label {
                    objectName: "visibleCount"
                    Layout.alignment: Qt.AlignBaseline
                    text: library.countText
                    font: AppTheme.dark.body
                    color: AppTheme.dark.secondaryText
                }
            }

            SearchField {
                objectName: "librarySearch"
                Layout.fillWidth: true
                Layout.maximumWidth: 420
                Layout.alignment: header.wide ? Qt.AlignRight | Qt.AlignVCenter : Qt.AlignLeft | Qt.AlignVCenter
                onEdited: (text) => library.typeSearch(text)
            }

            ColumnLayout {
                spacing: 2
                Label {
                    text: Texts.sort
                    font: AppTheme.dark.small
                    color: AppTheme.dark.secondaryText
                }
                ComboBox {
                    objectName: "sortBox"
                    implicitWidth: 180
                    model: library.sortOptions
                    currentIndex: library.sort
                    onActivated: (index) => library.sort = index
                }
            }

            ToolButton {
                objectName: "refreshButton"
                Layout.alignment: Qt.AlignBottom
                contentItem: AppIcon { name: "refresh"; color: AppTheme.dark.text }
                ToolTip.visible: hovered
                ToolTip.text: Texts.refreshCatalog
                Accessible.name: Texts.refreshCatalog
                onClicked: library.refresh()
            }
        }

        Item {
            id: body
            Layout.fillWidth: true
            Layout.fillHeight: true

            // Loading: the spinner and the number of entries processed so far.
            Column {
                objectName: "loadingState"
                visible: library.loading
                anchors.centerIn: parent
                spacing: 14
                BusyIndicator {
                    anchors.horizontalCenter: parent.horizontalCenter
                    running: parent.visible
                }
                Label {
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: Texts.keyed.text("entriesProcessed", { count: library.processed })
                    font: AppTheme.dark.body
                    color: AppTheme.dark.secondaryText
                }
            }

            // One grid per identity (content type, category and sort): a new one starts at the top,
            // while a new search text keeps the grid and its place.
            Repeater {
                model: !library.loading && library.ready && library.visibleCount > 0 ? [library.gridIdentity] : []
                delegate: GridView {
                    id: grid

                    // Tiles at most 220 wide, 14 apart; the last column's gap lies in the margin.
                    readonly property int spacing: 14
                    readonly property int columns: Math.max(1, Math.ceil(width / (220 + spacing)))
                    readonly property real tileWidth: Math.min(220, Math.floor(width / columns) - spacing)

                    objectName: "libraryGrid"
                    currentIndex: -1
                    highlightFollowsCurrentItem: false
                    x: 24
                    width: body.width - 48 + spacing
                    height: body.height
                    bottomMargin: 24
                    topMargin: 4
                    clip: true
                    cellWidth: tileWidth + spacing
                    cellHeight: Math.round(tileWidth * 315 / 220) + spacing
                    cacheBuffer: cellHeight
                    // Tiles that scroll out are handed the next rows instead of being made anew.
                    reuseItems: true
                    boundsBehavior: Flickable.StopAtBounds
                    ScrollBar.vertical: TileGridScrollBar { view: grid }
                    model: library.isSeries ? library.series : library.entries
                    delegate: library.isSeries ? seriesTile : movieTile

                    // A new search text replaces the list but keeps the grid's place in it.
                    property real placeBeforeReset: 0
                    Connections {
                        target: grid.model
                        function onModelAboutToBeReset() { grid.placeBeforeReset = grid.contentY }
                        function onModelReset() { restoreTimer.restart() }
                    }
                    // After the view has laid out the new list; it goes with the grid.
                    Timer {
                        id: restoreTimer
                        interval: 0
                        onTriggered: grid.restorePlace()
                    }

                    Component {
                        id: movieTile
                        CatalogEntryTile {
                            required property int index
                            required property string entryId
                            required property string name
                            required property string group
                            required property string logoUrl
                            required property bool favorite
                            required property var placeholderColors

                            objectName: "tile-" + entryId
                            width: grid.tileWidth
                            height: grid.cellHeight - grid.spacing
                            seed: entryId
                            heading: name
                            caption: group
                            artworkUrl: logoUrl
                            starred: favorite
                            placeholderPair: placeholderColors
                            onActivated: library.openItem(index)
                            onFavoriteToggled: library.toggleFavorite(index)
                        }
                    }

                    // The series tile: the same frame, the series poster, its seasons, episodes and year.
                    Component {
                        id: seriesTile
                        CatalogEntryTile {
                            required property int index
                            required property string seriesKey
                            required property string title
                            required property string posterUrl
                            required property string subtitle
                            required property bool favorite

                            objectName: "tile-" + seriesKey
                            width: grid.tileWidth
                            height: grid.cellHeight - grid.spacing
                            seed: seriesKey
                            heading: title
                            caption: subtitle
                            artworkUrl: posterUrl
                            starred: favorite
                            placeholderPair: ["#172A46", "#168BFF"]
                            addFavoriteTip: Texts.addFavorite
                            removeFavoriteTip: Texts.removeFavorite
                            onActivated: library.openItem(index)
                            onFavoriteToggled: library.toggleFavorite(index)
                        }
                    }

                    function restorePlace() {
                        grid.forceLayout()
                        grid.contentY = grid.placeBeforeReset
                        grid.returnToBounds()
                    }
                }
            }

            Column {
                objectName: "emptyState"
                visible: !library.loading && library.ready && library.visibleCount === 0
                anchors.centerIn: parent
                spacing: 14
                AppIcon {
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: 72
                    height: 72
                    name: "collection"
                    color: AppTheme.dark.secondaryText
                }
                Label {
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: Texts.keyed.text("Keine passenden Inhalte")
                    font: AppTheme.dark.sectionHeadline
                    color: AppTheme.dark.text
                }
                Button {
                    objectName: "emptyRefreshButton"
                    anchors.horizontalCenter: parent.horizontalCenter
                    highlighted: true
                    contentItem: RowLayout {
                        spacing: 8
                        AppIcon { name: "refresh"; color: AppTheme.dark.text; implicitWidth: 18; implicitHeight: 18 }
                        Label { text: Texts.keyed.text("Neu laden"); color: AppTheme.dark.text; font: AppTheme.dark.body }
                    }
                    onClicked: library.refresh()
                }
            }
        }
    }
}
