import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Solvanta

// The live TV page's preview pane: the 16:9 picture box (the prompt to choose a channel, the play
// sign while the channel waits for a click, the spinner while the player starts, the error with a
// retry, else the picture), the row with "LIVE", the channel's name and the full-screen button,
// the channel's group and the programme box (the running and the next programme when the guide has
// them). Every rule is the controller's and the channel guide's.
Flickable {
    id: pane

    required property LivePreviewController controller
    // The selected channel's programme guide.
    required property ChannelGuide guide
    // The channel's name on a line of its own (a narrow pane).
    property bool stackedTitle: false

    contentWidth: width
    contentHeight: column.implicitHeight + 48
    clip: true
    boundsBehavior: Flickable.StopAtBounds
    ScrollBar.vertical: ScrollBar {}

    ColumnLayout {
        id: column
        x: 24
        y: 24
        width: pane.width - 48
        spacing: 14

        Rectangle {
            id: box
            objectName: "previewBox"
            Layout.fillWidth: true
            Layout.preferredHeight: width / 1.7777777777777777
            radius: 14
            color: "black"
            clip: true

            // The picture, without controls; it fills the rounded box.
            MpvVideoItem {
                id: video
                objectName: "previewVideo"
                anchors.fill: parent
                visible: pane.controller.view === "playing"
                player: pane.controller.player
            }
            SubtitleText {
                visible: video.visible && text.length > 0
                text: pane.controller.player ? pane.controller.player.subtitleText : ""
            }

            Column {
                objectName: "previewEmpty"
                anchors.centerIn: parent
                visible: pane.controller.view === "empty"
                spacing: 12
                AppIcon {
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: 64
                    height: 64
                    name: "broadcast"
                    color: AppTheme.dark.secondaryText
                }
                Label {
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: Texts.keyed.text("Wähle einen Sender")
                    font: AppTheme.dark.sectionHeadline
                    color: AppTheme.dark.secondaryText
                }
            }

            // A sign only: the channel starts with a click on its row.
            Rectangle {
                objectName: "previewWaiting"
                anchors.centerIn: parent
                visible: pane.controller.view === "waiting"
                width: 76
                height: 76
                radius: 38
                color: "transparent"
                border.width: 3
                border.color: Qt.rgba(1, 1, 1, 0.8)
                AppIcon {
                    anchors.centerIn: parent
                    anchors.horizontalCenterOffset: 3
                    width: 40
                    height: 40
                    name: "play"
                    color: Qt.rgba(1, 1, 1, 0.85)
                }
            }

            BusyIndicator {
                objectName: "previewSpinner"
                anchors.centerIn: parent
                running: visible
                visible: pane.controller.view === "starting"
            }

            ColumnLayout {
                objectName: "previewError"
                anchors.centerIn: parent
                width: Math.min(parent.width - 40, 460)
                visible: pane.controller.view === "failed"
                spacing: 10
                AppIcon {
                    Layout.alignment: Qt.AlignHCenter
                    implicitWidth: 44
                    implicitHeight: 44
                    name: "error"
                    color: AppTheme.dark.error
                }
                Label {
                    objectName: "previewErrorMessage"
                    Layout.fillWidth: true
                    text: Texts.keyed.text(pane.controller.friendlyErrorKey)
                    color: "white"
                    font.family: AppTheme.dark.fontFamily
                    font.pixelSize: 15
                    wrapMode: Text.Wrap
                    maximumLineCount: 3
                    elide: Text.ElideRight
                    horizontalAlignment: Text.AlignHCenter
                }
                Button {
                    objectName: "previewRetry"
                    Layout.alignment: Qt.AlignHCenter
                    highlighted: true
                    text: Texts.keyed.text("Erneut versuchen")
                    onClicked: pane.controller.retry()
                }
            }
        }

        // "LIVE", the name and the full-screen button on one line; when stacked, the name goes on a
        // line of its own below the badge and the button.
        GridLayout {
            Layout.fillWidth: true
            columns: 3
            columnSpacing: 10
            rowSpacing: 8
            Rectangle {
                Layout.row: 0
                Layout.column: 0
                implicitWidth: liveBadge.implicitWidth + 14
                implicitHeight: 22
                radius: 5
                color: "#E53935"
                Label {
                    id: liveBadge
                    anchors.centerIn: parent
                    text: Texts.keyed.text("LIVE")
                    font.family: AppTheme.dark.fontFamily
                    font.pixelSize: 11
                    font.bold: true
                    color: "white"
                }
            }
            Label {
                objectName: "previewChannelName"
                Layout.row: pane.stackedTitle ? 1 : 0
                Layout.column: pane.stackedTitle ? 0 : 1
                Layout.columnSpan: pane.stackedTitle ? 3 : 1
                Layout.fillWidth: true
                text: pane.controller.hasChannel ? pane.controller.channelName
                                                 : Texts.keyed.text("Kein Sender ausgewählt")
                font: AppTheme.dark.sectionHeadline
                color: AppTheme.dark.text
                wrapMode: pane.stackedTitle ? Text.Wrap : Text.NoWrap
                maximumLineCount: pane.stackedTitle ? 2 : 1
                elide: Text.ElideRight
                horizontalAlignment: Text.AlignLeft
            }
            // Keeps the button at the far end while the name stands below.
            Item {
                Layout.row: 0
                Layout.column: 1
                Layout.fillWidth: true
                visible: pane.stackedTitle
            }
            Button {
                objectName: "previewFullscreen"
                Layout.row: 0
                Layout.column: 2
                enabled: pane.controller.canOpenInPlayer
                flat: false
                icon.width: 0
                contentItem: RowLayout {
                    spacing: 8
                    AppIcon {
                        implicitWidth: 18
                        implicitHeight: 18
                        name: "fullscreen"
                        color: AppTheme.dark.text
                    }
                    Label {
                        text: Texts.keyed.text("Vollbild")
                        color: AppTheme.dark.text
                        font: AppTheme.dark.body
                    }
                }
                Accessible.name: Texts.keyed.text("Vollbild")
                onClicked: pane.controller.openInPlayer()
            }
        }

        Label {
            objectName: "previewChannelGroup"
            Layout.fillWidth: true
            text: pane.controller.hasChannel ? pane.controller.channelGroup
                                             : Texts.keyed.text("Wähle links einen Sender aus.")
            font: AppTheme.dark.body
            color: AppTheme.dark.secondaryText
            elide: Text.ElideRight
            horizontalAlignment: Text.AlignLeft
        }

        Label {
            Layout.topMargin: 8
            Layout.fillWidth: true
            text: Texts.keyed.text("Als Nächstes")
            font: AppTheme.dark.itemTitle
            color: AppTheme.dark.text
            horizontalAlignment: Text.AlignLeft
        }
        Rectangle {
            objectName: "previewProgrammes"
            Layout.fillWidth: true
            implicitHeight: (pane.guide.available ? programmes.implicitHeight : noProgrammes.implicitHeight) + 32
            radius: 12
            color: AppTheme.dark.surface
            border.width: 1
            border.color: AppTheme.dark.line
            Label {
                id: noProgrammes
                objectName: "previewNoProgrammes"
                anchors.fill: parent
                anchors.margins: 16
                visible: !pane.guide.available
                text: Texts.keyed.text("Für diesen Sender sind keine Programmdaten verfügbar.")
                font: AppTheme.dark.body
                color: AppTheme.dark.secondaryText
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignLeft
                verticalAlignment: Text.AlignVCenter
            }
            ColumnLayout {
                id: programmes
                x: 16
                y: 16
                width: parent.width - 32
                visible: pane.guide.available
                spacing: 6
                Label {
                    visible: pane.guide.hasNow
                    text: Texts.keyed.text("Jetzt")
                    font: AppTheme.dark.small
                    color: AppTheme.dark.accent
                    horizontalAlignment: Text.AlignLeft
                }
                ProgrammeLine {
                    objectName: "previewNow"
                    Layout.fillWidth: true
                    visible: pane.guide.hasNow
                    time: pane.guide.nowTime
                    title: pane.guide.nowTitle
                    emphasized: true
                    pixelSize: 15
                }
                Label {
                    Layout.fillWidth: true
                    visible: pane.guide.hasNow && pane.guide.nowDetail.length > 0
                    text: pane.guide.nowDetail
                    font: AppTheme.dark.body
                    color: AppTheme.dark.secondaryText
                    elide: Text.ElideRight
                    horizontalAlignment: Text.AlignLeft
                }
                ProgrammeProgress {
                    objectName: "previewProgress"
                    Layout.fillWidth: true
                    Layout.topMargin: 2
                    visible: pane.guide.hasNow
                    progress: pane.guide.progress
                    implicitHeight: 4
                }
                Label {
                    Layout.topMargin: 8
                    visible: pane.guide.hasNext
                    text: Texts.keyed.text("Danach")
                    font: AppTheme.dark.small
                    color: AppTheme.dark.secondaryText
                    horizontalAlignment: Text.AlignLeft
                }
                ProgrammeLine {
                    objectName: "previewNext"
                    Layout.fillWidth: true
                    visible: pane.guide.hasNext
                    time: pane.guide.nextTime
                    title: pane.guide.nextTitle
                    pixelSize: 14
                }
            }
        }
    }
}
