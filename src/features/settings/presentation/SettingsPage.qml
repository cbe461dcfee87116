import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Solvanta

// The settings page ("/settings"): every preference as a control that changes it at once, the
// legal notice, the privacy card with the backup panel and the two clearing rows, and the
// transient bar of the backup's messages at the bottom.
Item {
    id: page

    readonly property alias backupPanel: backupPanel

    SettingsViewModel {
        id: settings
        preferences: AppContext.preferences
    }

    Flickable {
        id: scroller
        objectName: "settingsScroller"
        anchors.fill: parent
        contentWidth: width
        contentHeight: column.implicitHeight + 2 * column.y
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: column
            // Readable lines on wide windows; the full width on narrow ones.
            readonly property real margin: page.width < 700 ? 16 : 32
            // Anchored, so that the column keeps to the leading edge in both directions.
            anchors.left: parent.left
            anchors.leftMargin: margin
            y: margin
            width: Math.min(scroller.width - 2 * margin, 960)
            spacing: 20

            Label {
                objectName: "settingsTitle"
                Layout.fillWidth: true
                // Clear of the frame's floating menu button on narrow windows.
                Layout.rightMargin: PageShell.slideInMenu ? 56 : 0
                text: Texts.settings
                font: AppTheme.dark.largeTitle
                color: AppTheme.dark.text
                elide: Text.ElideRight
            }

            SettingsSection {
                objectName: "languageSection"
                Layout.fillWidth: true
                title: Texts.appLanguageLabel

                SettingsRow {
                    Layout.fillWidth: true
                    title: Texts.appLanguageLabel

                    ComboBox {
                        id: languageSelector
                        objectName: "languageSelector"
                        width: 200
                        model: Texts.languages
                        textRole: "displayName"
                        currentIndex: settings.languageIndex
                        onActivated: (index) => settings.chooseLanguage(index)
                        delegate: ItemDelegate {
                            required property var modelData
                            required property int index
                            objectName: "languageOption-" + modelData.code
                            width: languageSelector.width
                            text: modelData.displayName
                            highlighted: languageSelector.highlightedIndex === index
                        }
                    }
                }
            }

            LegalNoticeCard {
                objectName: "legalNotice"
                Layout.fillWidth: true
                title: Texts.importantNotice
                text: Texts.legalNoticeBody
            }

            SettingsSection {
                objectName: "playerSection"
                Layout.fillWidth: true
                title: Texts.player

                SettingsRow {
                    Layout.fillWidth: true
                    title: Texts.hardwareAcceleration
                    subtitle: Texts.useGpuDecoding
                    Switch {
                        objectName: "hardwareAccelerationSwitch"
                        checked: settings.hardwareAcceleration
                        Accessible.name: Texts.hardwareAcceleration
                        onToggled: settings.setHardwareAcceleration(checked)
                    }
                }
                SettingsRow {
                    Layout.fillWidth: true
                    title: Texts.autoPlay
                    Switch {
                        objectName: "autoPlaySwitch"
                        checked: settings.autoPlay
                        Accessible.name: Texts.autoPlay
                        onToggled: settings.setAutoPlay(checked)
                    }
                }
                SettingsRow {
                    Layout.fillWidth: true
                    title: Texts.resumePlayback
                    ComboBox {
                        id: resumeSelector
                        objectName: "resumeBehaviorSelector"
                        width: 220
                        model: settings.resumeOptions
                        currentIndex: settings.resumeIndex
                        displayText: currentIndex < 0 ? "" : settings.resumeOptions[currentIndex]
                        onActivated: (index) => settings.chooseResume(index)
                        delegate: ItemDelegate {
                            required property var modelData
                            required property int index
                            objectName: "resumeOption-" + index
                            width: resumeSelector.width
                            text: modelData
                            highlighted: resumeSelector.highlightedIndex === index
                        }
                    }
                }
                SettingsRow {
                    Layout.fillWidth: true
                    title: Texts.autoStartLastLive
                    Switch {
                        objectName: "autoStartLastLiveSwitch"
                        checked: settings.autoStartLastLive
                        Accessible.name: Texts.autoStartLastLive
                        onToggled: settings.setAutoStartLastLive(checked)
                    }
                }
                SettingsRow {
                    Layout.fillWidth: true
                    title: Texts.defaultVolume
                    Slider {
                        objectName: "defaultVolumeSlider"
                        width: Math.min(260, column.width / 3)
                        from: settings.volumeFrom
                        to: settings.volumeTo
                        stepSize: settings.volumeStep
                        snapMode: Slider.SnapAlways
                        value: settings.volume
                        Accessible.name: Texts.defaultVolume
                        onMoved: settings.moveVolume(value)
                    }
                    Label {
                        objectName: "defaultVolumeValue"
                        width: 56
                        anchors.verticalCenter: parent.verticalCenter
                        horizontalAlignment: Text.AlignRight
                        text: settings.volumeLabel
                        font: AppTheme.dark.itemTitle
                        color: AppTheme.dark.text
                    }
                }
            }

            SettingsSection {
                objectName: "privacySection"
                Layout.fillWidth: true
                title: Texts.privacyData

                BackupPanel {
                    id: backupPanel
                    Layout.fillWidth: true
                }
                SettingsRow {
                    objectName: "protectedDataRow"
                    Layout.fillWidth: true
                    iconName: "lock"
                    title: Texts.keyed.text("protectedData")
                    subtitle: Texts.keyed.text("protectedDataDescription")
                }
                ActionRow {
                    objectName: "clearPlaybackHistoryRow"
                    iconName: "delete"
                    text: Texts.clearPlaybackHistory
                    onClicked: settings.clearHistory()
                }
                ActionRow {
                    objectName: "clearFavoritesRow"
                    iconName: "star"
                    text: Texts.clearFavorites
                    onClicked: settings.clearFavorites()
                }
            }

            Label {
                objectName: "guideDiagnostics"
                Layout.fillWidth: true
                text: AppContext.guide.diagnostics
                font: AppTheme.dark.body
                color: AppTheme.dark.secondaryText
                horizontalAlignment: Text.AlignLeft
                wrapMode: Text.Wrap
            }
        }
    }

    // A whole row that acts when clicked or activated from the keyboard.
    component ActionRow: ItemDelegate {
        id: actionRow
        property string iconName
        Layout.fillWidth: true
        leftPadding: 0
        rightPadding: 0
        topPadding: 8
        bottomPadding: 8
        focusPolicy: Qt.StrongFocus
        contentItem: RowLayout {
            spacing: 14
            AppIcon {
                name: actionRow.iconName
                color: AppTheme.dark.secondaryText
                Layout.preferredWidth: 22
                Layout.preferredHeight: 22
            }
            Label {
                Layout.fillWidth: true
                text: actionRow.text
                font: AppTheme.dark.itemTitle
                color: AppTheme.dark.text
                horizontalAlignment: Text.AlignLeft
                wrapMode: Text.Wrap
            }
        }
        background: Rectangle {
            radius: AppTheme.dark.inputRadius
            color: actionRow.down ? AppTheme.dark.highlight
                 : actionRow.hovered || actionRow.visualFocus ? AppTheme.dark.raisedSurface : "transparent"
            border.width: actionRow.visualFocus ? 2 : 0
            border.color: AppTheme.dark.accent
        }
        HoverHandler { cursorShape: Qt.PointingHandCursor }
    }

    // The transient bar of the backup's messages.
    Rectangle {
        objectName: "settingsMessageBar"
        readonly property string messageKey: backupPanel.model.messageKey
        visible: messageKey !== ""
        anchors.bottom: parent.bottom
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottomMargin: 16
        width: Math.min(parent.width - 32, 720)
        height: messageText.implicitHeight + 28
        radius: AppTheme.dark.inputRadius
        color: AppTheme.dark.raisedSurface
        border.color: AppTheme.dark.line

        Label {
            id: messageText
            objectName: "settingsMessageText"
            anchors.fill: parent
            anchors.margins: 14
            text: parent.messageKey === "" ? "" : Texts.keyed.text(parent.messageKey)
            font: AppTheme.dark.body
            color: AppTheme.dark.text
            horizontalAlignment: Text.AlignLeft
            wrapMode: Text.Wrap
            verticalAlignment: Text.AlignVCenter
        }
        TapHandler { onTapped: backupPanel.model.dismissMessage() }
    }
}
