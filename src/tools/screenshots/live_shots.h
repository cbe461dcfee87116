#pragma once

#include <QDir>
#include <QQmlEngine>

namespace solvanta::screenshots {

// The live TV page with a channel chosen and its preview playing, in German and in Arabic, without
// and with a programme guide, and the player's programme sheet of that channel; the number of shots
// that failed.
int renderLiveShots(QQmlEngine& engine, const QDir& out);

} // namespace solvanta::screenshots
