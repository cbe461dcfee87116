/*
 * Turns a guide lookup into display values for one channel at one instant. of() asks the index for
 * the running and the following programme and copies their texts into a plain value, with
 * localTimeRange() and progressAt() supplying the derived fields; toVariant() then packs that
 * value for a list model. The result holds no pointer into the guide.
 */
#include "features/guide/presentation/now_next_line.h"

#include <algorithm>

namespace solvanta::guide {

namespace {

QString localClock(const QDateTime& instant) {
    // QTime's own format is the C locale's, so Arabic shows the same digits as the player's times.
    return instant.toLocalTime().time().toString(QStringLiteral("HH:mm"));
}

} // namespace

QString localTimeRange(const Programme& programme) {
    return localClock(programme.start) + QChar(0x2013) + localClock(programme.stop);
}

double progressAt(const Programme& programme, const QDateTime& at) {
    const qint64 length = programme.start.msecsTo(programme.stop);
    // An empty or reversed span would divide by zero or flip the sign, so it counts as no
    // progress.
    if (length <= 0) {
        return 0;
    }
    // For 20:15 to 21:45, an instant of 21:00 gives 45 / 90 = 0.5; instants outside the span are
    // held at 0 or 1.
    return std::clamp(double(programme.start.msecsTo(at)) / double(length), 0.0, 1.0);
}

NowNextLine NowNextLine::of(const GuideIndex* guide, const QString& entryId, const QDateTime& at) {
    NowNextLine line;
    if (!guide || entryId.isEmpty()) {
        return line;
    }
    const GuideIndex::NowNext found = guide->nowNext(entryId, at);
    if (found.now) {
        line.hasNow = true;
        line.nowTitle = found.now->title;
        line.nowTime = localTimeRange(*found.now);
        // The sub-title wins, and the episode stands in when it is empty.
        line.nowDetail = !found.now->subTitle.isEmpty() ? found.now->subTitle : found.now->episode;
        line.progress = progressAt(*found.now, at);
    }
    if (found.next) {
        line.hasNext = true;
        line.nextTitle = found.next->title;
        line.nextTime = localTimeRange(*found.next);
    }
    return line;
}

QVariantMap NowNextLine::toVariant() const {
    if (!available()) {
        return {};
    }
    return {
        {QStringLiteral("available"), true},      {QStringLiteral("hasNow"), hasNow},
        {QStringLiteral("nowTitle"), nowTitle},   {QStringLiteral("nowTime"), nowTime},
        {QStringLiteral("progress"), progress},   {QStringLiteral("hasNext"), hasNext},
        {QStringLiteral("nextTitle"), nextTitle}, {QStringLiteral("nextTime"), nextTime},
    };
}

} // namespace solvanta::guide
