import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Window
import Solvanta

// The player page ("/player"): plays the session of the player holder. Every rule lives in its
// PlayerPageController; the page lays out the top bar and the player stack (picture, spinner,
// subtitles, controls, error overlay), shows the sheets and dialogs and forwards keys and clicks.
// In full screen the player stack moves into a black layer above the whole application.
Item {
    id: page

    readonly property PlayerPageController controller: controller

    focus: true

    PlayerPageController {
        id: controller
        objectName: "playerPageController"
        sessions: AppContext.player
        playbackData: AppContext.playbackData
        preferences: AppContext.preferences
        catalog: AppContext.catalog
        navigator: AppRouter
    }
    ChannelGuide {
        id: channelGuide
        objectName: "playerChannelGuide"
        guides: AppContext.guide
        entryId: controller.liveChannelId
    }

    Component.onCompleted: {
        AppRouter.backGuard = controller;
        controller.start();
        page.forceActiveFocus();
    }
    Component.onDestruction: {
        if (AppRouter.backGuard === controller)
            AppRouter.backGuard = null;
    }

    Keys.onPressed: (event) => {
        if (controller.keyPressed(event.key, event.modifiers))
            event.accepted = true;
    }

    Rectangle {
        anchors.fill: parent
        color: "black"
    }

    // Without a session there is only the way back.
    Button {
        objectName: "backToLiveTv"
        anchors.centerIn: parent
        visible: !controller.hasSession && !controller.closed
        highlighted: true
        text: Texts.keyed.text("Zurück zu Live TV")
        onClicked: controller.leaveWithoutSession()
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0
        visible: controller.hasSession || controller.closed

        PlayerTopBar {
            Layout.fillWidth: true
            controller: controller
            guide: channelGuide
            onDetailsRequested: details.show()
            onGuideRequested: programmeSheet.open()
        }
        Item {
            id: playerArea
            objectName: "playerArea"
            Layout.fillWidth: true
            Layout.fillHeight: true
        }
    }

    // Above every page while in full screen: the frame and the sidebar disappear behind it.
    Rectangle {
        id: fullscreenLayer
        objectName: "fullscreenLayer"
        parent: page.Window.contentItem
        anchors.fill: parent
        visible: controller.fullscreen
        z: 100000
        color: "black"
        LayoutMirroring.enabled: Texts.rightToLeft
        LayoutMirroring.childrenInherit: true
    }

    Item {
        id: playerStack
        objectName: "playerStack"
        parent: controller.fullscreen ? fullscreenLayer : playerArea
        anchors.fill: parent
        visible: controller.hasSession || controller.closed

        MpvVideoItem {
            id: video
            objectName: "videoSurface"
            anchors.fill: parent
            player: controller.player
            pictureMode: controller.pictureMode
        }
        MouseArea {
            objectName: "videoClickArea"
            anchors.fill: parent
            onClicked: clickTimer.restart()
            onDoubleClicked: {
                clickTimer.stop();
                controller.toggleFullscreen();
            }
            // A single click waits to see whether it becomes a double click.
            Timer {
                id: clickTimer
                interval: Application.styleHints.mouseDoubleClickInterval
                onTriggered: controller.toggleControls()
            }
        }
        SubtitleText {
            text: controller.player ? controller.player.subtitleText : ""
        }
        BusyIndicator {
            objectName: "playerSpinner"
            anchors.centerIn: parent
            visible: controller.busy && !controller.hasError
            running: visible
        }
        PlayerControlsOverlay {
            objectName: "controlsOverlay"
            anchors.fill: parent
            visible: controller.controlsVisible
            controller: controller
            onAudioSheetRequested: {
                controller.takeAudioSheetRows();
                audioSheet.open();
            }
            onSubtitleSheetRequested: {
                controller.takeSubtitleSheetRows();
                subtitleSheet.open();
            }
        }
        PlayerErrorOverlay {
            objectName: "errorOverlay"
            anchors.fill: parent
            visible: controller.hasError
            messageKey: controller.friendlyErrorKey
            onRetryRequested: controller.retry()
            onExternalRequested: externalDialog.open()
            onDetailsRequested: details.show()
            onBackRequested: controller.close()
        }
    }

    TrackSheet {
        id: audioSheet
        objectName: "audioSheet"
        title: Texts.keyed.text("Tonspur")
        emptyKey: "Keine weiteren Tonspuren verfügbar"
        rows: controller.audioSheetRows
        onChosen: (id) => controller.selectAudioTrack(id)
        onClosed: page.forceActiveFocus()
    }
    TrackSheet {
        id: subtitleSheet
        objectName: "subtitleSheet"
        title: Texts.keyed.text("Untertitel")
        emptyKey: "Keine Untertitel verfügbar"
        rows: controller.subtitleSheetRows
        onChosen: (id) => controller.selectSubtitleTrack(id)
        onClosed: page.forceActiveFocus()
    }
    ProgrammeSheet {
        id: programmeSheet
        objectName: "programmeSheet"
        guide: channelGuide
        channelName: controller.title
        onClosed: page.forceActiveFocus()
    }
    StreamDetailsDialog {
        id: details
        objectName: "streamDetailsDialog"
        text: controller.streamDetailsText
        function show() {
            controller.takeStreamDetails();
            details.open();
        }
        onClosed: page.forceActiveFocus()
    }

    Dialog {
        id: externalDialog
        objectName: "externalDialog"
        title: Texts.keyed.text("Extern öffnen?")
        modal: true
        parent: Overlay.overlay
        anchors.centerIn: parent
        width: Math.min(parent ? parent.width - 48 : 440, 440)
        onClosed: page.forceActiveFocus()

        Label {
            width: parent.width
            text: Texts.keyed.text("Die Stream-Adresse wird an den Windows-Standardplayer übergeben.")
            wrapMode: Text.Wrap
        }
        footer: RowLayout {
            spacing: 8
            Item {
                Layout.fillWidth: true
            }
            Button {
                objectName: "externalCancel"
                Layout.bottomMargin: 16
                text: Texts.keyed.text("Abbrechen")
                flat: true
                onClicked: externalDialog.reject()
            }
            Button {
                objectName: "externalConfirm"
                Layout.bottomMargin: 16
                Layout.rightMargin: 16
                text: Texts.keyed.text("Extern öffnen")
                highlighted: true
                onClicked: externalDialog.accept()
            }
        }
        onAccepted: controller.openExternally()
    }

    Dialog {
        id: resumeDialog
        objectName: "resumeDialog"
        title: Texts.keyed.text("Wiedergabe fortsetzen?")
        modal: true
        // Only an answer or Escape closes it, never a click beside it.
        closePolicy: Popup.CloseOnEscape
        parent: Overlay.overlay
        anchors.centerIn: parent
        width: Math.min(parent ? parent.width - 48 : 440, 440)
        // Closed without an answer (Escape): from the start. After an answer this does nothing.
        onClosed: {
            controller.answerResume(false);
            page.forceActiveFocus();
        }

        Label {
            objectName: "resumeText"
            width: parent.width
            text: Texts.keyed.text("resumeAt", { time: controller.resumeTimeText })
            wrapMode: Text.Wrap
        }
        footer: RowLayout {
            spacing: 8
            Item {
                Layout.fillWidth: true
            }
            Button {
                objectName: "resumeFromStart"
                Layout.bottomMargin: 16
                text: Texts.keyed.text("Von vorne")
                flat: true
                onClicked: controller.answerResume(false)
            }
            Button {
                objectName: "resumeContinue"
                Layout.bottomMargin: 16
                Layout.rightMargin: 16
                text: Texts.keyed.text("Fortsetzen")
                highlighted: true
                onClicked: controller.answerResume(true)
            }
        }
    }
    Connections {
        target: controller
        function onChanged() {
            if (controller.resumeQuestion && !resumeDialog.opened && !resumeDialog.visible)
                resumeDialog.open();
            else if (!controller.resumeQuestion && resumeDialog.visible)
                resumeDialog.close();
        }
    }
}
