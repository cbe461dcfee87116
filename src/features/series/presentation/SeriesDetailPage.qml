import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Solvanta

// The detail page of one series ("/series/:seriesId?season=N"): a catalog series with its seasons
// and episodes, a demonstration series, or the not-found text. Every text, size, state and action
// comes from the view model.
Item {
    id: page

    required property string seriesId
    // The season to show first, or undefined for none.
    required property var season

    readonly property SeriesDetailViewModel model: vm
    readonly property int sideMargin: width < 700 ? 18 : 28

    SeriesDetailViewModel {
        id: vm
        seriesId: page.seriesId
        season: page.season
        catalog: AppContext.catalog
        preferences: AppContext.preferences
        player: AppContext.player
        playlists: AppContext.playlists
        navigator: AppRouter
        windowHeight: page.Window.height > 0 ? page.Window.height : page.height
    }

    // A button with a leading icon; filled when highlighted.
    component IconButton: Button {
        id: button
        property string iconName
        property color iconColor: AppTheme.dark.text
        focusPolicy: Qt.StrongFocus
        contentItem: Row {
            spacing: 8
            opacity: button.enabled ? 1 : 0.45
            AppIcon {
                name: button.iconName
                color: button.iconColor
                width: 20
                height: 20
                anchors.verticalCenter: parent.verticalCenter
            }
            Text {
                text: button.text
                font: AppTheme.dark.body
                color: AppTheme.dark.text
                anchors.verticalCenter: parent.verticalCenter
            }
        }
    }

    component BackButton: RoundButton {
        width: 44
        height: 44
        focusPolicy: Qt.StrongFocus
        ToolTip.visible: hovered
        ToolTip.text: vm.backTooltip
        Accessible.name: vm.backTooltip
        onClicked: vm.back()
        contentItem: AppIcon {
            name: "arrowBack"
            mirrored: Texts.rightToLeft
            color: AppTheme.dark.text
            implicitWidth: 22
            implicitHeight: 22
        }
    }

    // A message in place of a list: with a spinning indicator while loading.
    component PanelMessage: Column {
        property string text
        property bool busy: false
        spacing: 10
        topPadding: 18
        bottomPadding: 18
        BusyIndicator {
            visible: parent.busy
            running: parent.busy
            width: 32
            height: 32
            anchors.horizontalCenter: parent.horizontalCenter
        }
        Text {
            width: parent.width
            text: parent.text
            font: AppTheme.dark.body
            color: AppTheme.dark.secondaryText
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
        }
    }

    Text {
        objectName: "seriesNotFound"
        visible: vm.view === "notFound"
        anchors.centerIn: parent
        text: vm.notFoundText
        font: AppTheme.dark.sectionHeadline
        color: AppTheme.dark.text
    }

    // The catalog series: header band, then the seasons beside the episodes of the displayed season.
    Flickable {
        id: catalogView
        objectName: "catalogSeriesView"
        anchors.fill: parent
        visible: vm.view === "catalog"
        contentWidth: width
        contentHeight: catalogColumn.height + 28
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        Column {
            id: catalogColumn
            width: catalogView.width
            spacing: 20

            Item {
                id: band
                objectName: "seriesBand"
                width: parent.width
                height: vm.bandHeight
                clip: true

                NetworkArtwork {
                    anchors.fill: parent
                    url: vm.posterUrl
                    placeholder: Component {
                        MediaArtwork {
                            colors: vm.colors
                            seed: vm.heroSeed
                            icon: "play"
                        }
                    }
                }
                // Darkened from the leading edge.
                Rectangle {
                    anchors.fill: parent
                    gradient: Gradient {
                        orientation: Gradient.Horizontal
                        GradientStop { position: 0.0; color: Texts.rightToLeft ? Qt.rgba(0.024, 0.067, 0.114, 0.35) : Qt.rgba(0.024, 0.067, 0.114, 0.95) }
                        GradientStop { position: 1.0; color: Texts.rightToLeft ? Qt.rgba(0.024, 0.067, 0.114, 0.95) : Qt.rgba(0.024, 0.067, 0.114, 0.35) }
                    }
                }
                Rectangle {
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.bottom: parent.bottom
                    height: parent.height / 2
                    gradient: Gradient {
                        GradientStop { position: 0.0; color: "transparent" }
                        GradientStop { position: 1.0; color: AppTheme.dark.pageBackground }
                    }
                }

                BackButton {
                    objectName: "series-detail-back"
                    // Anchored, so that it stands at the leading edge in either direction.
                    anchors.left: parent.left
                    anchors.leftMargin: page.sideMargin
                    y: 16
                }

                RowLayout {
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.bottom: parent.bottom
                    anchors.leftMargin: page.sideMargin
                    anchors.rightMargin: page.sideMargin
                    anchors.bottomMargin: 14
                    spacing: 20

                    Rectangle {
                        Layout.preferredWidth: vm.posterWidth
                        Layout.preferredHeight: vm.posterHeight
                        Layout.alignment: Qt.AlignBottom
                        radius: 10
                        color: AppTheme.dark.surface
                        border.color: AppTheme.dark.line
                        clip: true
                        NetworkArtwork {
                            anchors.fill: parent
                            anchors.margins: 1
                            url: vm.posterUrl
                            placeholder: Component {
                                Item {
                                    AppIcon {
                                        anchors.centerIn: parent
                                        name: "broadcast"
                                        color: AppTheme.dark.secondaryText
                                        width: 34
                                        height: 34
                                    }
                                }
                            }
                        }
                    }

                    ColumnLayout {
                        Layout.fillWidth: true
                        Layout.alignment: Qt.AlignBottom
                        spacing: vm.compact ? 4 : 8
                        Text {
                            horizontalAlignment: Text.AlignLeft
                            objectName: "seriesTitle"
                            Layout.fillWidth: true
                            text: vm.title
                            font.pixelSize: vm.titleSize
                            font.bold: true
                            color: AppTheme.dark.text
                            wrapMode: Text.Wrap
                            maximumLineCount: 2
                            elide: Text.ElideRight
                        }
                        Text {
                            horizontalAlignment: Text.AlignLeft
                            objectName: "seriesFacts"
                            Layout.fillWidth: true
                            text: vm.facts
                            font: AppTheme.dark.body
                            color: AppTheme.dark.secondaryText
                            elide: Text.ElideRight
                        }
                        Flow {
                            Layout.fillWidth: true
                            Layout.topMargin: vm.compact ? 2 : 6
                            spacing: 10
                            IconButton {
                                objectName: "play-first-episode"
                                highlighted: true
                                enabled: vm.canPlayFirst
                                iconName: "play"
                                text: vm.playFirstLabel
                                onClicked: vm.playFirst()
                            }
                            IconButton {
                                objectName: "series-favorite"
                                iconName: vm.favorite ? "star" : "starOutline"
                                iconColor: vm.favorite ? "#F5B942" : AppTheme.dark.text
                                text: vm.favoriteLabel
                                onClicked: vm.toggleFavorite()
                            }
                        }
                    }
                }
            }

            RowLayout {
                x: page.sideMargin
                width: parent.width - 2 * page.sideMargin
                spacing: 20

                // Seasons.
                Item {
                    Layout.preferredWidth: 260
                    Layout.alignment: Qt.AlignTop
                    implicitHeight: seasonColumn.height

                    PanelMessage {
                        objectName: "seasonsMessage"
                        width: parent.width
                        visible: vm.seasonsState !== "list"
                        busy: vm.seasonsState === "loading"
                        text: vm.seasonsMessage
                    }
                    Column {
                        id: seasonColumn
                        width: parent.width
                        spacing: 7
                        visible: vm.seasonsState === "list"
                        Repeater {
                            model: vm.seasons
                            delegate: Rectangle {
                                id: seasonRow
                                required property var modelData
                                objectName: "season-" + modelData.number
                                width: seasonColumn.width
                                height: 58
                                radius: 10
                                color: modelData.selected ? Qt.rgba(0.086, 0.545, 1, 0.18)
                                                          : (rowPointer.containsMouse ? AppTheme.dark.highlight : AppTheme.dark.surface)
                                border.width: modelData.selected ? 1.5 : 1
                                border.color: modelData.selected ? AppTheme.dark.primary : AppTheme.dark.line
                                Column {
                                    anchors.verticalCenter: parent.verticalCenter
                                    x: 14
                                    width: parent.width - 28
                                    spacing: 2
                                    Text {
                                        horizontalAlignment: Text.AlignLeft
                                        width: parent.width
                                        text: seasonRow.modelData.title
                                        font: AppTheme.dark.itemTitle
                                        color: AppTheme.dark.text
                                        elide: Text.ElideRight
                                    }
                                    Text {
                                        horizontalAlignment: Text.AlignLeft
                                        width: parent.width
                                        text: seasonRow.modelData.subtitle
                                        font: AppTheme.dark.small
                                        color: AppTheme.dark.secondaryText
                                        elide: Text.ElideRight
                                    }
                                }
                                MouseArea {
                                    id: rowPointer
                                    anchors.fill: parent
                                    hoverEnabled: true
                                    cursorShape: Qt.PointingHandCursor
                                    onClicked: vm.selectSeason(seasonRow.modelData.number)
                                }
                            }
                        }
                    }
                }

                // Episodes of the displayed season.
                Item {
                    Layout.fillWidth: true
                    Layout.alignment: Qt.AlignTop
                    implicitHeight: Math.max(episodeColumn.height, episodesMessage.height)

                    PanelMessage {
                        id: episodesMessage
                        objectName: "episodesMessage"
                        width: parent.width
                        visible: vm.episodesState !== "list"
                        busy: vm.episodesState === "loading"
                        text: vm.episodesMessage
                    }
                    Column {
                        id: episodeColumn
                        width: parent.width
                        spacing: 10
                        visible: vm.episodesState === "list"
                        Repeater {
                            model: vm.episodes
                            delegate: Rectangle {
                                id: card
                                required property var modelData
                                required property int index
                                objectName: "episode-" + index
                                width: episodeColumn.width
                                height: 118
                                radius: 12
                                color: AppTheme.dark.surface
                                border.color: AppTheme.dark.line
                                RowLayout {
                                    anchors.fill: parent
                                    anchors.margins: 14
                                    spacing: 14
                                    Rectangle {
                                        Layout.preferredWidth: 64
                                        Layout.preferredHeight: 64
                                        radius: 12
                                        color: AppTheme.dark.raisedSurface
                                        Rectangle {
                                            anchors.centerIn: parent
                                            width: 36
                                            height: 36
                                            radius: 18
                                            color: "transparent"
                                            border.width: 2
                                            border.color: AppTheme.dark.primary
                                            AppIcon {
                                                anchors.centerIn: parent
                                                name: "play"
                                                color: AppTheme.dark.primary
                                                width: 18
                                                height: 18
                                            }
                                        }
                                    }
                                    ColumnLayout {
                                        Layout.fillWidth: true
                                        spacing: 3
                                        Text {
                                            objectName: "episodeLabel"
                                            text: card.modelData.label
                                            font: AppTheme.dark.small
                                            color: AppTheme.dark.primary
                                        }
                                        Text {
                                            horizontalAlignment: Text.AlignLeft
                                            Layout.fillWidth: true
                                            text: card.modelData.title
                                            font: AppTheme.dark.itemTitle
                                            color: AppTheme.dark.text
                                            wrapMode: Text.Wrap
                                            maximumLineCount: 2
                                            elide: Text.ElideRight
                                        }
                                        Text {
                                            horizontalAlignment: Text.AlignLeft
                                            Layout.fillWidth: true
                                            text: card.modelData.group
                                            font: AppTheme.dark.small
                                            color: AppTheme.dark.secondaryText
                                            elide: Text.ElideRight
                                        }
                                    }
                                    IconButton {
                                        objectName: "play-episode"
                                        highlighted: true
                                        iconName: "play"
                                        text: vm.playEpisodeLabel
                                        onClicked: vm.playEpisode(card.index)
                                    }
                                }
                            }
                        }
                    }
                }
            }
        }
    }

    // A demonstration series.
    Flickable {
        id: demoView
        objectName: "demoSeriesView"
        anchors.fill: parent
        visible: vm.view === "demo"
        contentWidth: width
        contentHeight: demoColumn.height + 28
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        Column {
            id: demoColumn
            width: demoView.width
            spacing: 18

            Item {
                width: parent.width
                height: 360
                MediaArtwork {
                    anchors.fill: parent
                    colors: vm.colors
                    seed: vm.demoSeed
                    icon: "play"
                }
                Rectangle {
                    anchors.fill: parent
                    gradient: Gradient {
                        GradientStop { position: 0.0; color: Qt.rgba(0.024, 0.067, 0.114, 0.1) }
                        GradientStop { position: 1.0; color: AppTheme.dark.pageBackground }
                    }
                }
                BackButton {
                    objectName: "series-detail-back"
                    // Anchored, so that it stands at the leading edge in either direction.
                    anchors.left: parent.left
                    anchors.leftMargin: page.sideMargin
                    y: 16
                }
                ColumnLayout {
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.bottom: parent.bottom
                    anchors.leftMargin: page.sideMargin
                    anchors.rightMargin: page.sideMargin
                    spacing: 10
                    Text {
                        horizontalAlignment: Text.AlignLeft
                        Layout.fillWidth: true
                        text: vm.title
                        font.pixelSize: 38
                        font.bold: true
                        color: AppTheme.dark.text
                        wrapMode: Text.Wrap
                    }
                    Text {
                        horizontalAlignment: Text.AlignLeft
                        objectName: "demoFacts"
                        Layout.fillWidth: true
                        text: vm.facts
                        font: AppTheme.dark.body
                        color: AppTheme.dark.secondaryText
                        wrapMode: Text.Wrap
                    }
                    Text {
                        horizontalAlignment: Text.AlignLeft
                        Layout.fillWidth: true
                        Layout.maximumWidth: 650
                        text: vm.description
                        font: AppTheme.dark.body
                        color: AppTheme.dark.text
                        wrapMode: Text.Wrap
                    }
                    IconButton {
                        objectName: "series-favorite"
                        iconName: vm.favorite ? "star" : "starOutline"
                        iconColor: vm.favorite ? "#F5B942" : AppTheme.dark.text
                        text: vm.favoriteLabel
                        onClicked: vm.toggleFavorite()
                    }
                }
            }

            RowLayout {
                x: page.sideMargin
                width: parent.width - 2 * page.sideMargin
                spacing: 16
                Text {
                    horizontalAlignment: Text.AlignLeft
                    Layout.fillWidth: true
                    text: vm.episodesHeading
                    font: AppTheme.dark.sectionHeadline
                    color: AppTheme.dark.text
                }
                ComboBox {
                    objectName: "demoSeasonChooser"
                    Layout.preferredWidth: 180
                    model: vm.seasonNames
                    currentIndex: vm.demoSeasonIndex
                    onActivated: (index) => vm.selectDemoSeason(index)
                }
            }

            Column {
                x: page.sideMargin
                width: parent.width - 2 * page.sideMargin
                spacing: 10
                Repeater {
                    model: vm.demoEpisodes
                    delegate: Rectangle {
                        id: demoRow
                        required property var modelData
                        width: parent.width
                        height: 92
                        radius: 12
                        color: AppTheme.dark.surface
                        border.color: AppTheme.dark.line
                        RowLayout {
                            anchors.fill: parent
                            anchors.margins: 14
                            spacing: 14
                            Rectangle {
                                Layout.preferredWidth: 56
                                Layout.preferredHeight: 56
                                radius: 10
                                color: AppTheme.dark.raisedSurface
                                AppIcon {
                                    anchors.centerIn: parent
                                    name: "play"
                                    color: AppTheme.dark.primary
                                    width: 22
                                    height: 22
                                }
                            }
                            ColumnLayout {
                                Layout.fillWidth: true
                                spacing: 4
                                Text {
                                    horizontalAlignment: Text.AlignLeft
                                    Layout.fillWidth: true
                                    text: demoRow.modelData.title
                                    font: AppTheme.dark.itemTitle
                                    color: AppTheme.dark.text
                                    elide: Text.ElideRight
                                }
                                Text {
                                    horizontalAlignment: Text.AlignLeft
                                    Layout.fillWidth: true
                                    text: demoRow.modelData.details
                                    font: AppTheme.dark.small
                                    color: AppTheme.dark.secondaryText
                                    wrapMode: Text.Wrap
                                    maximumLineCount: 2
                                    elide: Text.ElideRight
                                }
                                ProgressBar {
                                    Layout.fillWidth: true
                                    Layout.preferredHeight: 3
                                    visible: demoRow.modelData.progress > 0
                                    value: demoRow.modelData.progress
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}
