// The part of the player page's controller that opens the session's stream and keeps it going:
// the queue of opens, the start position (with the resume question), the walk over the session's
// candidate addresses and the retries after a failure, and the stall watchdog.
#include "features/player/data/player_retry_policy.h"
#include "features/player/data/stream_http_headers.h"
#include "features/player/presentation/playback_data_controller.h"
#include "features/player/presentation/player_page_controller.h"
#include "features/settings/presentation/app_preferences_controller.h"

#include <qcoro/qcorosignal.h>

#include <algorithm>

namespace solvanta {

// ---- Opening -------------------------------------------------------------------------------

void PlayerPageController::open(bool retry) {
    if (!m_player || m_disposed) {
        return;
    }
    if (!retry) {
        // A fresh open replaces what is under way. The resume question has to be given up too,
        // because an open waiting for its answer holds up the whole queue.
        m_reconnect.cancel();
        abandonResumeQuestion();
    }
    // The generation is read after the cancel above, so the request carries the current number.
    m_openQueue.push_back({m_reconnect.generation(), retry});
    // Only one runOpens works through the queue at a time; a second one would let two opens
    // interleave at their waits.
    if (!m_openChainRunning) {
        runOpens();
    }
}

QCoro::Task<void> PlayerPageController::runOpens() {
    QPointer<PlayerPageController> self(this);
    m_openChainRunning = true;
    while (!m_openQueue.empty()) {
        const OpenRequest request = m_openQueue.front();
        m_openQueue.pop_front();
        // A request queued under generation 4 is skipped once the scheduler stands at 5. While
        // closing, the queue is emptied without opening anything.
        if (m_closing || request.generation != m_reconnect.generation()) {
            continue;
        }
        try {
            co_await openSerial(request.generation, request.retry);
        } catch (...) {
            // A failed open must not stop the ones queued after it.
        }
        if (!self) {
            co_return;
        }
    }
    // No wait lies between finding the queue empty and clearing the flag, so a request cannot slip
    // in between and be left lying.
    m_openChainRunning = false;
}

bool PlayerPageController::isCurrent(int generation) const {
    // The answer holds only until the next co_await, after which it has to be asked again.
    return !m_disposed && !m_closing && m_reconnect.generation() == generation;
}

QCoro::Task<void> PlayerPageController::openSerial(int generation, bool retry) {
    QPointer<PlayerPageController> self(this);
    const std::optional<PlayerSession> current = session();
    if (!current || m_closing) {
        co_return;
    }
    // From here until it is cleared below, onError only collects the error instead of acting on
    // it.
    m_opening = true;
    m_openError.reset();
    m_openLoadIssued = false;
    std::optional<QString> failure;
    try {
        if (m_playbackData) {
            // Resume positions must be known before the start position is chosen.
            try {
                // If loading fails, the open goes on with whatever positions are there.
                co_await m_playbackData->whenLoaded();
            } catch (...) {
            }
            if (!self) {
                co_return;
            }
        }
        if (isCurrent(generation)) {
            m_error.reset();
            m_busy = true;
            // A retry keeps these three values, because onError has just set them for it: the next
            // address, the attempt count and the position to return to.
            if (!retry) {
                m_attempt = 0;
                m_urlIndex = 0;
                m_resumePosition = std::chrono::milliseconds{0};
            }
            refresh();
            std::chrono::milliseconds start{0};
            if (!current->isLive) {
                if (retry) {
                    start = m_resumePosition;
                } else {
                    start = co_await initialPosition(*current, generation);
                }
            }
            if (!self) {
                co_return;
            }
            const QString address = currentStreamUrl(*current);
            QString resolved = address;
            if (isCurrent(generation)) {
                // Cleared before probing, so that a status seen for an earlier address is not
                // attached to this one's errors.
                m_probedStatus = 0;
                const ProbedStream probed = co_await probeStream(address, m_probeLimits);
                if (!self) {
                    co_return;
                }
                resolved = probed.address;
                if (isCurrent(generation)) {
                    m_probedStatus = probed.status;
                }
            }
            if (isCurrent(generation)) {
                // Stopped while m_openLoadIssued is still false, so errors from the old stream's
                // end are discarded.
                m_player->stop();
                MediaOpenOptions options;
                // The position is part of the load: libmpv refuses a seek before the file has started.
                options.start = start;
                options.localFilesAllowed = current->allowsLocalFiles();
                // Set before the call, because the player may report an error while open() is
                // still running.
                m_openLoadIssued = true;
                // Playing is part of the load: a load that waits for the video output to draw
                // sets the pause state itself when it starts.
                const bool autoPlay = !m_preferences || m_preferences->autoPlay();
                // The player gets the address the probe returned, but the headers are chosen by
                // the session's original address.
                m_player->open(resolved, streamHttpHeaders(address), autoPlay, options);
                emit streamOpened(resolved, start);
                if (current->isLive) {
                    m_liveStartedAt.emplace();
                    m_liveStartedAt->start();
                    if (m_playbackData) {
                        co_await m_playbackData->recordChannelStart(current->channelId(),
                                                                    current->origin.groupId);
                        if (!self) {
                            co_return;
                        }
                    }
                }
                // If a newer open has taken over in the meantime, the busy state is its concern.
                if (isCurrent(generation)) {
                    m_busy = false;
                }
            }
        }
    } catch (const std::exception& error) {
        failure = failureText(error);
    } catch (...) {
        failure = QStringLiteral("Unbekannter Playerfehler");
    }
    if (!self) {
        co_return;
    }
    // Must come before onError below, which would otherwise just store the error again.
    m_opening = false;
    if (failure) {
        // An exception takes precedence over an error the player reported during the same open.
        m_openError = failure;
    }
    const std::optional<QString> error = std::exchange(m_openError, std::nullopt);
    if (isCurrent(generation) && error) {
        onError(*error);
    }
    refresh();
}

QCoro::Task<std::chrono::milliseconds> PlayerPageController::initialPosition(PlayerSession current,
                                                                             int generation) {
    using std::chrono::duration_cast;
    using std::chrono::milliseconds;
    // A position given by the session itself wins over the saved progress and asks no question.
    if (current.initialPosition > std::chrono::microseconds::zero()) {
        co_return duration_cast<milliseconds>(current.initialPosition);
    }
    if (!m_playbackData) {
        co_return milliseconds{0};
    }
    const auto found = m_playbackData->state().progress.constFind(current.mediaId);
    if (found == m_playbackData->state().progress.cend() || !found->canResume()) {
        co_return milliseconds{0};
    }
    // Copied out here because the map may change during the wait below, which would leave the
    // iterator invalid.
    const milliseconds saved = duration_cast<milliseconds>(found->position);
    const ResumeBehavior behavior =
        m_preferences ? m_preferences->state().resumeBehavior() : ResumeBehavior::ask;
    if (behavior == ResumeBehavior::automatic) {
        co_return saved;
    }
    // An open that is already out of date must not put a question on the screen.
    if (behavior == ResumeBehavior::fromStart || !isCurrent(generation)) {
        co_return milliseconds{0};
    }
    QPointer<PlayerPageController> self(this);
    m_resumeQuestion = saved;
    m_resumeAnswer.reset();
    refresh();
    co_await qCoro(this, &PlayerPageController::resumeAnswered);
    if (!self) {
        co_return milliseconds{0};
    }
    // No answer, a closed page or a newer open all count as starting from the beginning.
    const bool resume = m_resumeAnswer.value_or(false) && isCurrent(generation);
    m_resumeQuestion.reset();
    m_resumeAnswer.reset();
    refresh();
    co_return resume ? saved : milliseconds{0};
}

void PlayerPageController::answerResume(bool resume) {
    if (!m_resumeQuestion) {
        return;
    }
    // Stored before the signal, since the waiting initialPosition reads it as soon as it
    // continues.
    m_resumeAnswer = resume;
    emit resumeAnswered();
}

void PlayerPageController::abandonResumeQuestion() {
    if (m_resumeQuestion) {
        m_resumeAnswer = false;
        emit resumeAnswered();
    }
}

QStringList PlayerPageController::streamUrls(const PlayerSession& current) const {
    // The session's single address stands in when it lists no candidates. onError counts the same
    // trimmed list, so m_urlIndex means the same in both places.
    const QStringList candidates =
        current.streamUrls.isEmpty() ? QStringList{current.url} : current.streamUrls;
    QStringList out;
    for (const QString& candidate : candidates) {
        const QString trimmed = candidate.trimmed();
        if (!trimmed.isEmpty()) {
            out << trimmed;
        }
    }
    return out;
}

QString PlayerPageController::currentStreamUrl(const PlayerSession& current) const {
    const QStringList urls = streamUrls(current);
    if (urls.isEmpty()) {
        return current.url;
    }
    // The clamp covers a list shorter than the index expects: index 3 with two addresses gives the
    // second.
    return urls.at(std::clamp<qsizetype>(m_urlIndex, 0, urls.size() - 1));
}

// ---- Failures -----------------------------------------------------------------------------

void PlayerPageController::onError(const QString& reported) {
    if (reported.isEmpty() || m_closing || !m_player) {
        return;
    }
    // Only an open that has not played can be the refusal its probe saw.
    const QString error = m_player->position() > std::chrono::milliseconds::zero()
                              ? reported
                              : withProbedRefusal(reported, m_probedStatus);
    if (m_opening) {
        // Reported when the open ends; what arrives before its load belongs to the load it replaces.
        if (m_openLoadIssued && !m_openError) {
            m_openError = error;
        }
        return;
    }
    // One failure can report several errors; the first decides, and the rest are ignored while a
    // reconnect is pending or the final error is shown.
    if (m_reconnect.isPending() || m_error) {
        return;
    }
    emit errorHandled(error);
    // A retry that fails before playing reports position 0 and must not wipe out the earlier one:
    // after a break at 90000 ms, the next try still starts there.
    if (m_player->position() > std::chrono::milliseconds::zero()) {
        m_resumePosition = m_player->position();
    }
    const qsizetype candidates = session() ? streamUrls(*session()).size() : 0;
    std::chrono::milliseconds delay{0};
    // With three addresses, the first two failures move to index 1 and then 2 without delay and
    // without using up an attempt. After that the last address is retried by the policy.
    if (m_urlIndex + 1 < candidates) {
        ++m_urlIndex;
    } else if (!PlayerRetryPolicy::shouldRetry(error, m_attempt)) {
        m_error = error;
        m_busy = false;
        m_bufferingSince.reset();
        m_player->stop();
        updateWakeLock();
        refresh();
        return;
    } else {
        // The delay is taken before counting up, so the first retry uses the value for attempt 0.
        delay = PlayerRetryPolicy::delayFor(m_attempt);
        ++m_attempt;
    }
    m_busy = true;
    QPointer<PlayerPageController> self(this);
    // The scheduled call may come after the page is gone; the guard then returns a task that does
    // nothing.
    m_reconnect.schedule(delay, [self]() { return self ? self->reconnectNow() : nothing(); });
    refresh();
}

QCoro::Task<void> PlayerPageController::reconnectNow() {
    if (!m_closing) {
        // This only queues the open, so the task ends without waiting for the stream.
        open(true);
    }
    co_return;
}

void PlayerPageController::watchdogTick() {
    // The limit must be exceeded: with 30000 ms, exactly 30000 does not trigger yet. Paused
    // playback and a running open are left out.
    if (!m_opening && !m_closing && m_player && m_player->isPlaying() && !m_error && m_bufferingSince &&
        m_bufferingSince->elapsed() > m_stallLimit.count()) {
        // Cleared first, so the same stall is not reported again on the next tick. The error then
        // takes the usual path: next address, delayed retry or final error.
        m_bufferingSince.reset();
        onError(QStringLiteral("network timeout"));
    }
    refresh();
}

} // namespace solvanta
