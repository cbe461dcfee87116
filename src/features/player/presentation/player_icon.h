#pragma once

#include "core/widgets/app_icon.h"

#include <QtQml/qqmlregistration.h>

namespace solvanta {

// The player's icons in the line style of AppIcon, which also draws every name it knows itself:
// "pause", "replay10", "forward10", "skipPrevious", "skipNext", "volume", "volumeOff",
// "audioTrack", "subtitles", "fullscreen", "fullscreenExit", "info", "calendar", "error",
// "refresh", "openInNew", "check".
class PlayerIcon : public AppIcon {
    Q_OBJECT
    QML_ELEMENT
public:
    using AppIcon::AppIcon;

    void paint(QPainter* painter) override;

    static QPainterPath playerIconPath(const QString& name, bool* filled);
};

} // namespace solvanta
