import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Solvanta

// Darkens the player area and says that the stream could not be played, with the friendly message
// and the ways on: try again, open elsewhere, the stream details, back.
Rectangle {
    id: overlay

    property string messageKey: ""

    signal retryRequested()
    signal externalRequested()
    signal detailsRequested()
    signal backRequested()

    color: Qt.rgba(0, 0, 0, 0.78)

    // Clicks stay on the overlay, never reach the picture below.
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.AllButtons
    }

    ColumnLayout {
        anchors.centerIn: parent
        width: Math.min(overlay.width - 48, 620)
        spacing: 14

        AppIcon {
            Layout.alignment: Qt.AlignHCenter
            name: "error"
            color: AppTheme.dark.error
            implicitWidth: 56
            implicitHeight: 56
        }
        Label {
            objectName: "playerErrorTitle"
            Layout.fillWidth: true
            text: Texts.keyed.text("Stream konnte nicht wiedergegeben werden")
            font.pixelSize: 20
            font.bold: true
            color: "white"
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
        }
        Label {
            objectName: "playerErrorMessage"
            Layout.fillWidth: true
            text: Texts.keyed.text(overlay.messageKey)
            color: AppTheme.dark.secondaryText
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
        }
        Flow {
            Layout.fillWidth: true
            Layout.topMargin: 8
            spacing: 10
            // Centres the row of buttons while it fits on one line, in either direction.
            leftPadding: Math.max(0, (width - implicitRowWidth) / 2)
            rightPadding: leftPadding
            readonly property real implicitRowWidth: retryButton.width + externalButton.width
                                                     + detailsButton.width + backButton.width + 3 * spacing

            Button {
                id: retryButton
                objectName: "playerErrorRetry"
                text: Texts.keyed.text("Erneut versuchen")
                highlighted: true
                icon.width: 0
                onClicked: overlay.retryRequested()
            }
            Button {
                id: externalButton
                objectName: "playerErrorExternal"
                text: Texts.keyed.text("Extern öffnen")
                flat: false
                onClicked: overlay.externalRequested()
            }
            Button {
                id: detailsButton
                objectName: "playerErrorDetails"
                text: Texts.keyed.text("Streamdetails")
                onClicked: overlay.detailsRequested()
            }
            Button {
                id: backButton
                objectName: "playerErrorBack"
                text: Texts.keyed.text("Zurück")
                flat: true
                onClicked: overlay.backRequested()
            }
        }
    }
}
