import QtQuick
import QtQuick.Controls

// The vertical scroll bar of a tile grid whose cells end in their gap. Left to right the bar sits
// in the gap after the last column; mirrored, each gap lies to the right of its tile and none is
// left of the first column, so the bar moves into the page margin beside the grid instead of
// covering the tiles.
ScrollBar {
    required property GridView view

    objectName: "tileGridScrollBar"
    parent: view.parent
    y: view.y
    height: view.height
    x: view.effectiveLayoutDirection === Qt.RightToLeft ? view.x - width : view.x + view.width - width
}
