/*
 * Plays a live channel as a preview and recovers from failures by trying its other addresses and
 * then reconnecting after a delay. setInputs() starts or stops a run; initialize() creates the
 * player, openUrl() opens an address, and errors, ended streams and long buffering meet in fail().
 * Runs are told apart by a generation number raised at each start or stop, so late callbacks of an
 * earlier run are dropped. Errors that arrive during an open are parked in the run and handled
 * when it ends.
 */
#include "features/live_tv/presentation/live_preview_controller.h"

#include "core/app_error.h"
#include "domain/models/player_session.h"
#include "features/player/data/display_wake_lock.h"
#include "features/player/data/player_retry_policy.h"
#include "features/player/data/player_video_configuration.h"
#include "features/player/data/stream_http_headers.h"
#include "features/player/presentation/active_playback_registry.h"

namespace solvanta {

namespace {

std::optional<MpvPlayerSettings>& settingsOverride() {
    static std::optional<MpvPlayerSettings> settings;
    return settings;
}

// Read once in the constructor, so an override must be set before the controller is made. The
// settings override is read at each start instead.
std::optional<std::chrono::milliseconds>& bufferingLimitOverride() {
    static std::optional<std::chrono::milliseconds> limit;
    return limit;
}

QCoro::Task<void> nothing() {
    co_return;
}

QString failureText(const std::exception& error) {
    if (const auto* app = dynamic_cast<const AppError*>(&error)) {
        return app->message();
    }
    return QString::fromUtf8(error.what());
}

std::optional<QString> idOf(const std::optional<IptvEntry>& channel) {
    return channel ? std::optional<QString>(channel->id()) : std::nullopt;
}

} // namespace

void LivePreviewController::setPlayerSettingsOverride(std::optional<MpvPlayerSettings> settings) {
    settingsOverride() = std::move(settings);
}

void LivePreviewController::setBufferingLimitOverride(std::optional<std::chrono::milliseconds> limit) {
    bufferingLimitOverride() = limit;
}

LivePreviewController::LivePreviewController(QObject* parent)
    : QObject(parent)
    , m_wakeLock(new DisplayWakeLock(this)) {
    m_bufferingTimer.setSingleShot(true);
    // A coarse timer may fire up to 5% early; the limit promises its full time.
    m_bufferingTimer.setTimerType(Qt::PreciseTimer);
    m_bufferingTimer.setInterval(bufferingLimitOverride().value_or(bufferingLimit));
    connect(&m_bufferingTimer, &QTimer::timeout, this, [this] {
        if (m_run && isCurrent(m_run->generation)) {
            fail(m_run->generation, QStringLiteral("network timeout"));
        }
    });
    QPointer<LivePreviewController> self(this);
    // The callback holds a QPointer, so a call after the controller is gone yields a finished task
    // instead of touching freed memory.
    ActivePlaybackRegistry::registerOwner(this, [self]() { return self ? self->stop() : nothing(); });
}

LivePreviewController::~LivePreviewController() {
    dispose();
}

void LivePreviewController::setInputs(Inputs inputs) {
    // Channels are compared by id: a new name or a changed localFilesAllowed is stored without
    // interrupting playback, and the latter takes effect at the next open.
    const bool same = idOf(inputs.channel) == idOf(m_inputs.channel) &&
                      inputs.autoplay == m_inputs.autoplay &&
                      inputs.hardwareAcceleration == m_inputs.hardwareAcceleration;
    m_inputs = std::move(inputs);
    if (!same && !m_disposed) {
        if (!m_inputs.channel || !m_inputs.autoplay) {
            ++m_generation;
            stopPlayer();
        } else {
            initialize();
        }
    }
    emit changed();
}

QCoro::Task<void> LivePreviewController::stop() {
    ++m_generation;
    stopPlayer();
    emit changed();
    co_return;
}

void LivePreviewController::dispose() {
    if (m_disposed) {
        return;
    }
    // The watch time is reported before the teardown. The destructor also ends up here, so the
    // early return above keeps it from being reported twice.
    ActivePlaybackRegistry::unregisterOwner(this);
    if (m_playingSince.isValid() && m_watchTimeAction) {
        m_watchTimeAction(std::chrono::milliseconds(m_playingSince.elapsed()));
    }
    m_disposed = true;
    ++m_generation;
    stopPlayer();
}

void LivePreviewController::openInPlayer() {
    if (canOpenInPlayer()) {
        m_openAction();
    }
}

// The gate for delayed work. If channel A runs as generation 4 and switching to B makes it 5, a
// timeout or reconnect for 4 fails here and cannot disturb B.
bool LivePreviewController::isCurrent(int generation) const {
    return !m_disposed && generation == m_generation && m_run && m_run->generation == generation &&
           m_player != nullptr && m_run->player == m_player;
}

void LivePreviewController::initialize() {
    if (m_disposed) {
        return;
    }
    // Raised before the old player is torn down, so nothing signalled during the teardown counts
    // as current.
    const int generation = ++m_generation;
    stopPlayer();
    if (!m_inputs.channel || !m_inputs.autoplay) {
        emit changed();
        return;
    }
    const QStringList candidates = streamUrlsForEntry(*m_inputs.channel);
    if (candidates.isEmpty()) {
        m_error = QStringLiteral("404");
        emit changed();
        return;
    }
    MpvPlayerSettings settings;
    settings.video = playerVideoConfiguration(m_inputs.hardwareAcceleration);
    if (settingsOverride()) {
        settings = *settingsOverride();
    }
    MpvPlayer* player = nullptr;
    try {
        player = new MpvPlayer(settings, this);
    } catch (const std::exception& error) {
        // Without libmpv there is nothing to play; the error view says so.
        m_error = failureText(error);
        emit changed();
        return;
    }
    m_player = player;
    // A leftover error would make fail() ignore the errors of the new run.
    m_error.reset();
    m_run = Run{.generation = generation, .player = player, .candidates = candidates};
    connect(player, &MpvPlayer::errorOccurred, this,
            [this, generation](const QString& error) { fail(generation, error); });
    connect(player, &MpvPlayer::completedChanged, this, [this, generation](bool completed) {
        // A live stream has no natural end, so completion counts as a lost connection, except
        // during an open, when the stream is just being replaced.
        if (completed && m_run && !m_run->opening) {
            fail(generation, QStringLiteral("network stream ended"));
        }
    });
    connect(player, &MpvPlayer::bufferingChanged, this, [this](bool buffering) {
        // Restarted at each stall, so the limit applies to one unbroken stretch of buffering and
        // not to the sum of several.
        m_bufferingTimer.stop();
        if (buffering) {
            m_bufferingTimer.start();
        }
    });
    connect(player, &MpvPlayer::playingChanged, this, [this] {
        updateWakeLock();
        emit changed();
    });
    emit playerChanged();
    emit changed();
    openUrl(generation, candidates.first());
}

void LivePreviewController::openUrl(int generation, const QString& address) {
    if (!isCurrent(generation)) {
        return;
    }
    m_run->opening = true;
    m_run->openError.reset();
    std::optional<QString> failure;
    try {
        m_player->stop();
        // Asked again because stop() may emit signals whose listeners switch the channel.
        if (isCurrent(generation)) {
            MediaOpenOptions options;
            options.localFilesAllowed = m_inputs.localFilesAllowed;
            m_player->open(address, streamHttpHeaders(address), true, options);
            emit streamOpened(address);
            // Starts at the first open without an error and is left running over later opens, so a
            // reconnect does not lose the time before it.
            if (isCurrent(generation) && !m_run->openError && !m_playingSince.isValid()) {
                m_playingSince.start();
            }
        }
    } catch (const std::exception& error) {
        failure = failureText(error);
    }
    // A listener may have begun another run meanwhile; its opening flag must not be cleared from
    // here.
    if (!m_run || m_run->generation != generation) {
        return;
    }
    m_run->opening = false;
    std::optional<QString> error = std::exchange(m_run->openError, std::nullopt);
    // An exception takes precedence over an error signalled during the same open.
    if (failure) {
        error = failure;
    }
    if (error && isCurrent(generation)) {
        fail(generation, *error);
    }
}

void LivePreviewController::fail(int generation, const QString& error) {
    if (error.isEmpty() || !isCurrent(generation)) {
        return;
    }
    if (m_run->opening) {
        // Taken up when the open ends.
        if (!m_run->openError) {
            m_run->openError = error;
        }
        return;
    }
    // One breakdown often reports several errors. Ignoring them while a reconnect is pending keeps
    // it from using up more than one address or attempt.
    if (m_reconnect.isPending() || m_error) {
        return;
    }
    emit errorHandled(error);
    std::chrono::milliseconds delay{0};
    // Other addresses come first, without delay, and then the last one is retried as the policy
    // allows. With three addresses the index goes 0, 1, 2 and stays at 2 while attempt counts 0,
    // 1, 2 and so on.
    if (m_run->urlIndex + 1 < m_run->candidates.size()) {
        ++m_run->urlIndex;
    } else if (!PlayerRetryPolicy::shouldRetry(error, m_run->attempt)) {
        // Set before stop(), so that errors signalled while stopping are ignored. The player
        // object stays until the next teardown.
        m_error = error;
        m_bufferingTimer.stop();
        m_player->stop();
        updateWakeLock();
        emit changed();
        return;
    } else {
        // The delay is taken for the current attempt, before the count goes up.
        delay = PlayerRetryPolicy::delayFor(m_run->attempt);
        ++m_run->attempt;
    }
    QPointer<LivePreviewController> self(this);
    m_reconnect.schedule(delay,
                         [self, generation]() { return self ? self->reconnectNow(generation) : nothing(); });
}

QCoro::Task<void> LivePreviewController::reconnectNow(int generation) {
    if (isCurrent(generation)) {
        openUrl(generation, m_run->candidates.at(m_run->urlIndex));
    }
    co_return;
}

void LivePreviewController::stopPlayer() {
    m_reconnect.cancel();
    m_bufferingTimer.stop();
    m_run.reset();
    // The member is cleared before playerChanged goes out, so listeners that read it find no
    // player while the old one is taken down.
    MpvPlayer* player = std::exchange(m_player, nullptr);
    if (player) {
        disconnect(player, nullptr, this, nullptr);
        // The picture lets go of the player first.
        emit playerChanged();
        player->stop();
        player->release();
        // Deletion waits for the event loop because this may run inside one of the player's own
        // signals.
        player->deleteLater();
    }
    updateWakeLock();
}

void LivePreviewController::updateWakeLock() {
    // Derived afresh from the state, so callers just need to call this after a change and never
    // pair a request with a release.
    m_wakeLock->setKeepAwake(keepsDisplayAwake());
}

bool LivePreviewController::keepsDisplayAwake() const {
    return !m_disposed && m_player != nullptr && m_player->isPlaying() && !m_error;
}

QString LivePreviewController::view() const {
    if (!m_inputs.channel) {
        return QStringLiteral("empty");
    }
    if (!m_inputs.autoplay) {
        return QStringLiteral("waiting");
    }
    // Tested before the player, since a failed run may still own one or may never have got one;
    // either way the error must show.
    if (m_error) {
        return QStringLiteral("failed");
    }
    if (!m_player) {
        return QStringLiteral("starting");
    }
    return QStringLiteral("playing");
}

QString LivePreviewController::channelName() const {
    return m_inputs.channel ? m_inputs.channel->name() : QString();
}

QString LivePreviewController::channelGroup() const {
    return m_inputs.channel ? m_inputs.channel->group() : QString();
}

QString LivePreviewController::friendlyErrorKey() const {
    return m_error ? PlayerRetryPolicy::friendlyMessage(*m_error) : QString();
}

} // namespace solvanta
