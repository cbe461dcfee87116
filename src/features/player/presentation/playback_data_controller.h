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
//
// Recording a live channel never fails its caller (a player opening a stream): a count that could
// not be saved stays in memory and `recordingError` tells why. A count is written only over what
// was read: when the stored usage could not be read (the folder, or that channel's file), its
// counts started from nothing and stay in memory rather than replace the stored ones.
class PlaybackDataController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Reached through AppContext.playbackData")
    Q_PROPERTY(bool loaded READ isLoaded NOTIFY stateChanged)
    Q_PROPERTY(QString recordingError READ recordingError NOTIFY recordingFailed)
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
    // Adds watch time to the channel. Never fails: see `recordingError`.
    QCoro::Task<void> addChannelWatchTime(QString channelId, std::chrono::microseconds elapsed);
    // Counts a start of the channel and makes it the last live selection. Never fails: see
    // `recordingError`.
    QCoro::Task<void> recordChannelStart(QString channelId, std::optional<QString> groupId);

    // Why the last channel start or watch time could not be saved; empty while every one was.
    const QString& recordingError() const { return m_recordingError; }

    // Watched fraction at or above which a title counts as completed.
    static constexpr double completedRatio = 0.9;
    // A title at least this long also counts as completed when no more than `completedRemaining` is left.
    static constexpr std::chrono::microseconds longTitle{1'800'000'000};
    static constexpr std::chrono::microseconds completedRemaining{300'000'000};
    static bool isCompleted(std::chrono::microseconds position, std::chrono::microseconds duration);

signals:
    void stateChanged();
    void loadFinished();
    // A channel start or watch time was kept in memory only.
    void recordingFailed(const QString& error);

private:
    QCoro::Task<void> load();
    // Changes must build on what is on disk: a usage record counted from an empty map would
    // overwrite the stored count. Returns false when the controller went away meanwhile.
    QCoro::Task<bool> afterLoad();
    void publish(PlaybackDataState state);
    // Whether the channel's stored usage was read, so that a new count may replace it.
    bool canSaveUsage(const QString& channelId) const;
    // Saves the usage record when that may replace what is stored, else keeps it in memory.
    QCoro::Task<void> saveUsageIfRead(ChannelUsage usage);
    void reportRecordingFailure(const QString& error);

    PlaybackDataStore m_store;
    PlaybackDataState m_state;
    bool m_loadFinished = false;
    std::exception_ptr m_loadFailure;
    // The usage folder was listed, and the stems of its files that could not be read.
    bool m_usageRead = false;
    QSet<QString> m_unreadableUsageKeys;
    QString m_recordingError;
};

} // namespace solvanta
