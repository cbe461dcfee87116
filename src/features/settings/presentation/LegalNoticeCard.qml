import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Solvanta

// A highlighted notice: primary border, an accent stripe on the leading edge, an information
// icon, the title and the text in white.
Rectangle {
    id: card

    property string title
    property string text

    implicitHeight: content.implicitHeight + 2 * 20
    radius: 14
    color: AppTheme.dark.surface
    border.color: AppTheme.dark.primary
    border.width: 1.5
    clip: true

    Rectangle {
        objectName: "legalNoticeStripe"
        width: 5
        // Along the straight part of the edge, clear of the rounded corners.
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.topMargin: card.radius
        anchors.bottomMargin: card.radius
        anchors.left: parent.left
        radius: 2
        color: AppTheme.dark.accent
    }

    RowLayout {
        id: content
        anchors.fill: parent
        anchors.margins: 20
        anchors.leftMargin: 26
        spacing: 14

        AppIcon {
            name: "info"
            color: AppTheme.dark.primary
            Layout.preferredWidth: 26
            Layout.preferredHeight: 26
            Layout.alignment: Qt.AlignTop
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 8
            Label {
                Layout.fillWidth: true
                text: card.title
                font: AppTheme.dark.itemTitle
                color: AppTheme.dark.text
                horizontalAlignment: Text.AlignLeft
                wrapMode: Text.Wrap
            }
            Label {
                objectName: "legalNoticeText"
                Layout.fillWidth: true
                // Each paragraph starts with the product's name; in Arabic a right-to-left mark
                // keeps the paragraph right to left all the same.
                text: Texts.keyed.directed(card.text)
                horizontalAlignment: Text.AlignLeft
                font: AppTheme.dark.body
                color: AppTheme.dark.text
                wrapMode: Text.Wrap
                lineHeight: 1.2
            }
        }
    }
}
