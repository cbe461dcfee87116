#pragma once

namespace solvanta::screenshots {

// The whole application in a window, as most shots render it; the shot sizes the window.
inline constexpr const char* appWindowQml = R"(
import QtQuick
import Solvanta

Window {
    property alias app: app
    visible: true
    color: AppTheme.dark.pageBackground
    IptvApp {
        id: app
        anchors.fill: parent
    }
}
)";

} // namespace solvanta::screenshots
