#pragma once

#include "domain/models/iptv_entry.h"
#include "domain/models/player_session.h"

#include <QList>
#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace solvanta {

// The three application-wide values through which screens hand playback to the player page: the
// session to play, the queue of episode entries the player can step through, and the position of
// the current entry in that queue (-1: no queue). Created once by the application context and
// kept for the run; nothing clears them when the player closes. Every new value notifies watchers.
class PlayerSessionHolder : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Reached through AppContext.player")
    Q_PROPERTY(bool hasSession READ hasSession NOTIFY sessionChanged FINAL)
    Q_PROPERTY(int queueIndex READ queueIndex NOTIFY queueIndexChanged FINAL)
public:
    explicit PlayerSessionHolder(QObject* parent = nullptr)
        : QObject(parent) {}

    const std::optional<PlayerSession>& session() const { return m_session; }
    bool hasSession() const { return m_session.has_value(); }
    const QList<IptvEntry>& queue() const { return m_queue; }
    int queueIndex() const { return m_queueIndex; }

    void setSession(std::optional<PlayerSession> session) {
        m_session = std::move(session);
        emit sessionChanged();
    }
    void setQueue(QList<IptvEntry> queue) {
        m_queue = std::move(queue);
        emit queueChanged();
    }
    void setQueueIndex(int index) {
        m_queueIndex = index;
        emit queueIndexChanged();
    }

signals:
    void sessionChanged();
    void queueChanged();
    void queueIndexChanged();

private:
    std::optional<PlayerSession> m_session;
    QList<IptvEntry> m_queue;
    int m_queueIndex = -1;
};

} // namespace solvanta
