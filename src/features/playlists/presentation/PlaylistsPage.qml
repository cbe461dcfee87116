import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Solvanta

// The playlist list ("/playlists"): a card per playlist in list order, or the empty view; the
// catalog's import progress while it loads. Every rule lives in PlaylistsPageModel.
Item {
    id: page

    // Set here as well as in the frame: the page lays itself out before the page view adopts it, and
    // Qt Quick Layouts do not lay out again when an inherited mirroring arrives later.
    LayoutMirroring.enabled: Texts.rightToLeft
    LayoutMirroring.childrenInherit: true

    property PlaylistsController playlists: AppContext.playlists
    property CatalogController catalog: AppContext.catalog

    PlaylistsPageModel {
        id: logic
        objectName: "playlistsPageModel"
        playlists: page.playlists
        catalog: page.catalog
        navigator: AppRouter
    }

    readonly property PlaylistListModel listModel: PlaylistListModel {
        playlists: page.playlists
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.leftMargin: 28
        anchors.rightMargin: 28
        anchors.topMargin: 24
        anchors.bottomMargin: 20
        spacing: 16

        RowLayout {
            Layout.fillWidth: true
            // Room for the frame's floating menu button while the sidebar is a slide-in menu. The
            // trailing margin: mirroring puts it on the left in Arabic, where the button then is.
            Layout.rightMargin: PageShell.slideInMenu ? 56 : 0
            spacing: 12

            Label {
                Layout.fillWidth: true
                text: Texts.playlists
                font: AppTheme.dark.largeTitle
                elide: Label.ElideRight
            }
            PlaylistPageButton {
                objectName: "add-playlist"
                highlighted: true
                iconName: "plus"
                text: Texts.addPlaylist
                onClicked: AppRouter.push("/playlists/add")
            }
        }

        Rectangle {
            objectName: "importProgress"
            Layout.fillWidth: true
            visible: logic.importing
            implicitHeight: progressColumn.implicitHeight + 24
            radius: 12
            color: AppTheme.dark.surface
            border.color: AppTheme.dark.line

            ColumnLayout {
                id: progressColumn
                anchors.fill: parent
                anchors.margins: 12
                spacing: 8
                Label {
                    objectName: "importProgressText"
                    Layout.fillWidth: true
                    text: logic.progressText
                    color: AppTheme.dark.secondaryText
                    font: AppTheme.dark.body
                }
                ProgressBar {
                    Layout.fillWidth: true
                    indeterminate: true
                }
            }
        }

        PlaylistMessage {
            objectName: "importError"
            Layout.fillWidth: true
            text: logic.importError
        }

        PlaylistMessage {
            objectName: "playlistsError"
            Layout.fillWidth: true
            text: logic.errorMessage
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            ColumnLayout {
                objectName: "emptyPlaylists"
                anchors.centerIn: parent
                width: Math.min(parent.width, 460)
                visible: logic.empty
                spacing: 12

                AppIcon {
                    Layout.alignment: Qt.AlignHCenter
                    implicitWidth: 72
                    implicitHeight: 72
                    name: "playlistAdd"
                    color: AppTheme.dark.secondaryText
                }
                Label {
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    text: Texts.noPlaylists
                    font: AppTheme.dark.sectionHeadline
                }
                Label {
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    text: Texts.addAuthorizedSource
                    color: AppTheme.dark.secondaryText
                    font: AppTheme.dark.body
                }
                PlaylistPageButton {
                    objectName: "add-playlist-empty"
                    Layout.alignment: Qt.AlignHCenter
                    Layout.topMargin: 8
                    highlighted: true
                    iconName: "playlistAdd"
                    text: Texts.addPlaylist
                    onClicked: AppRouter.push("/playlists/add")
                }
            }

            ListView {
                id: cards
                objectName: "playlistCards"
                anchors.fill: parent
                visible: !logic.empty
                clip: true
                spacing: 12
                model: page.listModel
                boundsBehavior: Flickable.StopAtBounds
                ScrollBar.vertical: ScrollBar {}

                delegate: PlaylistCard {
                    width: cards.width
                    pageModel: logic
                }
            }
        }
    }
}
