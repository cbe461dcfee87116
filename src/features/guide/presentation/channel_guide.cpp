/*
 * Combines a guide, an entry id and a clock into one channel's running and next programme. Changes
 * of these inputs and clock ticks lead to update(), which recomputes the line and signals only
 * when it differs. The schedule is filled by takeSchedule() alone; update() merely moves the time
 * within it.
 */
#include "features/guide/presentation/channel_guide.h"

#include "features/guide/presentation/guide_clock.h"
#include "features/guide/presentation/guide_controller.h"
#include "features/guide/presentation/programme_list_model.h"

namespace solvanta {

ChannelGuide::ChannelGuide(QObject* parent)
    : QObject(parent)
    , m_clock(new GuideClock(this))
    , m_schedule(new ProgrammeListModel(this)) {
    connect(m_clock, &GuideClock::ticked, this, &ChannelGuide::update);
}

void ChannelGuide::setGuides(GuideController* guides) {
    if (guides == m_guides) {
        return;
    }
    if (m_guides) {
        disconnect(m_guides, nullptr, this, nullptr);
    }
    m_guides = guides;
    if (m_guides) {
        connect(m_guides, &GuideController::guideChanged, this, &ChannelGuide::update);
    }
    emit inputsChanged();
    update();
}

void ChannelGuide::setEntryId(const QString& id) {
    if (id == m_entryId) {
        return;
    }
    m_entryId = id;
    emit inputsChanged();
    update();
}

void ChannelGuide::setClock(GuideClock* clock) {
    if (!clock || clock == m_clock) {
        return;
    }
    // A clock parented to this object is its own and is deleted; one from outside is only
    // disconnected. The pointer is a plain one, so a clock passed in must outlive its use here.
    if (m_clock->parent() == this) {
        delete m_clock;
    } else {
        disconnect(m_clock, nullptr, this, nullptr);
    }
    m_clock = clock;
    connect(m_clock, &GuideClock::ticked, this, &ChannelGuide::update);
    update();
}

void ChannelGuide::update() {
    const QDateTime at = m_clock->now();
    // The shared pointer returned by guide() lives until the end of this statement, which keeps
    // the index alive while the line is made.
    guide::NowNextLine line =
        m_guides ? guide::NowNextLine::of(m_guides->guide().get(), m_entryId, at) : guide::NowNextLine();
    if (m_schedule->rowCount() > 0) {
        m_schedule->setAt(at);
    }
    if (line == m_line) {
        return;
    }
    m_line = std::move(line);
    emit lineChanged();
}

void ChannelGuide::takeSchedule() {
    const QDateTime at = m_clock->now();
    const QDate today = at.toLocalTime().date();
    QList<guide::Programme> programmes;
    if (m_guides && !m_entryId.isEmpty()) {
        programmes = m_guides->guide()->programmes(m_entryId, ProgrammeListModel::firstInstant(today),
                                                   ProgrammeListModel::endInstant(today));
    }
    m_schedule->show(std::move(programmes), today, at);
}

} // namespace solvanta
