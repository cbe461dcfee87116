#include "features/player/presentation/playback_data_controller.h"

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
    load();
}

QCoro::Task<void> PlaybackDataController::load() {
    QPointer<PlaybackDataController> self(this);
    const PlaybackDataStore store = m_store;
    std::exception_ptr failure;
    std::exception_ptr lastLiveFailure;
    auto progressTask = settle(store.loadProgress(), failure);
    auto usageTask = settle(store.loadUsage(), failure);
    auto lastLiveTask = settle(store.loadLastLive(), lastLiveFailure);
    const auto progress = co_await std::move(progressTask);
    const auto usage = co_await std::move(usageTask);
    const auto lastLive = co_await std::move(lastLiveTask);
    if (!self) {
        co_return;
    }
    if (failure) {
        m_loadFailure = failure;
    } else {
        // A broken "last_live.json" costs only the last live selection: the resume positions
        // and channel counts stay in use and the next channel start writes the file anew.
        PlaybackDataState next;
        for (const PlaybackProgress& record : *progress) {
            next.progress.insert(record.mediaId, record);
        }
        for (const ChannelUsage& record : *usage) {
            next.channelUsage.insert(record.channelId, record);
        }
        next.lastLive = lastLive ? *lastLive : std::nullopt;
        next.loaded = true;
        publish(std::move(next));
    }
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
    if (total <= 0) {
        return false;
    }
    const double ratio = std::clamp(static_cast<double>(duration_cast<milliseconds>(position).count()) /
                                        static_cast<double>(total),
                                    0.0, 1.0);
    if (ratio >= completedRatio) {
        return true;
    }
    return duration >= longTitle && duration - position <= completedRemaining;
}

QCoro::Task<void> PlaybackDataController::saveProgress(PlayerSession session, microseconds position,
                                                       microseconds duration) {
    if (session.isLive || duration <= microseconds::zero()) {
        co_return;
    }
    if (!co_await afterLoad()) {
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

    const PlaybackDataStore store = m_store;
    auto saving = store.saveProgress(std::move(record));
    co_await std::move(saving);
}

QCoro::Task<void> PlaybackDataController::addChannelWatchTime(QString channelId, microseconds elapsed) {
    if (elapsed <= microseconds::zero()) {
        co_return;
    }
    if (!co_await afterLoad()) {
        co_return;
    }
    ChannelUsage current = m_state.channelUsage.value(channelId);
    current.channelId = channelId;
    const ChannelUsage updated = current.withTotalWatchTime(current.totalWatchTime + elapsed);

    auto usage = m_state.channelUsage;
    usage.insert(channelId, updated);
    publish(m_state.copyWith(std::nullopt, std::move(usage)));

    if (m_loadFailure) {
        // The count started from nothing: written, it would replace the stored total.
        std::rethrow_exception(m_loadFailure);
    }
    const PlaybackDataStore store = m_store;
    auto saving = store.saveUsage(updated);
    co_await std::move(saving);
}

QCoro::Task<void> PlaybackDataController::recordChannelStart(QString channelId,
                                                             std::optional<QString> groupId) {
    if (!co_await afterLoad()) {
        co_return;
    }
    const auto old = m_state.channelUsage.constFind(channelId);
    const bool known = old != m_state.channelUsage.constEnd();
    ChannelUsage started;
    started.channelId = channelId;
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

    const PlaybackDataStore store = m_store;
    // Both files are written at the same time; a failure of either is passed on after both ended.
    // After a failed load the count started from nothing and would replace the stored one, so it
    // stays in memory and the load failure is passed on; the selection replaces nothing stored.
    std::optional<QCoro::Task<void>> usageSaved;
    if (!m_loadFailure) {
        usageSaved.emplace(store.saveUsage(started));
    }
    auto selectionSaved = store.saveLastLive(selection);
    std::exception_ptr failure = m_loadFailure;
    if (usageSaved) {
        try {
            co_await std::move(*usageSaved);
        } catch (...) {
            failure = std::current_exception();
        }
    }
    try {
        co_await std::move(selectionSaved);
    } catch (...) {
        if (!failure) {
            failure = std::current_exception();
        }
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
}

} // namespace solvanta
