#pragma once

#include <QDir>
#include <QQmlEngine>

namespace solvanta::screenshots {

// The live TV page with a channel chosen and its preview playing, in German and in Arabic; the
// number of shots that failed.
int renderLiveShots(QQmlEngine& engine, const QDir& out);

} // namespace solvanta::screenshots
