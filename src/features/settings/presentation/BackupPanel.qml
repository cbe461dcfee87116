import QtQuick
import QtQuick.Controls
import QtQuick.Dialogs
import QtQuick.Layouts
import Solvanta

// The backup rows of the privacy card: export and restore buttons (or, once a restore is staged,
// the restart note) and the busy bar. The flows and their rules live in BackupPanelModel; this
// shows the dialog of each step and hands the answers back.
ColumnLayout {
    id: panel

    readonly property alias model: backup

    objectName: "backupPanel"
    spacing: 12

    BackupPanelModel {
        id: backup
        onStepChanged: panel.showStep()
    }

    // Opens the dialog the model names and closes the others.
    function showStep() {
        const shown = backup.dialog;
        if (shown === BackupPanelModel.PasswordDialog)
            passwordDialog.openFor(backup.newPassword);
        else if (passwordDialog.opened || passwordDialog.visible)
            passwordDialog.close();

        if (shown === BackupPanelModel.SaveFileDialog) {
            saveDialog.currentFolder = backup.startFolder;
            saveDialog.selectedFile = backup.suggestedFile;
            saveDialog.open();
        } else if (saveDialog.visible) {
            saveDialog.close();
        }
        if (shown === BackupPanelModel.OpenFileDialog) {
            openDialog.currentFolder = backup.startFolder;
            openDialog.open();
        } else if (openDialog.visible) {
            openDialog.close();
        }
        if (shown === BackupPanelModel.ConfirmDialog)
            confirmDialog.openForAnswer();
        else if (confirmDialog.visible)
            confirmDialog.close();
    }

    SettingsRow {
        Layout.fillWidth: true
        iconName: "encryption"
        title: Texts.keyed.text("backupTitle")
        subtitle: Texts.keyed.text("backupDescription")
    }

    Label {
        objectName: "backupRestartNote"
        Layout.fillWidth: true
        visible: backup.restartPending
        text: Texts.keyed.text("backupRestart")
        font: AppTheme.dark.body
        color: AppTheme.dark.text
        horizontalAlignment: Text.AlignLeft
        wrapMode: Text.Wrap
        padding: 12
        background: Rectangle {
            radius: AppTheme.dark.inputRadius
            color: AppTheme.dark.raisedSurface
            border.color: AppTheme.dark.secondary
        }
    }

    Flow {
        Layout.fillWidth: true
        visible: !backup.restartPending
        spacing: 10

        Button {
            id: exportButton
            objectName: "backupExportButton"
            text: Texts.keyed.text("backupExport")
            highlighted: true
            enabled: !backup.busy
            onClicked: backup.startExport()
            contentItem: ButtonLabel {
                iconName: "save"
                text: exportButton.text
                textColor: exportButton.enabled ? AppTheme.dark.text : AppTheme.dark.secondaryText
            }
        }
        Button {
            id: restoreButton
            objectName: "backupRestoreButton"
            text: Texts.keyed.text("backupRestore")
            enabled: !backup.busy
            onClicked: backup.startRestore()
            contentItem: ButtonLabel {
                iconName: "restore"
                text: restoreButton.text
                textColor: restoreButton.enabled ? AppTheme.dark.primary : AppTheme.dark.secondaryText
            }
            background: Rectangle {
                implicitWidth: 96
                implicitHeight: 40
                radius: AppTheme.dark.inputRadius
                color: restoreButton.down ? AppTheme.dark.highlight
                     : restoreButton.hovered ? AppTheme.dark.raisedSurface : "transparent"
                border.width: restoreButton.visualFocus ? AppTheme.dark.inputFocusBorder : 1
                border.color: restoreButton.visualFocus ? AppTheme.dark.accent
                            : restoreButton.enabled ? AppTheme.dark.primary : AppTheme.dark.line
            }
        }
    }

    ProgressBar {
        objectName: "backupBusyBar"
        Layout.fillWidth: true
        Layout.preferredHeight: 4
        visible: backup.busy
        indeterminate: true
    }

    component ButtonLabel: Row {
        property string iconName
        property string text
        property color textColor
        spacing: 8
        AppIcon {
            name: parent.iconName
            color: parent.textColor
            width: 18
            height: 18
            anchors.verticalCenter: parent.verticalCenter
        }
        Label {
            text: parent.text
            color: parent.textColor
            font: AppTheme.dark.itemTitle
            anchors.verticalCenter: parent.verticalCenter
        }
    }

    BackupPasswordDialog {
        id: passwordDialog
        onPasswordChosen: (password) => backup.passwordEntered(password)
        onCancelled: backup.passwordCancelled()
    }

    FileDialog {
        id: saveDialog
        objectName: "backupSaveDialog"
        fileMode: FileDialog.SaveFile
        nameFilters: backup.nameFilters
        defaultSuffix: backup.fileSuffix
        onAccepted: backup.fileChosen(saveDialog.selectedFile)
        onRejected: backup.fileCancelled()
    }

    FileDialog {
        id: openDialog
        objectName: "backupOpenDialog"
        fileMode: FileDialog.OpenFile
        nameFilters: backup.nameFilters
        onAccepted: backup.fileChosen(openDialog.selectedFile)
        onRejected: backup.fileCancelled()
    }

    Dialog {
        id: confirmDialog

        property bool answered: false

        function openForAnswer() {
            confirmDialog.answered = false;
            confirmDialog.open();
        }
        function answer(yes) {
            confirmDialog.answered = true;
            confirmDialog.close();
            backup.confirmAnswered(yes);
        }

        objectName: "backupConfirmDialog"
        title: Texts.keyed.text("backupRestore")
        width: Math.min(460, parent ? parent.width - 40 : 460)
        modal: true
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
        parent: Overlay.overlay
        anchors.centerIn: parent
        onClosed: {
            if (!confirmDialog.answered) {
                confirmDialog.answered = true;
                backup.confirmAnswered(false);
            }
        }

        ColumnLayout {
            anchors.fill: parent
            Label {
                objectName: "backupConfirmText"
                Layout.fillWidth: true
                text: Texts.keyed.text("backupConfirm", { "count": backup.restoreCount })
                font: AppTheme.dark.body
                color: AppTheme.dark.text
                horizontalAlignment: Text.AlignLeft
                wrapMode: Text.Wrap
            }
        }

        footer: Item {
            implicitHeight: confirmButtons.implicitHeight + 20
            LayoutMirroring.enabled: Texts.rightToLeft
            LayoutMirroring.childrenInherit: true
            RowLayout {
                id: confirmButtons
                anchors.right: parent.right
                anchors.top: parent.top
                anchors.rightMargin: 20
                spacing: 10
                Button {
                    objectName: "backupConfirmCancel"
                    text: Texts.keyed.text("backupCancel")
                    flat: true
                    onClicked: confirmDialog.answer(false)
                }
                Button {
                    objectName: "backupConfirmRestore"
                    text: Texts.keyed.text("backupRestore")
                    highlighted: true
                    onClicked: confirmDialog.answer(true)
                }
            }
        }
    }
}
