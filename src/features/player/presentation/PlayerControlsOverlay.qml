import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Solvanta

// The controls at the bottom of the player area, over a darkening gradient: in full screen a row
// with a back button and the title; the time row for titles with a length; the buttons.
Item {
    id: overlay

    required property PlayerPageController controller

    signal audioSheetRequested()
    signal subtitleSheetRequested()

    readonly property PlayerPageController c: overlay.controller

    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: column.height + 48
        gradient: Gradient {
            GradientStop { position: 0.0; color: "transparent" }
            GradientStop { position: 1.0; color: Qt.rgba(0, 0, 0, 0.82) }
        }
    }

    ColumnLayout {
        id: column
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 16
        spacing: 8

        RowLayout {
            objectName: "fullscreenTitleRow"
            visible: overlay.c.fullscreen
            Layout.fillWidth: true
            spacing: 12
            RoundControlButton {
                objectName: "fullscreenBack"
                label: Texts.keyed.text("Zurueck")
                iconName: "arrowBack"
                diameter: 40
                onActivated: overlay.c.setFullscreen(false)
            }
            Label {
                Layout.fillWidth: true
                text: overlay.c.title
                horizontalAlignment: Text.AlignLeft
                color: "white"
                font.bold: true
                font.pixelSize: 15
                elide: Text.ElideRight
                maximumLineCount: 1
            }
        }

        RowLayout {
            objectName: "timeRow"
            visible: !overlay.c.live
            Layout.fillWidth: true
            spacing: 12
            Label {
                objectName: "positionLabel"
                text: overlay.c.positionText
                color: "white"
            }
            Slider {
                id: seekSlider
                objectName: "seekSlider"
                Layout.fillWidth: true
                from: 0
                to: overlay.c.seekable ? overlay.c.durationMs : 1
                enabled: overlay.c.seekable
                focusPolicy: Qt.NoFocus
                // Follows playback except while the user drags it.
                Binding on value {
                    when: !seekSlider.pressed
                    value: overlay.c.seekable ? overlay.c.positionMs : 0
                }
                onMoved: overlay.c.seekTo(seekSlider.value)
            }
            Label {
                objectName: "durationLabel"
                text: overlay.c.durationText
                color: "white"
            }
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 10

            RoundControlButton {
                objectName: "playPauseButton"
                label: Texts.keyed.text(overlay.c.playPauseKey)
                iconName: overlay.c.playPauseIcon
                onActivated: overlay.c.playPausePressed()
            }
            RoundControlButton {
                objectName: "replayButton"
                label: Texts.keyed.text("-10 Sekunden")
                iconName: "replay10"
                actionAvailable: !overlay.c.live
                onActivated: overlay.c.seekRelative(-10000)
            }
            RoundControlButton {
                objectName: "forwardButton"
                label: Texts.keyed.text("+10 Sekunden")
                iconName: "forward10"
                actionAvailable: !overlay.c.live
                onActivated: overlay.c.seekRelative(10000)
            }
            RoundControlButton {
                objectName: "previousEpisodeButton"
                visible: overlay.c.episode
                label: Texts.keyed.text("Vorherige Folge")
                iconName: "skipPrevious"
                actionAvailable: overlay.c.previousEpisodeEnabled
                onActivated: overlay.c.switchEpisode(-1)
            }
            RoundControlButton {
                objectName: "nextEpisodeButton"
                visible: overlay.c.episode
                label: Texts.keyed.text("Naechste Folge")
                iconName: "skipNext"
                actionAvailable: overlay.c.nextEpisodeEnabled
                onActivated: overlay.c.switchEpisode(1)
            }
            RoundControlButton {
                objectName: "muteButton"
                label: Texts.keyed.text(overlay.c.muteKey)
                iconName: overlay.c.muteIcon
                onActivated: overlay.c.toggleMute()
            }
            Item {
                Layout.fillWidth: true
            }
            RoundControlButton {
                objectName: "audioTrackButton"
                label: Texts.keyed.text("Tonspur")
                iconName: "audioTrack"
                actionAvailable: overlay.c.audioSheetEnabled
                onActivated: overlay.audioSheetRequested()
            }
            RoundControlButton {
                objectName: "subtitleButton"
                label: Texts.keyed.text("Untertitel")
                iconName: "subtitles"
                actionAvailable: overlay.c.subtitleSheetEnabled
                onActivated: overlay.subtitleSheetRequested()
            }
            RoundControlButton {
                objectName: "fullscreenButton"
                label: Texts.keyed.text(overlay.c.fullscreenKey)
                iconName: overlay.c.fullscreenIcon
                onActivated: overlay.c.toggleFullscreen()
            }
        }
    }
}
