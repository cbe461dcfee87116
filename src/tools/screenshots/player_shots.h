#pragma once

class QDir;
class QQmlEngine;

namespace solvanta::screenshots {

// The player page in German and Arabic at 1280 x 720: playing with its controls, with the audio
// track sheet open, and with the error overlay. Makes its clip with ffmpeg and answers the failing
// stream itself; keeps its data in a temporary folder. Returns the number of shots that failed.
int renderPlayerShots(QQmlEngine& engine, const QDir& out);

} // namespace solvanta::screenshots
