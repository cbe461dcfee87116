import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Solvanta

// "Streamdetails": one selectable line per row, label and value, and a button that closes it.
Dialog {
    id: dialog

    // The lines of the controller, one per detail.
    property string text: ""

    title: Texts.keyed.text("Streamdetails")
    modal: true
    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(parent ? parent.width - 48 : 480, 480)

    TextEdit {
        objectName: "streamDetailsText"
        width: parent.width
        readOnly: true
        selectByMouse: true
        wrapMode: TextEdit.Wrap
        color: AppTheme.dark.text
        font: AppTheme.dark.body
        text: dialog.text
    }

    footer: RowLayout {
        Item {
            Layout.fillWidth: true
        }
        Button {
            objectName: "streamDetailsClose"
            Layout.bottomMargin: 16
            Layout.rightMargin: 16
            text: Texts.keyed.text("Schließen")
            highlighted: true
            onClicked: dialog.close()
        }
    }
}
