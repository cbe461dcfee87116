import QtQuick
import QtQuick.Controls
import Solvanta

// A horizontal row of cards, 13 apart. With scroll buttons, two round buttons lie over its ends,
// 8 in from the edge: back at the leading end, forward at the trailing one (mirrored for Arabic).
// A press scrolls by 528 within the row's range, easing out over 260 ms.
Item {
    id: strip

    property alias model: list.model
    property alias delegate: list.delegate
    property int itemWidth: 176
    property bool scrollButtons: false

    // The page's view model, which knows how far a press scrolls.
    property HomeViewModel viewModel

    readonly property alias list: list
    readonly property real maxOffset: Math.max(0, list.contentWidth - list.width)

    function scrollBy(delta) {
        const target = strip.viewModel.scrollTarget(strip.logicalOffset(), delta, strip.maxOffset);
        scroller.to = strip.contentXFor(target);
        scroller.restart();
    }
    // How far the row is scrolled from its start, whatever the direction.
    function logicalOffset() {
        return list.effectiveLayoutDirection === Qt.RightToLeft
               ? list.originX + list.contentWidth - list.width - list.contentX
               : list.contentX - list.originX;
    }
    function contentXFor(logical) {
        return list.effectiveLayoutDirection === Qt.RightToLeft
               ? list.originX + list.contentWidth - list.width - logical
               : list.originX + logical;
    }

    ListView {
        id: list
        anchors.fill: parent
        orientation: ListView.Horizontal
        spacing: 13
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        NumberAnimation {
            id: scroller
            target: list
            property: "contentX"
            duration: 260
            easing.type: Easing.OutCubic
        }
    }

    component ScrollButton: RoundButton {
        id: button
        property string tip
        property bool forward
        width: 40
        height: 40
        anchors.verticalCenter: parent.verticalCenter
        visible: strip.scrollButtons
        focusPolicy: Qt.StrongFocus
        ToolTip.visible: hovered
        ToolTip.text: tip
        Accessible.name: tip
        contentItem: AppIcon {
            name: button.forward ? "arrowForward" : "arrowBack"
            mirrored: Texts.rightToLeft
            color: AppTheme.dark.text
            implicitWidth: 20
            implicitHeight: 20
        }
    }

    ScrollButton {
        objectName: "scrollBack"
        anchors.left: parent.left
        anchors.leftMargin: 8
        forward: false
        tip: Texts.keyed.text("Zurueck scrollen")
        onClicked: strip.scrollBy(-strip.viewModel.scrollStep)
    }
    ScrollButton {
        objectName: "scrollForward"
        anchors.right: parent.right
        anchors.rightMargin: 8
        forward: true
        tip: Texts.keyed.text("Weiter scrollen")
        onClicked: strip.scrollBy(strip.viewModel.scrollStep)
    }
}
