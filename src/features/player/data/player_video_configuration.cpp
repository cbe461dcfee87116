/*
 * Turns one flag into three settings: hwdec and the surface switch together, while vid is "auto"
 * either way.
 */
#include "features/player/data/player_video_configuration.h"

namespace solvanta {

PlayerVideoConfiguration playerVideoConfiguration(bool hardwareAcceleration) {
    return PlayerVideoConfiguration{
        hardwareAcceleration ? QStringLiteral("auto") : QStringLiteral("no"),
        hardwareAcceleration,
        QStringLiteral("auto"),
    };
}

} // namespace solvanta
