// The player page's controller around its session: starting the player, following its
// notifications, saving the position and the watch time, leaving the page and switching to the
// next episode or channel. Opening and retrying: player_page_opening.cpp; what the controls read
// and press: player_page_controls.cpp.
#include "features/player/presentation/player_page_controller.h"

#include "app/app_strings_scope.h"
#include "core/app_error.h"
#include "core/navigation/navigator.h"
#include "features/catalog/presentation/catalog_controller.h"
#include "features/player/data/display_wake_lock.h"
#include "features/player/data/player_video_configuration.h"
#include "features/player/presentation/active_playback_registry.h"
#include "features/player/presentation/playback_data_controller.h"
#include "features/player/presentation/player_navigation.h"
#include "features/player/presentation/player_session_holder.h"
#include "features/settings/presentation/app_preferences_controller.h"

#include <QCoreApplication>

#include <cmath>

namespace solvanta {

namespace {

// A function-local static holds one value for the whole process. The stall and probe limits are
// read when a controller is constructed, the player settings in start(), so a later change does
// not reach a controller past that point.
std::optional<MpvPlayerSettings>& settingsOverride() {
    static std::optional<MpvPlayerSettings> settings;
    return settings;
}

std::optional<std::chrono::milliseconds>& stallLimitOverride() {
    static std::optional<std::chrono::milliseconds> limit;
    return limit;
}

std::optional<StreamProbeLimits>& probeLimitsOverride() {
    static std::optional<StreamProbeLimits> limits;
    return limits;
}

// Runs a save to its end on its own; a failed save must not disturb playback.
QCoro::Task<void> quietly(QCoro::Task<void> task) {
    try {
        // The task is a by-value parameter and so lives in this coroutine's frame until it has
        // finished, even when the caller drops the returned task.
        co_await std::move(task);
    } catch (...) {
    }
}

} // namespace

// A task with no work in it, for a caller that must return one; the registry callback uses it once
// the controller is gone.
QCoro::Task<void> PlayerPageController::nothing() {
    co_return;
}

QString PlayerPageController::failureText(const std::exception& error) {
    if (const auto* app = dynamic_cast<const AppError*>(&error)) {
        return app->message();
    }
    return QString::fromUtf8(error.what());
}

// Sets the timers up without starting them: saving and the watchdog run from start() on. Limits
// without an override fall back to the class defaults.
PlayerPageController::PlayerPageController(QObject* parent)
    : QObject(parent)
    , m_stallLimit(stallLimitOverride().value_or(stallLimit))
    , m_probeLimits(probeLimitsOverride().value_or(StreamProbeLimits{})) {
    m_saveTimer.setInterval(saveInterval);
    m_tickTimer.setInterval(tickInterval);
    // Qt's default coarse timers may be off by about 5 percent of the interval; the watchdog tick
    // asks for millisecond accuracy instead.
    m_tickTimer.setTimerType(Qt::PreciseTimer);
    m_controlsTimer.setSingleShot(true);
    m_controlsTimer.setInterval(controlsHideDelay);
    connect(&m_saveTimer, &QTimer::timeout, this, &PlayerPageController::startSaveProgress);
    connect(&m_tickTimer, &QTimer::timeout, this, &PlayerPageController::watchdogTick);
    connect(&m_controlsTimer, &QTimer::timeout, this, [this] {
        m_controlsVisible = false;
        refresh();
    });
    // Sheet labels are resolved in the current language, so a language change has to announce them
    // as changed.
    connect(&AppStringsScope::instance(), &AppStringsScope::languageChanged, this,
            &PlayerPageController::sheetsChanged);
}

PlayerPageController::~PlayerPageController() {
    dispose();
}

void PlayerPageController::setPlayerSettingsOverride(std::optional<MpvPlayerSettings> settings) {
    settingsOverride() = std::move(settings);
}

void PlayerPageController::setStallLimitOverride(std::optional<std::chrono::milliseconds> limit) {
    stallLimitOverride() = limit;
}

void PlayerPageController::setProbeLimitsOverride(std::optional<StreamProbeLimits> limits) {
    probeLimitsOverride() = limits;
}

void PlayerPageController::setNavigatorObject(QObject* navigator) {
    m_navigatorObject = navigator;
    // The cast yields null for an object that is not a Navigator; the methods that leave the page
    // test the pointer before using it.
    m_navigator = dynamic_cast<Navigator*>(navigator);
    emit environmentChanged();
}

// Runs once per controller. The player is created first because everything after it needs one; if
// that fails, the error is shown, no timer runs, and a second call does nothing since m_started is
// already set.
void PlayerPageController::start() {
    if (m_started || m_disposed) {
        return;
    }
    m_started = true;
    connect(qApp, &QCoreApplication::aboutToQuit, this, &PlayerPageController::applicationDetaching);

    MpvPlayerSettings settings;
    settings.video = playerVideoConfiguration(m_preferences ? m_preferences->hardwareAcceleration() : true);
    // An override replaces the settings as a whole, including the video configuration derived from
    // the preferences.
    if (settingsOverride()) {
        settings = *settingsOverride();
    }
    try {
        m_player = new MpvPlayer(settings, this);
    } catch (const std::exception& error) {
        // Without libmpv there is nothing to play; the error overlay says so.
        m_error = failureText(error);
        refresh();
        return;
    }
    m_wakeLock = new DisplayWakeLock(this);
    emit playerChanged();

    // The registry's callback can outlive the page, so it holds a guarded pointer and returns a
    // finished task when the controller is gone.
    QPointer<PlayerPageController> self(this);
    ActivePlaybackRegistry::registerOwner(this,
                                          [self]() { return self ? self->stopForRegistry() : nothing(); });

    const double defaultVolume = m_preferences ? m_preferences->defaultVolume() : fallbackVolume;
    // A default volume of 0 is still sent to the player, but it is not remembered as the last
    // volume; fallbackVolume takes that place.
    m_lastVolume = defaultVolume > 0 ? defaultVolume : fallbackVolume;
    if (m_preferences) {
        m_aspect = playerAspectName(
            playerAspectFromName(m_preferences->playerAspect()).value_or(PlayerAspect::automatic));
    }
    // Arms the filter in onVolumeChanged, which ignores volume reports until one comes close to
    // this value.
    m_startVolume = std::clamp(defaultVolume, 0.0, 100.0);
    m_player->setVolume(defaultVolume);

    connect(m_player, &MpvPlayer::errorOccurred, this, &PlayerPageController::onError);
    connect(m_player, &MpvPlayer::playingChanged, this, &PlayerPageController::onPlayingChanged);
    connect(m_player, &MpvPlayer::completedChanged, this, &PlayerPageController::onCompletedChanged);
    connect(m_player, &MpvPlayer::bufferingChanged, this, &PlayerPageController::onBufferingChanged);
    connect(m_player, &MpvPlayer::tracksChanged, this, &PlayerPageController::onTracksChanged);
    connect(m_player, &MpvPlayer::selectedTracksChanged, this, &PlayerPageController::refresh);
    connect(m_player, &MpvPlayer::volumeChanged, this, &PlayerPageController::onVolumeChanged);

    m_saveTimer.start();
    m_tickTimer.start();
    refresh();
    // The first open after the page has been laid out and drawn once.
    QTimer::singleShot(0, this, [this] { open(false); });
}

std::optional<PlayerSession> PlayerPageController::session() const {
    return m_sessions ? m_sessions->session() : std::nullopt;
}

// ---- Notifications ------------------------------------------------------------------------

void PlayerPageController::onPlayingChanged(bool playing) {
    // A pause saves at once instead of waiting for the next tick of the save timer.
    if (!playing) {
        startSaveProgress();
    }
    updateWakeLock();
    refresh();
}

void PlayerPageController::onCompletedChanged(bool completed) {
    if (!completed) {
        return;
    }
    startSaveProgress();
    // A live stream has no natural end, so reaching one is handled as a playback error. While a
    // stream is being opened, the report is not treated that way; a film or episode that ends just
    // has its position saved.
    if (!m_opening && isLive()) {
        onError(QStringLiteral("network stream ended"));
    }
}

void PlayerPageController::onBufferingChanged(bool buffering) {
    if (buffering) {
        // Repeated buffering reports must not restart the clock, or a long stall would keep
        // looking new; it is cleared when buffering ends.
        if (!m_bufferingSince) {
            m_bufferingSince.emplace();
            m_bufferingSince->start();
        }
    } else {
        m_bufferingSince.reset();
    }
    m_busy = buffering;
    refresh();
}

void PlayerPageController::onTracksChanged() {
    refresh();
    applyPreferredTracks();
}

void PlayerPageController::onVolumeChanged(double volume) {
    if (m_startVolume) {
        // Reports of libmpv's own start volume come before the page's volume takes hold.
        if (std::abs(volume - *m_startVolume) >= 0.5) {
            return;
        }
        m_startVolume.reset();
    }
    // Zero is neither remembered nor stored, so muting keeps the last audible level. Changes under
    // 1.0 are not written: with a stored 50, a report of 50.4 leaves the preference alone and 51
    // replaces it.
    if (volume > 0) {
        m_lastVolume = volume;
        if (m_preferences && std::abs(volume - m_preferences->defaultVolume()) >= 1.0) {
            m_preferences->setDefaultVolume(volume);
        }
    }
    refresh();
}

// Applies the language preferences once per stream. The flag keeps later track reports from
// overriding what the viewer has picked since; switching the episode or channel clears it.
void PlayerPageController::applyPreferredTracks() {
    if (m_preferredTracksApplied || !m_player || !m_preferences) {
        return;
    }
    const PlayerTrackLists& tracks = m_player->tracks();
    const auto isStreamTrack = [](const PlayerTrack& t) {
        return t.id != QLatin1String("auto") && t.id != QLatin1String("no");
    };
    // The lists a stop leaves behind hold no track of a stream yet; they do not use up the choice.
    if (std::none_of(tracks.audio.cbegin(), tracks.audio.cend(), isStreamTrack) &&
        std::none_of(tracks.subtitle.cbegin(), tracks.subtitle.cend(), isStreamTrack) &&
        std::none_of(tracks.video.cbegin(), tracks.video.cend(), isStreamTrack)) {
        return;
    }
    // Both sides are lowercased and then compared whole, so "DE" matches "de" but "de" does not
    // match "deu".
    const QString audio = m_preferences->preferredAudioLanguage().toLower();
    const QString subtitle = m_preferences->preferredSubtitleLanguage().toLower();
    const auto firstWithLanguage = [](const QList<PlayerTrack>& list,
                                      const QString& language) -> const PlayerTrack* {
        for (const PlayerTrack& track : list) {
            if (track.language && track.language->toLower() == language) {
                return &track;
            }
        }
        return nullptr;
    };
    if (!audio.isEmpty()) {
        if (const PlayerTrack* track = firstWithLanguage(tracks.audio, audio)) {
            m_player->selectAudioTrack(track->id);
        }
    }
    // "off" turns subtitles off explicitly, while an empty preference or a language without a
    // match leaves the player's own selection in place.
    if (subtitle == QLatin1String("off")) {
        m_player->selectSubtitleTrack(QStringLiteral("no"));
    } else if (!subtitle.isEmpty()) {
        if (const PlayerTrack* track = firstWithLanguage(tracks.subtitle, subtitle)) {
            m_player->selectSubtitleTrack(track->id);
        }
    }
    m_preferredTracksApplied = true;
}

// ---- Saving -------------------------------------------------------------------------------

QCoro::Task<void> PlayerPageController::saveProgress() {
    const std::optional<PlayerSession> current = session();
    if (!current || current->isLive || !m_player || !m_playbackData) {
        co_return;
    }
    // Position and duration are read here, before anything is awaited, so they belong to the
    // session copied above even if the player is stopped while the write is running.
    co_await m_playbackData->saveProgress(*current, m_player->position(), m_player->duration());
}

void PlayerPageController::startSaveProgress() {
    // The returned task is dropped on purpose: a QCoro task starts at the call and runs on without
    // an owner, and quietly swallows its failure.
    quietly(saveProgress());
}

QCoro::Task<void> PlayerPageController::saveLiveWatchTime() {
    const std::optional<PlayerSession> current = session();
    if (!current || !current->isLive || !m_liveStartedAt || !m_playbackData) {
        co_return;
    }
    const std::chrono::milliseconds elapsed{m_liveStartedAt->elapsed()};
    // Cleared before the wait, so a second call during the write finds no start time and cannot
    // count the same stretch twice.
    m_liveStartedAt.reset();
    co_await m_playbackData->addChannelWatchTime(current->channelId(), elapsed);
}

// ---- Leaving ------------------------------------------------------------------------------

QCoro::Task<void> PlayerPageController::stopForRegistry() {
    QPointer<PlayerPageController> self(this);
    m_closing = true;
    m_reconnect.cancel();
    abandonResumeQuestion();
    refresh();
    // Saving comes before stop() because the position is read from the running player. The
    // controller may be destroyed during each wait, so self is tested before any member is touched
    // again.
    co_await quietly(saveProgress());
    if (!self) {
        co_return;
    }
    co_await quietly(saveLiveWatchTime());
    if (!self || !m_player) {
        co_return;
    }
    m_player->pause();
    m_player->stop();
    updateWakeLock();
    refresh();
}

void PlayerPageController::close() {
    if (m_closing || !m_started) {
        return;
    }
    // In fullscreen the first call just leaves fullscreen; it takes another call to close the
    // page.
    if (m_fullscreen) {
        setFullscreen(false);
        return;
    }
    closeAsync();
}

QCoro::Task<void> PlayerPageController::closeAsync() {
    QPointer<PlayerPageController> self(this);
    // Copied up front, since the holder's session is cleared below while its origin is still
    // needed to choose where to go back to.
    const std::optional<PlayerSession> current = session();
    m_closing = true;
    m_reconnect.cancel();
    abandonResumeQuestion();
    refresh();
    // A position that cannot be saved must not keep the user on the page.
    co_await quietly(saveProgress());
    if (!self) {
        co_return;
    }
    co_await quietly(saveLiveWatchTime());
    if (!self) {
        co_return;
    }
    if (m_player) {
        m_player->pause();
        m_player->stop();
    }
    updateWakeLock();
    ActivePlaybackRegistry::unregisterOwner(this);
    if (m_sessions) {
        m_sessions->setSession(std::nullopt);
    }
    // Set before navigating, so that backRequested no longer claims a back request once the page
    // is on its way out.
    m_closed = true;
    refresh();
    // Navigation comes last because it may destroy the page; nothing touches the controller after
    // it.
    if (m_navigator) {
        navigateBackFromPlayer(*m_navigator,
                               current ? current->origin : PlaybackOrigin::of(PlaybackOriginType::LiveTv));
    }
}

void PlayerPageController::leaveWithoutSession() {
    if (m_navigator) {
        navigateBackFromPlayer(*m_navigator, PlaybackOrigin::of(PlaybackOriginType::LiveTv));
    }
}

bool PlayerPageController::backRequested() {
    if (m_closed) {
        return false;
    }
    // The request counts as handled even when close() just left fullscreen or a close is already
    // running, so the caller does not navigate a second time.
    close();
    return true;
}

// Runs as the application quits and cannot wait: it starts the save, which reads the position at
// once, before pausing the player.
void PlayerPageController::applicationDetaching() {
    m_reconnect.cancel();
    m_bufferingSince.reset();
    startSaveProgress();
    if (m_player) {
        m_player->pause();
    }
}

// Safe to call repeatedly: the destructor calls it too, and m_disposed makes later calls return.
// Setting m_closing first also stops a suspended episode switch from going on when it resumes.
void PlayerPageController::dispose() {
    if (m_disposed) {
        return;
    }
    m_closing = true;
    m_disposed = true;
    m_reconnect.cancel();
    ActivePlaybackRegistry::unregisterOwner(this);
    disconnect(qApp, nullptr, this, nullptr);
    if (m_fullscreen) {
        setFullscreenDetached(false);
    }
    m_saveTimer.stop();
    m_tickTimer.stop();
    m_controlsTimer.stop();
    abandonResumeQuestion();
    if (m_player) {
        // Disconnected before stop(), so that the reports it causes do not run the handlers of a
        // controller being torn down.
        disconnect(m_player, nullptr, this, nullptr);
        m_player->stop();
        m_player->release();
    }
    if (m_wakeLock) {
        m_wakeLock->setKeepAwake(false);
    }
}

// ---- Episodes and channels ----------------------------------------------------------------

void PlayerPageController::switchEpisode(int delta) {
    if (!isEpisode() || m_closing || !m_sessions || !m_player) {
        return;
    }
    const int index = m_sessions->queueIndex() + delta;
    // Episodes do not wrap around: with 3 in the queue, going forward from index 2 gives 3 and is
    // ignored.
    if (index < 0 || index >= m_sessions->queue().size()) {
        return;
    }
    switchEpisodeAsync(index);
}

QCoro::Task<void> PlayerPageController::switchEpisodeAsync(int index) {
    QPointer<PlayerPageController> self(this);
    m_reconnect.cancel();
    abandonResumeQuestion();
    co_await quietly(saveProgress());
    // The wait may have let the page close or the queue shrink, so the conditions tested in
    // switchEpisode are checked again before the index is used.
    if (!self || m_closing || index >= m_sessions->queue().size()) {
        co_return;
    }
    const std::optional<PlayerSession> previous = session();
    // The old stream stops before the state for the new one is reset: track preferences apply
    // afresh and the addresses start again at index 0. Origin and source type carry over from the
    // previous session, season and episode come from the entry.
    m_player->stop();
    m_preferredTracksApplied = false;
    m_urlIndex = 0;
    const IptvEntry entry = m_sessions->queue().at(index);
    m_sessions->setQueueIndex(index);
    m_sessions->setSession(PlayerSession::fromEntry(
        entry, previous ? previous->origin : PlaybackOrigin{}, entry.seasonNumber(), entry.episodeNumber(),
        std::chrono::microseconds::zero(), previous ? previous->sourceType : std::nullopt));
    open(false);
    showControlsTemporarily();
}

void PlayerPageController::switchLive(int delta) {
    if (!isLive() || m_closing || !m_catalog || !m_player) {
        return;
    }
    const QList<IptvEntry>& channels = m_catalog->liveEntries();
    if (channels.isEmpty()) {
        return;
    }
    const QString channelId = session()->channelId();
    // A channel missing from the catalog list counts as position 0, so going forward from it leads
    // to index 1.
    qsizetype position = 0;
    for (qsizetype i = 0; i < channels.size(); ++i) {
        if (channels.at(i).id() == channelId) {
            position = i;
            break;
        }
    }
    const qsizetype count = channels.size();
    // Wraps at both ends. The remainder of a negative number is negative in C++, hence the added
    // count: with 5 channels, going back from 0 gives -1, then 4.
    const qsizetype target = ((position + delta) % count + count) % count;
    // The entry is passed by value, so the coroutine keeps its own copy and does not depend on the
    // catalog's list staying unchanged.
    switchLiveAsync(channels.at(target));
}

QCoro::Task<void> PlayerPageController::switchLiveAsync(IptvEntry target) {
    m_reconnect.cancel();
    // The previous channel's watch time is taken now and stored beside the switch: waiting for the
    // sealed write would hold the next picture back by the write and its flush to disk.
    quietly(saveLiveWatchTime());
    if (m_closing) {
        co_return;
    }
    // The watch time save above has already read the old channel and its elapsed time, because a
    // QCoro task runs up to its first suspension at the call; replacing the session from here on
    // cannot credit the wrong channel.
    const std::optional<PlayerSession> previous = session();
    m_player->stop();
    m_preferredTracksApplied = false;
    m_urlIndex = 0;
    // The origin is rebuilt for the new channel, so leaving the page later refers to the channel
    // last watched, not the one playback started with.
    m_sessions->setSession(PlayerSession::fromEntry(
        target, PlaybackOrigin::liveTv(target.id(), target.group()), std::nullopt, std::nullopt,
        std::chrono::microseconds::zero(), previous ? previous->sourceType : std::nullopt));
    open(false);
}

} // namespace solvanta
