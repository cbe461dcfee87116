import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Solvanta

// A modal sheet from the bottom with a channel's programmes of today and tomorrow under their day,
// the running one highlighted and scrolled into view. The list is taken as the sheet opens.
Popup {
    id: sheet

    required property ChannelGuide guide
    // The channel's name, shown in the heading.
    property string channelName: ""

    modal: true
    parent: Overlay.overlay
    x: parent ? (parent.width - width) / 2 : 0
    y: parent ? parent.height - height : 0
    width: parent ? Math.min(parent.width, 720) : 720
    height: parent ? Math.min(parent.height - 48, 560) : 560
    padding: 16
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    enter: Transition { NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 120 } }
    exit: Transition { NumberAnimation { property: "opacity"; from: 1; to: 0; duration: 120 } }

    onAboutToShow: sheet.guide.takeSchedule()
    onOpened: {
        if (sheet.guide.schedule.currentRow >= 0)
            list.positionViewAtIndex(sheet.guide.schedule.currentRow, ListView.Center);
    }

    background: Rectangle {
        color: AppTheme.dark.raisedSurface
        radius: 16
        border.color: AppTheme.dark.line
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 8
        LayoutMirroring.enabled: Texts.rightToLeft
        LayoutMirroring.childrenInherit: true

        RowLayout {
            Layout.fillWidth: true
            spacing: 10
            AppIcon {
                implicitWidth: 22
                implicitHeight: 22
                name: "calendar"
                color: AppTheme.dark.text
            }
            Label {
                objectName: "programmeSheetTitle"
                Layout.fillWidth: true
                text: Texts.keyed.headed("EPG", sheet.channelName)
                font: AppTheme.dark.sectionHeadline
                elide: Text.ElideRight
                horizontalAlignment: Text.AlignLeft
            }
        }

        Label {
            objectName: "programmeSheetEmpty"
            Layout.fillWidth: true
            Layout.margins: 8
            visible: list.count === 0
            text: Texts.keyed.text("Für heute und morgen sind keine Programmdaten verfügbar.")
            color: AppTheme.dark.secondaryText
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignLeft
        }

        ListView {
            id: list
            objectName: "programmeList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            visible: list.count > 0
            clip: true
            spacing: 4
            boundsBehavior: Flickable.StopAtBounds
            model: sheet.guide.schedule
            ScrollBar.vertical: ScrollBar {}

            section.property: "dayKey"
            section.delegate: Label {
                id: dayHeading
                required property string section
                width: ListView.view.width
                topPadding: 10
                bottomPadding: 4
                text: Texts.keyed.text(dayHeading.section)
                font: AppTheme.dark.itemTitle
                color: AppTheme.dark.text
                horizontalAlignment: Text.AlignLeft
            }

            delegate: Rectangle {
                id: programme
                required property int index
                required property string timeText
                required property string title
                required property string detail
                required property bool current
                required property real progress

                objectName: "programme-" + programme.index
                width: ListView.view.width - 12
                implicitHeight: lines.implicitHeight + 16
                radius: 10
                color: programme.current
                       ? Qt.rgba(AppTheme.dark.primary.r, AppTheme.dark.primary.g, AppTheme.dark.primary.b, 0.2)
                       : "transparent"
                border.width: programme.current ? 1.5 : 0
                border.color: programme.current ? AppTheme.dark.primary : "transparent"

                RowLayout {
                    id: lines
                    x: 10
                    y: 8
                    width: parent.width - 20
                    spacing: 14
                    Label {
                        Layout.alignment: Qt.AlignTop
                        Layout.preferredWidth: 96
                        text: programme.timeText
                        font.family: AppTheme.dark.fontFamily
                        font.pixelSize: 14
                        color: programme.current ? AppTheme.dark.accent : AppTheme.dark.secondaryText
                        horizontalAlignment: Text.AlignLeft
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 3
                        Label {
                            Layout.fillWidth: true
                            text: programme.title
                            font.family: AppTheme.dark.fontFamily
                            font.pixelSize: 14
                            font.bold: programme.current
                            color: AppTheme.dark.text
                            wrapMode: Text.Wrap
                            maximumLineCount: 2
                            elide: Text.ElideRight
                            horizontalAlignment: Text.AlignLeft
                        }
                        Label {
                            Layout.fillWidth: true
                            visible: programme.detail.length > 0
                            text: programme.detail
                            font: AppTheme.dark.small
                            color: AppTheme.dark.secondaryText
                            elide: Text.ElideRight
                            horizontalAlignment: Text.AlignLeft
                        }
                        ProgrammeProgress {
                            Layout.fillWidth: true
                            Layout.topMargin: 3
                            visible: programme.current
                            progress: programme.progress
                        }
                    }
                    Label {
                        objectName: "programmeNowBadge"
                        Layout.alignment: Qt.AlignTop
                        visible: programme.current
                        text: Texts.keyed.text("Jetzt")
                        font: AppTheme.dark.small
                        color: AppTheme.dark.accent
                    }
                }
            }
        }
    }
}
