import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Solvanta

// Above the picture: back, the title with its kind (live, season and episode, or movie) and, for a
// live channel with a programme guide, the running programme with its progress and the next one;
// the channel buttons and the programme guide button of live sessions, and the stream details.
Rectangle {
    id: bar

    required property PlayerPageController controller
    readonly property PlayerPageController c: bar.controller
    // The live channel's programme guide.
    required property ChannelGuide guide

    signal detailsRequested()
    signal guideRequested()

    color: "black"
    implicitHeight: 64

    component BarButton: ToolButton {
        id: button
        property string label: ""
        property string iconName: ""
        focusPolicy: Qt.NoFocus
        Accessible.name: button.label
        ToolTip.visible: button.hovered && button.label !== ""
        ToolTip.text: button.label
        opacity: button.enabled ? 1.0 : 0.38
        contentItem: RowLayout {
            spacing: 6
            AppIcon {
                name: button.iconName
                color: "white"
                mirrored: button.iconName === "arrowBack" && Texts.rightToLeft
                implicitWidth: 22
                implicitHeight: 22
            }
            Label {
                visible: button.text !== ""
                text: button.text
                color: "white"
            }
        }
    }

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 8
        // Room for the frame's floating menu button while the sidebar is a slide-in menu (the
        // trailing edge, mirrored in Arabic with the button).
        anchors.rightMargin: PageShell.slideInMenu ? 64 : 8
        spacing: 8

        BarButton {
            objectName: "player-back"
            label: Texts.keyed.text("Zurück")
            iconName: "arrowBack"
            enabled: !bar.c.closing
            onClicked: bar.c.close()
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Label {
                objectName: "playerTitle"
                Layout.fillWidth: true
                text: bar.c.title
                horizontalAlignment: Text.AlignLeft
                color: "white"
                font.bold: true
                font.pixelSize: 17
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: 8
                Label {
                    objectName: "playerKind"
                    Layout.fillWidth: !bar.guide.available
                    text: Texts.keyed.text(bar.c.kindKey, { season: bar.c.seasonText, episode: bar.c.episodeText })
                    horizontalAlignment: Text.AlignLeft
                    color: bar.c.live ? AppTheme.dark.error : AppTheme.dark.secondaryText
                    font: AppTheme.dark.small
                    elide: Text.ElideRight
                }
                ProgrammeLine {
                    objectName: "playerNow"
                    Layout.fillWidth: true
                    visible: bar.guide.hasNow
                    time: bar.guide.nowTime
                    title: bar.guide.nowTitle
                    emphasized: true
                }
                ProgrammeProgress {
                    objectName: "playerProgress"
                    Layout.preferredWidth: 72
                    visible: bar.guide.hasNow
                    progress: bar.guide.progress
                }
                Label {
                    visible: bar.guide.hasNext
                    text: Texts.keyed.text("Danach")
                    font: AppTheme.dark.small
                    color: AppTheme.dark.secondaryText
                }
                ProgrammeLine {
                    objectName: "playerNext"
                    Layout.fillWidth: true
                    visible: bar.guide.hasNext
                    time: bar.guide.nextTime
                    title: bar.guide.nextTitle
                }
            }
        }
        BarButton {
            objectName: "previousChannel"
            visible: bar.c.live
            label: Texts.keyed.text("Vorheriger Sender")
            iconName: "skipPrevious"
            onClicked: bar.c.switchLive(-1)
        }
        BarButton {
            objectName: "nextChannel"
            visible: bar.c.live
            label: Texts.keyed.text("Nächster Sender")
            iconName: "skipNext"
            onClicked: bar.c.switchLive(1)
        }
        BarButton {
            objectName: "epgButton"
            visible: bar.c.live
            text: Texts.keyed.text("EPG")
            iconName: "calendar"
            enabled: bar.guide.available
            onClicked: bar.guideRequested()
        }
        BarButton {
            objectName: "streamDetailsButton"
            label: Texts.keyed.text("Streamdetails")
            iconName: "playerInfo"
            onClicked: bar.detailsRequested()
        }
    }
}
