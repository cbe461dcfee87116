import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Solvanta

// The playlist form ("/playlists/add" for a new playlist, "/playlists/edit/:playlistId" to edit
// one). Every rule lives in PlaylistFormModel; this page lays out, binds and forwards.
Item {
    id: page

    // Set here as well as in the frame: the page lays itself out before the page view adopts it, and
    // Qt Quick Layouts do not lay out again when an inherited mirroring arrives later.
    LayoutMirroring.enabled: Texts.rightToLeft
    LayoutMirroring.childrenInherit: true

    // Empty for a new playlist.
    property string playlistId
    property PlaylistsController playlists: AppContext.playlists
    property CatalogController catalog: AppContext.catalog
    readonly property alias form: form

    PlaylistFormModel {
        id: form
        objectName: "playlistFormModel"
        playlists: page.playlists
        catalog: page.catalog
        playlistId: page.playlistId
        onConfirmationRequested: unconfirmedDialog.open()
        onLeaveRequested: (location) => AppRouter.go(location)
    }

    ScrollView {
        id: scroll
        anchors.fill: parent
        contentWidth: availableWidth
        clip: true

        ColumnLayout {
            id: column
            x: LayoutMirroring.enabled ? scroll.availableWidth - width - 28 : 28
            width: Math.min(760, scroll.availableWidth - 56)
            spacing: 16

            Item { implicitHeight: 8 }

            RowLayout {
                Layout.fillWidth: true
                // The trailing margin, mirrored to the left in Arabic with the frame's menu button.
                Layout.rightMargin: PageShell.slideInMenu && column.width > scroll.availableWidth - 130 ? 56 : 0
                spacing: 8
                ToolButton {
                    id: backButton
                    objectName: "playlistFormBack"
                    focusPolicy: Qt.StrongFocus
                    ToolTip.visible: hovered
                    ToolTip.text: Texts.keyed.text("Zurück")
                    Accessible.name: Texts.keyed.text("Zurück")
                    onClicked: AppRouter.go("/playlists")
                    contentItem: AppIcon {
                        name: "arrowBack"
                        mirrored: Texts.rightToLeft
                        color: AppTheme.dark.text
                        implicitWidth: 22
                        implicitHeight: 22
                    }
                }
                Label {
                    objectName: "playlistFormTitle"
                    Layout.fillWidth: true
                    text: Texts.keyed.text(form.titleKey)
                    font: AppTheme.dark.largeTitle
                    elide: Label.ElideRight
                }
            }

            Label {
                Layout.fillWidth: true
                text: Texts.keyed.text("Nur eigene oder ausdrücklich autorisierte Quellen verwenden.")
                color: AppTheme.dark.secondaryText
                font: AppTheme.dark.body
                wrapMode: Text.Wrap
            }

            Rectangle {
                objectName: "playlistNotice"
                Layout.fillWidth: true
                implicitHeight: noticeRow.implicitHeight + 28
                radius: 12
                color: Qt.rgba(AppTheme.dark.primary.r, AppTheme.dark.primary.g, AppTheme.dark.primary.b, 0.10)
                border.color: Qt.rgba(AppTheme.dark.primary.r, AppTheme.dark.primary.g, AppTheme.dark.primary.b, 0.45)
                RowLayout {
                    id: noticeRow
                    anchors.fill: parent
                    anchors.margins: 14
                    spacing: 12
                    AppIcon {
                        Layout.alignment: Qt.AlignTop
                        implicitWidth: 22
                        implicitHeight: 22
                        name: "playlistInfo"
                        color: AppTheme.dark.primary
                    }
                    Label {
                        Layout.fillWidth: true
                        // Arabic paragraphs that begin with a Latin word still read right to left.
                        text: Texts.keyed.directed(Texts.playlistLegalNotice)
                        horizontalAlignment: Text.AlignLeft
                        font: AppTheme.dark.body
                        wrapMode: Text.Wrap
                    }
                }
            }

            Rectangle {
                objectName: "playlistFormPanel"
                Layout.fillWidth: true
                implicitHeight: panel.implicitHeight + 40
                radius: 14
                color: AppTheme.dark.surface
                border.color: AppTheme.dark.line

                ColumnLayout {
                    id: panel
                    anchors.fill: parent
                    anchors.margins: 20
                    spacing: 14

                    Label {
                        text: Texts.keyed.text("Quellentyp")
                        font.family: AppTheme.dark.fontFamily
                        font.pixelSize: 14
                        font.bold: true
                    }

                    // One segment per type, in the order of the type list.
                    RowLayout {
                        Layout.fillWidth: true
                        spacing: 0
                        Repeater {
                            model: [
                                { name: "m3uUrl", label: "M3U-URL", icon: "link" },
                                { name: "m3uFile", label: "M3U-Datei", icon: "folder" },
                                { name: "xtream", label: "Xtream API", icon: "key" }
                            ]
                            delegate: PlaylistPageButton {
                                required property var modelData
                                required property int index
                                objectName: "type-" + modelData.name
                                Layout.fillWidth: true
                                Layout.preferredWidth: 1
                                checkable: true
                                checked: form.typeIndex === index
                                iconName: modelData.icon
                                text: Texts.keyed.text(modelData.label)
                                onClicked: {
                                    form.chooseType(index);
                                    checked = Qt.binding(() => form.typeIndex === index);
                                }
                            }
                        }
                    }

                    PlaylistFormField {
                        Layout.fillWidth: true
                        label: Texts.keyed.text("Playlistname")
                        error: form.nameError === "" ? "" : Texts.keyed.text(form.nameError)
                        field: TextField {
                            objectName: "playlist-name"
                            text: form.name
                            onTextEdited: form.name = text
                        }
                    }

                    PlaylistFormField {
                        Layout.fillWidth: true
                        label: Texts.keyed.text(form.sourceLabelKey)
                        error: form.sourceError === "" ? "" : Texts.keyed.text(form.sourceError)
                        field: RowLayout {
                            spacing: 10
                            TextField {
                                objectName: "playlist-source"
                                Layout.fillWidth: true
                                text: form.source
                                readOnly: form.fileSource
                                placeholderText: Texts.keyed.text(form.sourceHintKey)
                                onTextEdited: form.source = text
                            }
                            PlaylistPageButton {
                                objectName: "choose-m3u-file"
                                visible: form.fileSource
                                iconName: "folder"
                                text: Texts.keyed.text("Auswählen")
                                onClicked: form.chooseFile()
                            }
                        }
                    }

                    RowLayout {
                        Layout.fillWidth: true
                        visible: form.xtream
                        spacing: 14
                        PlaylistFormField {
                            Layout.fillWidth: true
                            Layout.preferredWidth: 0
                            Layout.alignment: Qt.AlignTop
                            label: Texts.keyed.text("Benutzername")
                            error: form.usernameError === "" ? "" : Texts.keyed.text(form.usernameError)
                            field: TextField {
                                objectName: "playlist-username"
                                text: form.username
                                onTextEdited: form.username = text
                            }
                        }
                        PlaylistFormField {
                            Layout.fillWidth: true
                            Layout.preferredWidth: 0
                            Layout.alignment: Qt.AlignTop
                            label: Texts.keyed.text("Passwort")
                            error: form.passwordError === "" ? "" : Texts.keyed.text(form.passwordError)
                            field: TextField {
                                id: passwordField
                                objectName: "playlist-password"
                                text: form.password
                                echoMode: form.showPassword ? TextInput.Normal : TextInput.Password
                                rightPadding: LayoutMirroring.enabled ? 14 : 48
                                leftPadding: LayoutMirroring.enabled ? 48 : 14
                                onTextEdited: form.password = text
                                PlaylistToolButton {
                                    objectName: "togglePassword"
                                    anchors.verticalCenter: parent.verticalCenter
                                    anchors.right: parent.right
                                    anchors.rightMargin: 4
                                    width: 38
                                    height: 38
                                    focusPolicy: Qt.TabFocus
                                    iconName: form.showPassword ? "eyeOff" : "eye"
                                    iconColor: AppTheme.dark.secondaryText
                                    onClicked: form.toggleShowPassword()
                                }
                            }
                        }
                    }

                    PlaylistFormField {
                        Layout.fillWidth: true
                        label: Texts.keyed.text("XMLTV-EPG-URL (optional)")
                        field: TextField {
                            objectName: "playlist-epg"
                            text: form.epgUrl
                            placeholderText: "https://example.com/epg.xml"
                            onTextEdited: form.epgUrl = text
                        }
                    }
                }
            }

            Rectangle {
                id: resultBox
                objectName: "testResult"
                Layout.fillWidth: true
                visible: form.hasResult
                implicitHeight: resultRow.implicitHeight + 28
                radius: 12
                readonly property color tone: form.resultTone
                color: Qt.rgba(tone.r, tone.g, tone.b, 0.12)
                border.color: Qt.rgba(tone.r, tone.g, tone.b, 0.5)
                RowLayout {
                    id: resultRow
                    anchors.fill: parent
                    anchors.margins: 14
                    spacing: 12
                    AppIcon {
                        Layout.alignment: Qt.AlignTop
                        implicitWidth: 22
                        implicitHeight: 22
                        name: form.resultIcon
                        color: resultBox.tone
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 4
                        Label {
                            objectName: "testResultText"
                            Layout.fillWidth: true
                            text: form.resultText
                            color: form.resultSuccess ? AppTheme.dark.text : resultBox.tone
                            font: form.resultSuccess ? AppTheme.dark.itemTitle : AppTheme.dark.body
                            wrapMode: Text.Wrap
                            horizontalAlignment: Text.AlignLeft
                        }
                        Label {
                            objectName: "testResultCounts"
                            Layout.fillWidth: true
                            visible: form.resultCounts !== ""
                            text: form.resultCounts
                            color: AppTheme.dark.secondaryText
                            font: AppTheme.dark.body
                            wrapMode: Text.Wrap
                            horizontalAlignment: Text.AlignLeft
                        }
                    }
                }
            }

            PlaylistMessage {
                objectName: "playlistFormError"
                Layout.fillWidth: true
                text: form.errorMessage
            }

            RowLayout {
                Layout.fillWidth: true
                spacing: 12
                Item { Layout.fillWidth: true }
                PlaylistPageButton {
                    objectName: "test-source"
                    text: Texts.keyed.text("Quelle testen")
                    busy: form.testing
                    enabled: form.actionsEnabled
                    onClicked: form.test()
                }
                PlaylistPageButton {
                    objectName: "save-playlist"
                    highlighted: true
                    iconName: "playlistSave"
                    text: Texts.keyed.text("Speichern")
                    enabled: form.actionsEnabled
                    onClicked: form.save()
                }
            }

            Item { implicitHeight: 20 }
        }
    }

    Dialog {
        id: unconfirmedDialog
        objectName: "unconfirmedDialog"
        parent: Overlay.overlay
        anchors.centerIn: parent
        // A width of its own: bound to the page's, the dialog's height was computed again while
        // the page laid itself out, and Qt reported a binding loop on it.
        width: 440
        modal: true
        title: Texts.keyed.text("Quelle nicht bestätigt")
        // Closing the dialog in any other way answers no.
        onClosed: if (form.confirmationPending) form.answerConfirmation(false)

        contentItem: Label {
            objectName: "unconfirmedQuestion"
            LayoutMirroring.enabled: Texts.rightToLeft
            text: form.unconfirmedQuestion
            color: AppTheme.dark.secondaryText
            font: AppTheme.dark.body
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignLeft
        }

        footer: Item {
            implicitHeight: answers.implicitHeight + 20
            LayoutMirroring.enabled: Texts.rightToLeft
            LayoutMirroring.childrenInherit: true

            Row {
                id: answers
                anchors.right: parent.right
                anchors.rightMargin: 20
                anchors.top: parent.top
                spacing: 12
                PlaylistPageButton {
                    objectName: "cancel-save-playlist"
                    text: Texts.keyed.text("Abbrechen")
                    onClicked: {
                        form.answerConfirmation(false);
                        unconfirmedDialog.close();
                    }
                }
                PlaylistPageButton {
                    objectName: "save-playlist-anyway"
                    highlighted: true
                    text: Texts.keyed.text("Trotzdem speichern")
                    onClicked: {
                        form.answerConfirmation(true);
                        unconfirmedDialog.close();
                    }
                }
            }
        }
    }
}
