#pragma once

#include "features/guide/presentation/guide_controller.h"
#include "features/guide/presentation/now_next_line.h"
#include "features/guide/presentation/programme_list_model.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace solvanta {

class GuideClock;

// One channel's guide as a page shows it: the programme running and the next one (see NowNextLine),
// kept current by a minute clock and by every guide the controller adopts, and on request the
// channel's programmes of today and tomorrow for the programme sheet. The preview of the live TV
// page and the player's top bar each have one. Use on the UI thread.
class ChannelGuide : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(solvanta::GuideController* guides READ guides WRITE setGuides NOTIFY inputsChanged FINAL)
    // The catalog entry id of the channel; empty for none.
    Q_PROPERTY(QString entryId READ entryId WRITE setEntryId NOTIFY inputsChanged FINAL)

    // The guide has the channel's running or next programme.
    Q_PROPERTY(bool available READ available NOTIFY lineChanged FINAL)
    Q_PROPERTY(bool hasNow READ hasNow NOTIFY lineChanged FINAL)
    Q_PROPERTY(QString nowTitle READ nowTitle NOTIFY lineChanged FINAL)
    Q_PROPERTY(QString nowTime READ nowTime NOTIFY lineChanged FINAL)
    Q_PROPERTY(QString nowDetail READ nowDetail NOTIFY lineChanged FINAL)
    Q_PROPERTY(double progress READ progress NOTIFY lineChanged FINAL)
    Q_PROPERTY(bool hasNext READ hasNext NOTIFY lineChanged FINAL)
    Q_PROPERTY(QString nextTitle READ nextTitle NOTIFY lineChanged FINAL)
    Q_PROPERTY(QString nextTime READ nextTime NOTIFY lineChanged FINAL)
    Q_PROPERTY(solvanta::ProgrammeListModel* schedule READ schedule CONSTANT FINAL)

public:
    explicit ChannelGuide(QObject* parent = nullptr);

    GuideController* guides() const { return m_guides; }
    void setGuides(GuideController* guides);
    QString entryId() const { return m_entryId; }
    void setEntryId(const QString& id);
    // Follows another clock than its own (a page's one clock).
    void setClock(GuideClock* clock);

    const guide::NowNextLine& line() const { return m_line; }
    bool available() const { return m_line.available(); }
    bool hasNow() const { return m_line.hasNow; }
    QString nowTitle() const { return m_line.nowTitle; }
    QString nowTime() const { return m_line.nowTime; }
    QString nowDetail() const { return m_line.nowDetail; }
    double progress() const { return m_line.progress; }
    bool hasNext() const { return m_line.hasNext; }
    QString nextTitle() const { return m_line.nextTitle; }
    QString nextTime() const { return m_line.nextTime; }
    ProgrammeListModel* schedule() const { return m_schedule; }

    // Fills `schedule` with the channel's programmes of today and tomorrow (local days) at the
    // clock's time; the sheet calls it as it opens.
    Q_INVOKABLE void takeSchedule();

signals:
    void inputsChanged();
    void lineChanged();

private:
    void update();

    QPointer<GuideController> m_guides;
    QString m_entryId;
    GuideClock* m_clock;
    ProgrammeListModel* m_schedule;
    guide::NowNextLine m_line;
};

} // namespace solvanta
