import QtQuick
import QtQuick.Controls
import Solvanta

// The favorites page ("/favorites"): every catalog entry marked as favorite, of any type, as a
// poster grid in catalog order, or a note when there is none. A tile plays its entry; its star
// removes the favorite and the tile leaves.
Item {
    id: page

    readonly property alias viewModel: favorites

    FavoritesViewModel {
        id: favorites
        catalog: AppContext.catalog
        preferences: AppContext.preferences
        player: AppContext.player
        navigator: AppRouter
    }

    Label {
        id: heading
        objectName: "favoritesHeading"
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.topMargin: 20
        anchors.leftMargin: 24
        // Room for the frame's floating menu button on a narrow window.
        anchors.rightMargin: PageShell.slideInMenu ? 76 : 24
        text: Texts.favorites
        font: AppTheme.dark.largeTitle
        color: AppTheme.dark.text
        horizontalAlignment: Text.AlignLeft
    }

    GridView {
        id: grid

        // Tiles at most 220 wide, 13 apart; the last column's gap lies in the margin.
        readonly property int spacing: 13
        readonly property int columns: Math.max(1, Math.ceil(width / (220 + spacing)))
        readonly property real tileWidth: Math.min(220, Math.floor(width / columns) - spacing)

        objectName: "favoritesGrid"
        visible: favorites.count > 0
        anchors.top: heading.bottom
        anchors.topMargin: 16
        anchors.bottom: parent.bottom
        // Not mirrored: the gap of each cell lies after its tile in both directions.
        x: 24
        width: parent.width - 48 + spacing
        bottomMargin: 24
        clip: true
        cellWidth: tileWidth + spacing
        cellHeight: Math.round(tileWidth * 315 / 220) + spacing
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: TileGridScrollBar { view: grid }
        model: favorites.entries

        delegate: CatalogEntryTile {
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
            onActivated: favorites.play(index)
            onFavoriteToggled: favorites.toggleFavorite(index)
        }
    }

    Column {
        objectName: "noFavoritesState"
        visible: favorites.ready && favorites.count === 0
        anchors.centerIn: parent
        spacing: 12
        AppIcon {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 72
            height: 72
            name: "starOutline"
            color: AppTheme.dark.secondaryText
        }
        Label {
            anchors.horizontalCenter: parent.horizontalCenter
            text: Texts.noFavorites
            font: AppTheme.dark.sectionHeadline
            color: AppTheme.dark.text
        }
        Label {
            anchors.horizontalCenter: parent.horizontalCenter
            text: Texts.addFavorite
            font: AppTheme.dark.body
            color: AppTheme.dark.secondaryText
        }
    }
}
