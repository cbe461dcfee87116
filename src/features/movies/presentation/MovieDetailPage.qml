import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Solvanta

// The detail page of one movie ("/movies/:movieId"): a catalog movie, a demonstration movie or the
// not-found view. Every text, size and action comes from the view model.
Item {
    id: page

    required property string movieId

    readonly property MovieDetailViewModel model: vm

    MovieDetailViewModel {
        id: vm
        movieId: page.movieId
        catalog: AppContext.catalog
        preferences: AppContext.preferences
        player: AppContext.player
        playlists: AppContext.playlists
        navigator: AppRouter
        windowHeight: page.Window.height > 0 ? page.Window.height : page.height
        availableWidth: Math.max(0, page.width - 2 * page.sideMargin)
        onMessageRequested: (text) => toast.show(text)
    }

    readonly property int sideMargin: width < 700 ? 18 : 32

    // A button with a leading icon; filled when highlighted.
    component IconButton: Button {
        id: button
        property string iconName
        property color iconColor: AppTheme.dark.text
        focusPolicy: Qt.StrongFocus
        contentItem: Row {
            spacing: 8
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

    // The backdrop over the whole page, darkened towards the bottom.
    NetworkArtwork {
        anchors.fill: parent
        visible: vm.view !== "notFound"
        url: vm.artworkUrl
        placeholder: Component {
            MediaArtwork {
                colors: vm.backdropColors
                seed: vm.backdropSeed
                icon: "film"
            }
        }
    }
    Rectangle {
        anchors.fill: parent
        visible: vm.view !== "notFound"
        gradient: Gradient {
            GradientStop { position: 0.0; color: Qt.rgba(0.024, 0.067, 0.114, 0.55) }
            GradientStop { position: 0.55; color: Qt.rgba(0.024, 0.067, 0.114, 0.85) }
            GradientStop { position: 1.0; color: AppTheme.dark.pageBackground }
        }
    }

    Flickable {
        id: scroller
        anchors.fill: parent
        visible: vm.view !== "notFound"
        contentWidth: width
        contentHeight: column.height + 48
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        Column {
            id: column
            x: page.sideMargin
            y: 20
            width: scroller.width - 2 * page.sideMargin

            // The back button at the leading edge in either direction.
            Item {
                width: column.width
                height: 44
            RoundButton {
                objectName: "movie-detail-back"
                anchors.left: parent.left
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
            }

            Item {
                width: 1
                height: vm.topGap
            }

            Item {
                id: blockArea
                width: column.width
                height: block.implicitHeight

                GridLayout {
                    id: block
                    objectName: "movieContentBlock"
                    columns: vm.stacked ? 1 : 2
                    rowSpacing: vm.blockGap
                    columnSpacing: vm.blockGap
                    width: vm.stacked || !vm.centred ? blockArea.width : implicitWidth
                    x: vm.centred ? (blockArea.width - width) / 2 : 0

                    Rectangle {
                        id: poster
                        objectName: "moviePoster"
                        Layout.preferredWidth: vm.posterWidth
                        Layout.preferredHeight: vm.posterHeight
                        Layout.alignment: vm.stacked ? Qt.AlignHCenter
                                                     : (vm.centred ? Qt.AlignVCenter : Qt.AlignBottom)
                        radius: 12
                        color: "transparent"
                        clip: true
                        layer.enabled: true

                        NetworkArtwork {
                            anchors.fill: parent
                            url: vm.artworkUrl
                            placeholder: Component {
                                MediaArtwork {
                                    colors: vm.posterColors
                                    seed: vm.posterSeed
                                    icon: vm.posterIcon
                                }
                            }
                        }
                    }

                    ColumnLayout {
                        id: texts
                        objectName: "movieTextColumn"
                        spacing: 12
                        Layout.alignment: vm.stacked ? Qt.AlignHCenter
                                                     : (vm.centred ? Qt.AlignVCenter : Qt.AlignBottom)
                        Layout.fillWidth: !vm.centred
                        Layout.maximumWidth: 680
                        Layout.preferredWidth: vm.centred
                                               ? Math.min(680, blockArea.width - vm.posterWidth - vm.blockGap)
                                               : 680

                        Text {
                            visible: vm.caption !== ""
                            text: vm.caption
                            font.pixelSize: 12
                            font.bold: true
                            font.letterSpacing: 1.2
                            color: AppTheme.dark.primary
                        }
                        Text {
                            horizontalAlignment: Text.AlignLeft
                            objectName: "movieTitle"
                            Layout.fillWidth: true
                            text: vm.title
                            font.pixelSize: vm.narrow && vm.compact ? 28 : 38
                            font.bold: true
                            color: AppTheme.dark.text
                            wrapMode: Text.Wrap
                        }
                        Flow {
                            Layout.fillWidth: true
                            spacing: 8
                            Repeater {
                                objectName: "movieChips"
                                model: vm.chips
                                Rectangle {
                                    required property var modelData
                                    height: 30
                                    width: chipRow.implicitWidth + 22
                                    radius: 15
                                    color: Qt.rgba(1, 1, 1, 0.08)
                                    border.color: Qt.rgba(1, 1, 1, 0.14)
                                    Row {
                                        id: chipRow
                                        anchors.centerIn: parent
                                        spacing: 5
                                        AppIcon {
                                            visible: modelData.icon !== ""
                                            name: modelData.icon
                                            color: "#F5B942"
                                            width: 14
                                            height: 14
                                            anchors.verticalCenter: parent.verticalCenter
                                        }
                                        Text {
                                            objectName: "movieChip"
                                            text: modelData.text
                                            font: AppTheme.dark.small
                                            color: AppTheme.dark.text
                                            anchors.verticalCenter: parent.verticalCenter
                                        }
                                    }
                                }
                            }
                        }
                        Text {
                            horizontalAlignment: Text.AlignLeft
                            Layout.fillWidth: true
                            Layout.maximumWidth: 650
                            text: vm.description
                            font: AppTheme.dark.body
                            color: AppTheme.dark.secondaryText
                            wrapMode: Text.Wrap
                        }
                        Flow {
                            Layout.fillWidth: true
                            Layout.topMargin: 6
                            spacing: 12
                            IconButton {
                                objectName: "play-movie"
                                highlighted: true
                                iconName: "play"
                                text: vm.playLabel
                                onClicked: vm.play()
                            }
                            IconButton {
                                objectName: "detail-favorite"
                                iconName: vm.favorite ? "star" : "starOutline"
                                iconColor: vm.favorite ? "#F5B942" : AppTheme.dark.text
                                text: vm.favoriteLabel
                                onClicked: vm.toggleFavorite()
                            }
                        }
                    }
                }
            }
        }
    }

    // Not found: a large movie icon, the text and the way back to the library.
    Column {
        objectName: "movieNotFound"
        visible: vm.view === "notFound"
        anchors.centerIn: parent
        spacing: 16
        AppIcon {
            name: "film"
            color: AppTheme.dark.secondaryText
            width: 72
            height: 72
            anchors.horizontalCenter: parent.horizontalCenter
        }
        Text {
            text: vm.notFoundText
            font: AppTheme.dark.sectionHeadline
            color: AppTheme.dark.text
            anchors.horizontalCenter: parent.horizontalCenter
        }
        Button {
            objectName: "back-to-movies"
            highlighted: true
            text: vm.backToMoviesLabel
            anchors.horizontalCenter: parent.horizontalCenter
            onClicked: vm.back()
        }
    }

    // The short message at the bottom of the window.
    Rectangle {
        id: toast
        objectName: "movieToast"
        property string text
        function show(message) {
            toast.text = message;
            toastTimer.restart();
        }
        visible: toastTimer.running
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 24
        width: Math.min(page.width - 40, toastText.implicitWidth + 40)
        height: toastText.implicitHeight + 24
        radius: 10
        color: AppTheme.dark.raisedSurface
        border.color: AppTheme.dark.line
        Text {
            id: toastText
            anchors.centerIn: parent
            width: parent.width - 40
            text: toast.text
            font: AppTheme.dark.body
            color: AppTheme.dark.text
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
        }
        Timer {
            id: toastTimer
            interval: 3000
        }
    }
}
