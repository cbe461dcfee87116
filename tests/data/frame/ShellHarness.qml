import QtQuick
import Solvanta

// The application frame in a window of a chosen size, with one search field that stands in for
// the search field of a page.
Window {
    id: window

    property bool showSearch: false
    property alias app: app

    width: 1280
    height: 720
    visible: true

    IptvApp {
        id: app
        objectName: "app"
        anchors.fill: parent
    }

    SearchField {
        objectName: "harnessSearch"
        visible: window.showSearch
        width: 240
        x: 500
        y: 300
    }
}
