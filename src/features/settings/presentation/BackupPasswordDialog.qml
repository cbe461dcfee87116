import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Solvanta

// Asks for the backup password. With confirm (export) a second field asks for it again and the
// length rule applies; without it (restore) any non-empty password continues. The fields are
// emptied whenever the dialog closes, so the password lives only while the dialog is open.
Dialog {
    id: dialog

    property alias confirm: form.confirm

    // The accepted password, handed on once; never kept.
    signal passwordChosen(string password)
    signal cancelled()

    property bool answered: false

    function openFor(withConfirm) {
        form.confirm = withConfirm;
        form.reset();
        dialog.answered = false;
        dialog.open();
    }

    function submit() {
        if (!form.submit(passwordField.text, repeatField.text))
            return;
        const password = passwordField.text;
        dialog.answered = true;
        dialog.close();
        dialog.passwordChosen(password);
    }

    objectName: "backupPasswordDialog"
    title: Texts.keyed.text("backupPassword")
    width: 380
    modal: true
    closePolicy: Popup.CloseOnEscape
    parent: Overlay.overlay
    anchors.centerIn: parent

    onOpened: passwordField.forceActiveFocus()
    onClosed: {
        passwordField.clear();
        repeatField.clear();
        form.reset();
        if (!dialog.answered) {
            dialog.answered = true;
            dialog.cancelled();
        }
    }

    BackupPasswordForm {
        id: form
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 10

        Label {
            objectName: "backupPasswordHint"
            Layout.fillWidth: true
            text: Texts.keyed.text("backupPasswordHint")
            font: AppTheme.dark.body
            color: AppTheme.dark.secondaryText
            horizontalAlignment: Text.AlignLeft
            wrapMode: Text.Wrap
        }
        Label {
            Layout.fillWidth: true
            Layout.topMargin: 4
            text: Texts.keyed.text("backupPassword")
            font: AppTheme.dark.small
            color: AppTheme.dark.secondaryText
        }
        TextField {
            id: passwordField
            objectName: "backupPasswordField"
            Layout.fillWidth: true
            echoMode: TextInput.Password
            passwordCharacter: "•"
            Accessible.name: Texts.keyed.text("backupPassword")
            onAccepted: dialog.confirm ? repeatField.forceActiveFocus() : dialog.submit()
        }
        Label {
            objectName: "backupPasswordError"
            Layout.fillWidth: true
            visible: form.errorKey !== ""
            text: form.errorKey === "" ? "" : Texts.keyed.text(form.errorKey)
            font: AppTheme.dark.small
            color: AppTheme.dark.error
            horizontalAlignment: Text.AlignLeft
            wrapMode: Text.Wrap
        }
        Label {
            Layout.fillWidth: true
            Layout.topMargin: 4
            visible: dialog.confirm
            text: Texts.keyed.text("backupPasswordRepeat")
            font: AppTheme.dark.small
            color: AppTheme.dark.secondaryText
        }
        TextField {
            id: repeatField
            objectName: "backupPasswordRepeatField"
            Layout.fillWidth: true
            visible: dialog.confirm
            echoMode: TextInput.Password
            passwordCharacter: "•"
            Accessible.name: Texts.keyed.text("backupPasswordRepeat")
            onAccepted: dialog.submit()
        }
    }

    footer: Item {
        implicitHeight: buttons.implicitHeight + 20
        LayoutMirroring.enabled: Texts.rightToLeft
        LayoutMirroring.childrenInherit: true

        RowLayout {
            id: buttons
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.rightMargin: 20
            spacing: 10
            Button {
                objectName: "backupPasswordCancel"
                text: Texts.keyed.text("backupCancel")
                flat: true
                onClicked: dialog.close()
            }
            Button {
                objectName: "backupPasswordContinue"
                text: Texts.keyed.text("backupContinue")
                highlighted: true
                onClicked: dialog.submit()
            }
        }
    }
}
