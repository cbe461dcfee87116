#pragma once

#include <QString>

namespace solvanta {

// How the video output of a player is set up. The output's size always follows the video.
struct PlayerVideoConfiguration {
    QString hwdec;                   // libmpv "hwdec": "auto" or "no"
    bool hardwareAcceleratedSurface; // the output surface is created with hardware acceleration
    QString vid;                     // libmpv "vid" once the output is attached: "auto"

    bool operator==(const PlayerVideoConfiguration&) const = default;
};

// From the preference "hardwareAcceleration" as it is when the player is created.
PlayerVideoConfiguration playerVideoConfiguration(bool hardwareAcceleration);

} // namespace solvanta
