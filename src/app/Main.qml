import QtQuick
import QtQuick.Window

Window {
    id: window
    title: "Solvanta"
    x: 10
    y: 10
    width: 1280
    height: 720
    visible: true
    color: "#06111D"
}
