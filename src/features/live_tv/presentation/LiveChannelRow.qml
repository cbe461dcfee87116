import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Solvanta

// One channel of the live TV page's list: the accent bar of the selected row, the place in the
// list, the logo, the name with "LIVE" under it (or, with a programme guide, the running programme
// with its progress and the next one) and the favorite star. A click selects the channel,
// a double click opens it in the player, the star toggles the favorite.
HoverSurface {
    id: row

    property string positionText
    property string name
    property string logoUrl
    property bool selected: false
    property bool favorite: false
    // The channel's now and next (see the channel list's "guide" role); empty without a guide.
    property var guide: ({})
    readonly property bool hasGuide: row.guide.available === true

    signal selectRequested()
    signal openRequested()
    signal favoriteToggled()

    radius: 12
    liftOnHover: false
    implicitHeight: Math.max(64, texts.implicitHeight + 16)
    onActivated: row.selectRequested()
    onDoubleActivated: row.openRequested()

    // Filled and framed in the accent colour while selected.
    Rectangle {
        anchors.fill: parent
        radius: row.radius
        color: Qt.rgba(AppTheme.dark.primary.r, AppTheme.dark.primary.g, AppTheme.dark.primary.b,
                       row.selected ? 0.2 : 0)
        border.width: row.selected ? 1.5 : 0
        border.color: row.selected ? AppTheme.dark.primary : "transparent"
        Behavior on color { ColorAnimation { duration: 150 } }
        Behavior on border.color { ColorAnimation { duration: 150 } }
    }

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 8
        anchors.rightMargin: 6
        spacing: 8

        Rectangle {
            objectName: "selectedBar"
            implicitWidth: 4
            implicitHeight: 36
            radius: 2
            color: AppTheme.dark.accent
            opacity: row.selected ? 1 : 0
            Behavior on opacity { NumberAnimation { duration: 150 } }
        }
        Label {
            objectName: "channelPosition"
            Layout.preferredWidth: 38
            text: row.positionText
            horizontalAlignment: Text.AlignHCenter
            font.family: AppTheme.dark.fontFamily
            font.pixelSize: 13
            color: AppTheme.dark.secondaryText
        }
        Rectangle {
            implicitWidth: 42
            implicitHeight: 42
            radius: 8
            color: AppTheme.dark.raisedSurface
            NetworkArtwork {
                anchors.fill: parent
                anchors.margins: 3
                url: row.logoUrl
                fit: Image.PreserveAspectFit
                placeholder: Component {
                    Item {
                        AppIcon {
                            anchors.centerIn: parent
                            width: 24
                            height: 24
                            name: "broadcast"
                            color: AppTheme.dark.secondaryText
                        }
                    }
                }
            }
        }
        ColumnLayout {
            id: texts
            Layout.fillWidth: true
            spacing: 2
            Label {
                id: nameLabel
                objectName: "channelName"
                Layout.fillWidth: true
                text: row.name
                font.family: AppTheme.dark.fontFamily
                font.pixelSize: 14
                font.bold: true
                color: AppTheme.dark.text
                elide: Text.ElideRight
                maximumLineCount: 1
                horizontalAlignment: Text.AlignLeft
                ToolTip.visible: row.hovered
                ToolTip.text: row.name
                ToolTip.delay: 600
            }
            Label {
                Layout.fillWidth: true
                visible: !row.hasGuide
                text: Texts.keyed.text("LIVE")
                font.family: AppTheme.dark.fontFamily
                font.pixelSize: 11
                color: AppTheme.dark.secondaryText
                horizontalAlignment: Text.AlignLeft
            }
            ProgrammeLine {
                objectName: "channelNow"
                Layout.fillWidth: true
                visible: row.hasGuide && row.guide.hasNow === true
                time: row.hasGuide ? row.guide.nowTime : ""
                title: row.hasGuide ? row.guide.nowTitle : ""
                emphasized: true
            }
            ProgrammeProgress {
                objectName: "channelProgress"
                Layout.fillWidth: true
                Layout.topMargin: 1
                Layout.bottomMargin: 1
                visible: row.hasGuide && row.guide.hasNow === true
                progress: row.hasGuide && row.guide.hasNow === true ? row.guide.progress : 0
            }
            ProgrammeLine {
                objectName: "channelNext"
                Layout.fillWidth: true
                visible: row.hasGuide && row.guide.hasNext === true
                time: row.hasGuide ? row.guide.nextTime : ""
                title: row.hasGuide ? row.guide.nextTitle : ""
            }
        }
        // Room for the star, which lies above the row's pointer area.
        Item {
            implicitWidth: 38
            implicitHeight: 38
        }
    }

    // Above the row's own pointer area, so that a press on the star does not select the channel.
    ToolButton {
        objectName: "channelFavorite"
        parent: row
        z: 2
        anchors.right: parent.right
        anchors.rightMargin: 6
        anchors.verticalCenter: parent.verticalCenter
        implicitWidth: 38
        implicitHeight: 38
        contentItem: AppIcon {
            name: row.favorite ? "star" : "starOutline"
            color: row.favorite ? "#F5B942" : AppTheme.dark.secondaryText
        }
        Accessible.name: row.favorite ? Texts.removeFavorite : Texts.addFavorite
        onClicked: row.favoriteToggled()
    }
}
