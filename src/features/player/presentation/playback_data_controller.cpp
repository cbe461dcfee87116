/*
 * Keeps playback progress, channel usage and the last live selection in memory and writes changes
 * through the store. Construction starts the load, and the recording methods wait for it through
 * afterLoad, because the loaded state replaces whatever was there. They then change a copy of the
 * map, publish the new state and only after that write to the store, so listeners see a change
 * before it is on disk. Usage is written only if the stored counts could be read, so that a fresh
 * count never replaces an unread one.
 */
#include "features/player/presentation/playback_data_controller.h"

#include "core/app_error.h"

#include <QPointer>

#include <qcoro/qcorosignal.h>

#include <algorithm>

namespace solvanta {

namespace {

using std::chrono::duration_cast;
using std::chrono::microseconds;
using std::chrono::milliseconds;

// Awaits a task and keeps its failure instead of throwing, so that tasks started together are
// all awaited before any failure is passed on.
template <typename T> QCoro::Task<std::optional<T>> settle(QCoro::Task<T> task, std::exception_ptr& failure) {
    // The failure is written through a reference into the caller's frame, so the caller must keep
    // that variable alive until it has awaited this task.
    try {
        co_return co_await std::move(task);
    } catch (...) {
        if (!failure) {
            failure = std::current_exception();
        }
    }
    co_return std::nullopt;
}

} // namespace

PlaybackDataController::PlaybackDataController(PlaybackDataStore store, QObject* parent)
    : QObject(parent)
    , m_store(std::move(store)) {
    // Nobody awaits this task, so it can still be running when the controller is destroyed; load
    // checks for that before it touches a member again.
    load();
}

QCoro::Task<void> PlaybackDataController::load() {
    QPointer<PlaybackDataController> self(this);
    const PlaybackDataStore store = m_store;
    std::exception_ptr progressFailure;
    std::exception_ptr usageFailure;
    std::exception_ptr lastLiveFailure;
    // QCoro tasks start running when they are called, so the three reads overlap, and each has its
    // own failure slot to tell afterwards which one broke.
    auto progressTask = settle(store.loadProgress(), progressFailure);
    auto usageTask = settle(store.loadUsage(), usageFailure);
    auto lastLiveTask = settle(store.loadLastLive(), lastLiveFailure);
    const auto progress = co_await std::move(progressTask);
    const auto usage = co_await std::move(usageTask);
    const auto lastLive = co_await std::move(lastLiveTask);
    if (!self) {
        co_return;
    }
    // When both reads fail, whoever waits gets the progress failure.
    m_loadFailure = progressFailure ? progressFailure : usageFailure;
    if (usage) {
        m_usageRead = true;
        m_unreadableUsageKeys = usage->unreadableKeys;
    }
    // What was read is in use even when another part failed: the channel counts that were read
    // keep counting and saving. A broken "last_live.json" costs only the last live selection,
    // and the next channel start writes the file anew. `loaded` tells whether everything was read.
    if (progress || usage) {
        PlaybackDataState next;
        if (progress) {
            for (const PlaybackProgress& record : progress->records) {
                next.progress.insert(record.mediaId, record);
            }
        }
        if (usage) {
            for (const ChannelUsage& record : usage->records) {
                next.channelUsage.insert(record.channelId, record);
            }
        }
        // Two layers of optional: the outer one is empty when the read failed, the inner one when
        // no selection was stored. Both end as no selection.
        next.lastLive = lastLive ? *lastLive : std::nullopt;
        next.loaded = !m_loadFailure;
        publish(std::move(next));
    }
    // Set after the state is published and before the signal, so that whoever the signal wakes
    // finds the loaded state, and later callers do not wait for a signal that has already passed.
    m_loadFinished = true;
    emit loadFinished();
}

QCoro::Task<void> PlaybackDataController::whenLoaded() {
    if (!m_loadFinished) {
        co_await qCoro(this, &PlaybackDataController::loadFinished);
    }
    if (m_loadFailure) {
        std::rethrow_exception(m_loadFailure);
    }
}

// A failed load still gives true, since recording goes on with whatever was read. The result is
// false if the controller is gone once the wait ends, and callers must then leave without touching
// a member.
QCoro::Task<bool> PlaybackDataController::afterLoad() {
    if (m_loadFinished) {
        co_return true;
    }
    QPointer<PlaybackDataController> self(this);
    co_await qCoro(this, &PlaybackDataController::loadFinished);
    co_return !self.isNull();
}

void PlaybackDataController::publish(PlaybackDataState state) {
    m_state = std::move(state);
    emit stateChanged();
}

bool PlaybackDataController::isCompleted(microseconds position, microseconds duration) {
    const qint64 total = duration_cast<milliseconds>(duration).count();
    // The total is in whole milliseconds, so a duration of 999 microseconds counts as 0 here and
    // never becomes a divisor.
    if (total <= 0) {
        return false;
    }
    // A position past the end, such as 61 of 60 minutes, counts as 1.0, and a negative one as 0.
    const double ratio = std::clamp(static_cast<double>(duration_cast<milliseconds>(position).count()) /
                                        static_cast<double>(total),
                                    0.0, 1.0);
    if (ratio >= completedRatio) {
        return true;
    }
    // In a long title a short rest can still be below the ratio, so the time left decides as well.
    return duration >= longTitle && duration - position <= completedRemaining;
}

QCoro::Task<void> PlaybackDataController::saveProgress(PlayerSession session, microseconds position,
                                                       microseconds duration) {
    // Without a positive duration there is no share watched to work out, and live sessions keep no
    // progress.
    if (session.isLive || duration <= microseconds::zero()) {
        co_return;
    }
    const bool loaded = co_await afterLoad();
    if (!loaded) {
        co_return;
    }
    PlaybackProgress record;
    record.mediaId = session.mediaId;
    record.mediaType = session.mediaType;
    record.title = session.title;
    record.position = position;
    record.duration = duration;
    record.updatedAt = DateTime::now();
    record.completed = isCompleted(position, duration);
    record.seriesId = session.seriesId;
    record.seasonNumber = session.seasonNumber;
    record.episodeNumber = session.episodeNumber;

    auto progress = m_state.progress;
    progress.insert(record.mediaId, record);
    publish(m_state.copyWith(std::move(progress)));

    // No member is used after this await, so the controller may go while the write runs. A failed
    // write is thrown to the caller, unlike the usage writes, which report through
    // recordingFailed.
    const PlaybackDataStore store = m_store;
    auto saving = store.saveProgress(std::move(record));
    co_await std::move(saving);
}

bool PlaybackDataController::canSaveUsage(const QString& channelId) const {
    // Unreadable entries are listed by file key, so the channel id has to be converted before the
    // lookup.
    return m_usageRead && !m_unreadableUsageKeys.contains(PlaybackDataStore::fileKey(channelId));
}

void PlaybackDataController::reportRecordingFailure(const QString& error) {
    m_recordingError = error;
    emit recordingFailed(error);
}

QCoro::Task<void> PlaybackDataController::saveUsageIfRead(ChannelUsage usage) {
    if (!canSaveUsage(usage.channelId)) {
        // The count started from nothing: written, it would replace the stored one.
        reportRecordingFailure(QStringLiteral("Die gespeicherte Kanalnutzung konnte nicht gelesen werden; "
                                              "neue Zählungen bleiben bis zum Beenden im Speicher"));
        co_return;
    }
    QPointer<PlaybackDataController> self(this);
    const PlaybackDataStore store = m_store;
    // Stays null while nothing has failed; the check after the write relies on that.
    QString failure;
    try {
        auto saving = store.saveUsage(std::move(usage));
        co_await std::move(saving);
    } catch (const AppError& error) {
        failure = error.message();
    } catch (...) {
        failure = QStringLiteral("Unbekannter Fehler");
    }
    if (self && !failure.isNull()) {
        reportRecordingFailure(QStringLiteral("Die Kanalnutzung konnte nicht gespeichert werden: ") +
                               failure);
    }
}

QCoro::Task<void> PlaybackDataController::addChannelWatchTime(QString channelId, microseconds elapsed) {
    if (elapsed <= microseconds::zero()) {
        co_return;
    }
    const bool loaded = co_await afterLoad();
    if (!loaded) {
        co_return;
    }
    // An unknown channel yields a default record without an id, so the id is set next. Nothing is
    // awaited between this read and the publish, so two calls that waited for the load together
    // both count: 30 s and 20 s add 50 s.
    ChannelUsage current = m_state.channelUsage.value(channelId);
    current.channelId = channelId;
    const ChannelUsage updated = current.withTotalWatchTime(current.totalWatchTime + elapsed);

    auto usage = m_state.channelUsage;
    usage.insert(channelId, updated);
    publish(m_state.copyWith(std::nullopt, std::move(usage)));

    auto saving = saveUsageIfRead(updated);
    co_await std::move(saving);
}

QCoro::Task<void> PlaybackDataController::recordChannelStart(QString channelId,
                                                             std::optional<QString> groupId) {
    const bool loaded = co_await afterLoad();
    if (!loaded) {
        co_return;
    }
    QPointer<PlaybackDataController> self(this);
    // The iterator points into the current state, so its values must be taken before publish
    // replaces that state.
    const auto old = m_state.channelUsage.constFind(channelId);
    const bool known = old != m_state.channelUsage.constEnd();
    ChannelUsage started;
    started.channelId = channelId;
    // A first start gives 1, a channel with 4 starts goes to 5; the watch time is carried over
    // unchanged.
    started.playCount = (known ? old->playCount : 0) + 1;
    started.totalWatchTime = known ? old->totalWatchTime : microseconds::zero();
    started.lastPlayedAt = DateTime::now();

    LastLiveSelection selection;
    selection.channelId = channelId;
    selection.groupId = std::move(groupId);
    selection.openedAt = DateTime::now();

    auto usage = m_state.channelUsage;
    usage.insert(channelId, started);
    publish(m_state.copyWith(std::nullopt, std::move(usage), selection));

    // Both files are written at the same time. The selection replaces no count, so it is written
    // even when the usage is not.
    const PlaybackDataStore store = m_store;
    auto usageSaved = saveUsageIfRead(started);
    auto selectionSaved = store.saveLastLive(selection);
    // Store failures are caught and reported inside this task, so they do not keep the selection's
    // result from being awaited below.
    co_await std::move(usageSaved);
    QString failure;
    try {
        co_await std::move(selectionSaved);
    } catch (const AppError& error) {
        failure = error.message();
    } catch (...) {
        failure = QStringLiteral("Unbekannter Fehler");
    }
    // If both writes fail, recordingFailed is emitted twice and the message about the last
    // channel, coming second, is the one kept.
    if (self && !failure.isNull()) {
        reportRecordingFailure(
            QStringLiteral("Der zuletzt gesehene Kanal konnte nicht gespeichert werden: ") + failure);
    }
}

} // namespace solvanta
