#include "features/guide/presentation/guide_clock.h"

namespace solvanta {

namespace {

std::optional<std::function<QDateTime()>>& nowOverride() {
    static std::optional<std::function<QDateTime()>> value;
    return value;
}

} // namespace

void GuideClock::setNowOverride(std::optional<std::function<QDateTime()>> now) {
    nowOverride() = std::move(now);
}

GuideClock::GuideClock(QObject* parent)
    : QObject(parent) {
    m_timer.setSingleShot(true);
    // The full minute is the moment programmes change; a coarse timer could fire a second early.
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &GuideClock::tick);
    arm();
}

QDateTime GuideClock::now() const {
    return nowOverride() ? (*nowOverride())() : QDateTime::currentDateTimeUtc();
}

void GuideClock::tick() {
    arm();
    emit ticked();
}

void GuideClock::arm() {
    const qint64 ms = QDateTime::currentMSecsSinceEpoch();
    // A few milliseconds past the full minute, so that the new minute has surely begun.
    m_timer.start(int(60000 - ms % 60000) + 20);
}

} // namespace solvanta
