#pragma once

#include "features/guide/data/guide_index.h"

#include <QDateTime>
#include <QString>
#include <QVariantMap>

namespace solvanta::guide {

// "20:15–21:45": start and stop in local time, 24-hour clock, Latin digits in every language.
QString localTimeRange(const Programme& programme);
// How much of the programme has run at `at`, from 0 to 1.
double progressAt(const Programme& programme, const QDateTime& at);

// What a channel's row, the preview and the player's top bar show of the guide at one instant: the
// programme running and the one after it, each as its title and local time range, and how far the
// running one has got. Without a guide for the channel there is no line at all.
struct NowNextLine {
    bool hasNow = false;
    QString nowTitle;
    QString nowTime;
    // The sub-title or the episode of the running programme, when it has one.
    QString nowDetail;
    double progress = 0;
    bool hasNext = false;
    QString nextTitle;
    QString nextTime;

    static NowNextLine of(const GuideIndex* guide, const QString& entryId, const QDateTime& at);

    bool available() const { return hasNow || hasNext; }
    // The keys below, for a list model's role; an empty map when nothing is available.
    QVariantMap toVariant() const;

    bool operator==(const NowNextLine&) const = default;
};

} // namespace solvanta::guide
