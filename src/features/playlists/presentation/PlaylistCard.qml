import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Solvanta

// One playlist of the list: icon, name, summary, counts and the masked source, the activity and
// test badges, the switch and the edit, re-test and delete buttons (a spinner while re-testing).
Rectangle {
    id: card

    required property PlaylistsPageModel pageModel
    required property string playlistId
    required property string name
    required property string summary
    required property string countsLine
    required property string maskedSource
    required property bool active
    required property bool retesting
    required property string activeBadge
    required property color activeTint
    required property string testBadge
    required property color testTint
    required property string testTip

    objectName: "playlistCard-" + playlistId
    implicitHeight: row.implicitHeight + 32
    radius: 14
    color: AppTheme.dark.surface
    border.color: AppTheme.dark.line

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.margins: 16
        spacing: 14

        AppIcon {
            Layout.alignment: Qt.AlignTop
            implicitWidth: 30
            implicitHeight: 30
            name: "playlist"
            color: AppTheme.dark.primary
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 4
            Label {
                objectName: "cardName"
                Layout.fillWidth: true
                text: card.name
                horizontalAlignment: Text.AlignLeft
                font: AppTheme.dark.itemTitle
                elide: Label.ElideRight
            }
            Label {
                objectName: "cardSummary"
                Layout.fillWidth: true
                // Arabic paragraphs that begin with a Latin word still read right to left.
                text: Texts.keyed.directed(card.summary)
                horizontalAlignment: Text.AlignLeft
                color: AppTheme.dark.secondaryText
                font: AppTheme.dark.body
                wrapMode: Text.Wrap
            }
            Label {
                objectName: "cardCounts"
                Layout.fillWidth: true
                visible: card.countsLine !== ""
                text: Texts.keyed.directed(card.countsLine)
                horizontalAlignment: Text.AlignLeft
                color: AppTheme.dark.secondaryText
                font: AppTheme.dark.body
                wrapMode: Text.Wrap
            }
            Label {
                objectName: "cardSource"
                Layout.fillWidth: true
                text: card.maskedSource
                color: AppTheme.dark.secondaryText
                font: AppTheme.dark.small
                elide: Label.ElideRight
                maximumLineCount: 1
                horizontalAlignment: Text.AlignLeft
                textFormat: Text.PlainText
            }
        }

        Flow {
            Layout.alignment: Qt.AlignVCenter
            Layout.maximumWidth: 120
            Layout.preferredWidth: Math.max(activeBadge.implicitWidth, testBadge.implicitWidth)
            spacing: 6

            PlaylistBadge {
                id: activeBadge
                objectName: "activeBadge"
                text: card.activeBadge
                tint: card.activeTint
            }
            PlaylistBadge {
                id: testBadge
                objectName: "testBadge"
                text: card.testBadge
                tint: card.testTint
                tip: card.testTip
            }
        }

        Switch {
            id: activeSwitch
            objectName: "activeSwitch"
            checked: card.active
            onToggled: {
                card.pageModel.setActive(card.playlistId);
                // The list decides; the switch shows what it says.
                activeSwitch.checked = Qt.binding(() => card.active);
            }
        }

        PlaylistToolButton {
            objectName: "editPlaylist"
            iconName: "edit"
            tip: Texts.settings
            onClicked: card.pageModel.edit(card.playlistId)
        }
        // While the source is tested again a spinner stands in the button's place.
        Item {
            implicitWidth: retestButton.implicitWidth
            implicitHeight: retestButton.implicitHeight

            PlaylistToolButton {
                id: retestButton
                objectName: "retestPlaylist"
                anchors.fill: parent
                visible: !card.retesting
                iconName: "playlistRefresh"
                tip: Texts.keyed.text("Quelle erneut testen")
                onClicked: card.pageModel.retest(card.playlistId, card.active)
            }
            BusyIndicator {
                objectName: "retestBusy"
                anchors.centerIn: parent
                visible: card.retesting
                running: card.retesting
                implicitWidth: 24
                implicitHeight: 24
                Accessible.name: Texts.keyed.text("Quelle erneut testen")
            }
        }
        PlaylistToolButton {
            objectName: "deletePlaylist"
            iconName: "delete"
            tip: Texts.keyed.text("Löschen")
            onClicked: card.pageModel.remove(card.playlistId)
        }
    }
}
