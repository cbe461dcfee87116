import QtQuick
import QtQuick.Window
import QtQuick.Controls
import QtQuick.Layouts
import Solvanta

// The main window. Storage is made ready first (StartupController); only then is the application
// frame loaded, so no controller reads a data file before the start-up check has passed.
Window {
    id: window

    title: "Solvanta"
    x: 10
    y: 10
    width: 1280
    height: 720
    // Shown by the loader once this whole scene exists, so the first frame drawn is a complete one.
    visible: false
    // Painted before the first frame, so the window never flashes white.
    color: AppTheme.dark.pageBackground

    StartupController {
        id: startup
    }

    Item {
        id: root
        objectName: "startupRoot"
        anchors.fill: parent
        LayoutMirroring.enabled: Texts.rightToLeft
        LayoutMirroring.childrenInherit: true

        BusyIndicator {
            objectName: "startupProgress"
            anchors.centerIn: parent
            // Also while the frame waits for the stored preferences.
            visible: startup.status === StartupController.Preparing
                     || (startup.status === StartupController.Ready && appFrame.status !== Loader.Ready)
            running: visible
        }

        Item {
            objectName: "storageErrorScreen"
            anchors.fill: parent
            anchors.margins: 32
            visible: startup.status === StartupController.Failed

            ColumnLayout {
                anchors.centerIn: parent
                width: Math.min(parent.width, 640)
                spacing: 16

                Label {
                    objectName: "storageErrorTitle"
                    Layout.fillWidth: true
                    text: Texts.keyed.text("storageErrorTitle")
                    font.pixelSize: 22
                    font.bold: true
                    wrapMode: Text.Wrap
                    horizontalAlignment: Text.AlignHCenter
                }
                Label {
                    objectName: "storageErrorBody"
                    Layout.fillWidth: true
                    text: Texts.keyed.text("storageErrorBody")
                    color: AppTheme.dark.secondaryText
                    wrapMode: Text.Wrap
                    horizontalAlignment: Text.AlignHCenter
                }
                Button {
                    id: retryButton
                    objectName: "storageErrorRetry"
                    Layout.alignment: Qt.AlignHCenter
                    Layout.topMargin: 8
                    text: Texts.keyed.text("Erneut versuchen")
                    highlighted: true
                    onClicked: startup.retry()
                }
            }
        }

        // The application frame follows the language preference. The Loader becomes active only
        // when storage is ready, and controllers are reached only through AppContext from inside
        // the frame or after that check, so they are created after it. The frame waits for the
        // stored preferences and is created with their language, so its texts never pass through
        // the default language on the way.
        Loader {
            id: appFrame
            objectName: "appFrame"
            anchors.fill: parent
            active: startup.status === StartupController.Ready && AppContext.preferences.loaded
            function openFrame() {
                if (active) {
                    setSource("qrc:/Solvanta/app/IptvApp.qml",
                              { "languageCode": AppContext.preferences.appLanguage })
                }
            }
            // Storage can already be ready when the window is made, so the start counts as a change.
            onActiveChanged: openFrame()
            Component.onCompleted: openFrame()
            onLoaded: item.languageCode = Qt.binding(() => AppContext.preferences.appLanguage)
        }
    }
}
