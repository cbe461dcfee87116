#pragma once

#include "features/guide/data/guide_index.h"

#include <QDateTime>
#include <QStringList>

#include <memory>

namespace solvanta::screenshots {

// A made-up programme guide for the shots' live channels, the same on every run for the same
// instant: back-to-back programmes of varied length from a few hours before `now` to the end of the
// day after, with German titles, Arabic ones for the Arabic channels, and no guide for every fifth
// channel, so that rows with and without a guide line stand side by side.
std::shared_ptr<const guide::GuideIndex> generatedGuide(const QStringList& entryIds, const QDateTime& now);

} // namespace solvanta::screenshots
