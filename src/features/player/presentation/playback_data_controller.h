#pragma once

#include "domain/models/playback_data.h"
#include "domain/models/player_session.h"
#include "features/player/data/playback_data_store.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <exception>
#include <optional>

namespace solvanta {

// All playback facts of the run: resume positions, live channel usage and the last live channel.
// Loads them once when created, publishes them as one state value replaced whole on every change,
// and writes each change through the store after publishing it. Lives for the whole run; use on
// the UI thread.
class PlaybackDataController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Reached through AppContext.playbackData")
    Q_PROPERTY(bool loaded READ isLoaded NOTIFY stateChanged)
public:
    explicit PlaybackDataController(PlaybackDataStore store = PlaybackDataStore(), QObject* parent = nullptr);

    const PlaybackDataState& state() const { return m_state; }
    bool isLoaded() const { return m_state.loaded; }
    bool isLoadFinished() const { return m_loadFinished; }

    // Completes when the load started at construction has finished; rethrows its failure.
    QCoro::Task<void> whenLoaded();

    // Stores the resume record of a movie or episode; live sessions and unknown lengths store nothing.
    QCoro::Task<void> saveProgress(PlayerSession session, std::chrono::microseconds position,
                                   std::chrono::microseconds duration);
    QCoro::Task<void> addChannelWatchTime(QString channelId, std::chrono::microseconds elapsed);
    // Counts a start of the channel and makes it the last live selection.
    QCoro::Task<void> recordChannelStart(QString channelId, std::optional<QString> groupId);

    // Watched fraction at or above which a title counts as completed.
    static constexpr double completedRatio = 0.9;
    // A title at least this long also counts as completed when no more than `completedRemaining` is left.
    static constexpr std::chrono::microseconds longTitle{1'800'000'000};
    static constexpr std::chrono::microseconds completedRemaining{300'000'000};
    static bool isCompleted(std::chrono::microseconds position, std::chrono::microseconds duration);

signals:
    void stateChanged();
    void loadFinished();

private:
    QCoro::Task<void> load();
    // Changes must build on what is on disk: a usage record counted from an empty map would
    // overwrite the stored count. Returns false when the controller went away meanwhile.
    QCoro::Task<bool> afterLoad();
    void publish(PlaybackDataState state);

    PlaybackDataStore m_store;
    PlaybackDataState m_state;
    bool m_loadFinished = false;
    std::exception_ptr m_loadFailure;
};

} // namespace solvanta
