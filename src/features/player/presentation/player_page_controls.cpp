// The part of the player page's controller that the controls read and press: what is shown, the
// time labels, seeking, muting, the track sheets, the stream details, full screen and opening the
// stream in another application.
#include "app/app_strings_scope.h"
#include "core/channels/method_channel.h"
#include "features/player/data/display_wake_lock.h"
#include "features/player/data/player_retry_policy.h"
#include "features/player/presentation/player_labels.h"
#include "features/player/presentation/player_page_controller.h"
#include "features/player/presentation/player_session_holder.h"
#include "features/settings/presentation/app_preferences_controller.h"

#include <QDesktopServices>
#include <QUrl>

#include <cmath>

namespace solvanta {

namespace {

// Both ways of changing the window, the awaited setFullscreenAsync and the fire-and-forget
// setFullscreenDetached, use these two names, so the host's handler has to answer to exactly them.
const QString windowChannel = QStringLiteral("solvanta/window");
const QString setFullscreenMethod = QStringLiteral("setFullscreen");
// How far the arrow keys seek, in milliseconds.
constexpr int keySeekStep = 10000;

// Takes a snapshot: id, selection mark and label are copied, so later changes in the player do not
// reach an open sheet. The label is kept as a TrackLabel, not as finished text, and shownRows
// translates it.
QList<TrackSheetRow> sheetRows(const QList<PlayerTrack>& tracks, const QString& selected,
                               TrackLabel (*label)(const PlayerTrack&)) {
    QList<TrackSheetRow> rows;
    for (const PlayerTrack& track : tracks) {
        rows << TrackSheetRow{track.id, track.id == selected, label(track)};
    }
    return rows;
}

QVariantList shownRows(const QList<TrackSheetRow>& rows) {
    // The language is looked up on each read, so one snapshot yields new texts after a language
    // change without asking the player again.
    const AppStrings strings = AppStringsScope::instance().strings();
    QVariantList shown;
    for (const TrackSheetRow& row : rows) {
        shown << row.toVariant(strings);
    }
    return shown;
}

// The codec of the track in use; for "auto" the stream's first track, the one libmpv picks.
std::optional<QString> codecOf(const QList<PlayerTrack>& tracks, const QString& id) {
    // With the ids "auto", "no", "1" and "2", the selection "auto" yields the codec of "1",
    // because the two pseudo entries are skipped; the selection "2" yields that of "2".
    const bool automatic = id == QLatin1String("auto");
    for (const PlayerTrack& track : tracks) {
        if (automatic ? (track.id != QLatin1String("auto") && track.id != QLatin1String("no"))
                      : track.id == id) {
            return track.codec;
        }
    }
    return std::nullopt;
}

} // namespace

// ---- What is shown ------------------------------------------------------------------------

QString PlayerPageController::title() const {
    const auto current = session();
    return current ? current->title : QString();
}

bool PlayerPageController::isLive() const {
    const auto current = session();
    return current && current->isLive;
}

QString PlayerPageController::liveChannelId() const {
    const auto current = session();
    // The live check keeps the channel id of a film or episode session from being taken for a
    // programme guide key.
    return current && current->isLive ? current->channelId() : QString();
}

bool PlayerPageController::isEpisode() const {
    const auto current = session();
    return current && current->mediaType == PlaybackMediaType::Episode;
}

QString PlayerPageController::kindKey() const {
    // Live is tested first, so a live session gives "LIVE" whatever its media type. "Film" is also
    // the answer when there is no session.
    if (isLive()) {
        return QStringLiteral("LIVE");
    }
    return isEpisode() ? QStringLiteral("seasonEpisode") : QStringLiteral("Film");
}

QString PlayerPageController::seasonText() const {
    const auto current = session();
    // A missing session and a missing season number both end in "?".
    return current && current->seasonNumber ? QString::number(*current->seasonNumber) : QStringLiteral("?");
}

QString PlayerPageController::episodeText() const {
    const auto current = session();
    return current && current->episodeNumber ? QString::number(*current->episodeNumber) : QStringLiteral("?");
}

QString PlayerPageController::friendlyErrorKey() const {
    // m_error keeps the raw message, which the retry rules work with; the friendly key is derived
    // from it on each read.
    return m_error ? PlayerRetryPolicy::friendlyMessage(*m_error) : QString();
}

bool PlayerPageController::playing() const {
    return m_player && m_player->isPlaying();
}

bool PlayerPageController::muted() const {
    // There is no separate mute flag: a volume of 0 is what muted means, however it came about.
    return m_player && m_player->volume() <= 0;
}

QString PlayerPageController::playPauseKey() const {
    // The German words are lookup keys, so changing one here also means changing its entry in the
    // interface's keyed texts.
    return playing() ? QStringLiteral("Pause") : QStringLiteral("Abspielen");
}

QString PlayerPageController::muteKey() const {
    return muted() ? QStringLiteral("Ton an") : QStringLiteral("Ton aus");
}

QString PlayerPageController::fullscreenKey() const {
    return m_fullscreen ? QStringLiteral("Vollbild verlassen") : QStringLiteral("Vollbild");
}

QString PlayerPageController::playPauseIcon() const {
    return playing() ? QStringLiteral("pause") : QStringLiteral("play");
}

QString PlayerPageController::muteIcon() const {
    return muted() ? QStringLiteral("volumeOff") : QStringLiteral("volume");
}

QString PlayerPageController::fullscreenIcon() const {
    return m_fullscreen ? QStringLiteral("fullscreenExit") : QStringLiteral("fullscreen");
}

double PlayerPageController::durationMs() const {
    // A negative duration is raised to 0, the value that seekable() takes as "no known length".
    return m_player ? static_cast<double>(std::max<qint64>(m_player->duration().count(), 0)) : 0.0;
}

double PlayerPageController::positionMs() const {
    if (!m_player) {
        return 0.0;
    }
    const qint64 position = std::max<qint64>(m_player->position().count(), 0);
    const qint64 duration = m_player->duration().count();
    // The position is capped only when a length is known: 61000 of 60000 ms is shown as 60000,
    // while with a duration of 0 it stays 61000 and the label keeps counting.
    return static_cast<double>(duration > 0 ? std::min(position, duration) : position);
}

bool PlayerPageController::seekable() const {
    // A live session is not seekable even if the player reports a duration for it.
    return !isLive() && durationMs() > 0;
}

QString PlayerPageController::positionText() const {
    // Built from positionMs() rather than from the player, so the label has the same limits as the
    // position shown beside it.
    return formatPlayerTime(std::chrono::milliseconds{static_cast<qint64>(positionMs())});
}

QString PlayerPageController::durationText() const {
    return formatPlayerTime(std::chrono::milliseconds{static_cast<qint64>(durationMs())});
}

QString PlayerPageController::resumeTimeText() const {
    return m_resumeQuestion ? formatPlayerTime(*m_resumeQuestion) : QString();
}

bool PlayerPageController::previousEpisodeEnabled() const {
    // Index 0 is the first episode and has nothing before it; a negative index disables both this
    // button and the next one.
    return isEpisode() && m_sessions && m_sessions->queueIndex() >= 1;
}

bool PlayerPageController::nextEpisodeEnabled() const {
    // In a queue of 3, the indexes 0 and 1 have a next episode and 2 has none. The check for at
    // least 0 is needed because -1 would pass the upper comparison.
    return isEpisode() && m_sessions && m_sessions->queueIndex() >= 0 &&
           m_sessions->queueIndex() < m_sessions->queue().size() - 1;
}

bool PlayerPageController::audioSheetEnabled() const {
    return m_player && hasAudioChoice(m_player->tracks());
}

bool PlayerPageController::subtitleSheetEnabled() const {
    return m_player && hasSubtitleChoice(m_player->tracks());
}

// ---- Playback controls --------------------------------------------------------------------

void PlayerPageController::seekRelative(int deltaMs) {
    if (isLive() || !m_player) {
        return;
    }
    // std::clamp requires its lower bound not to exceed the upper one, so a negative duration must
    // become 0 before it serves as the limit.
    const qint64 duration = std::max<qint64>(m_player->duration().count(), 0);
    // Seeking back 10000 ms from 4000 gives -6000 and lands on 0; seeking forward from 3595000 in
    // a 3600000 ms film lands on its end.
    const qint64 target = std::clamp<qint64>(m_player->position().count() + deltaMs, 0, duration);
    m_player->seek(std::chrono::milliseconds{target});
}

void PlayerPageController::seekTo(double positionMs) {
    // A NaN would pass through the clamp and has no meaningful rounded value, so non-finite input
    // is dropped here. seekable() also ensures a duration above 0, which makes the clamp's bounds
    // valid.
    if (isLive() || !m_player || !seekable() || !std::isfinite(positionMs)) {
        return;
    }
    m_player->seek(std::chrono::milliseconds{std::llround(std::clamp(positionMs, 0.0, durationMs()))});
}

void PlayerPageController::toggleMute() {
    if (!m_player) {
        return;
    }
    if (m_player->volume() > 0) {
        // Must be read before the volume is set to 0, otherwise there would be nothing to return
        // to.
        m_lastVolume = m_player->volume();
        m_player->setVolume(0);
        return;
    }
    // The preferred default volume wins over the remembered one: muted at 35 with a default of 60,
    // the sound comes back at 60. The 35 is used only if the default is 0 or there are no
    // preferences.
    const double defaultVolume = m_preferences ? m_preferences->defaultVolume() : 0.0;
    m_player->setVolume(defaultVolume > 0 ? defaultVolume : m_lastVolume);
}

void PlayerPageController::togglePlayPause() {
    // Unlike playPausePressed, this leaves a pending reconnect and the stall watch untouched.
    if (m_player) {
        m_player->togglePlayPause();
    }
}

void PlayerPageController::playPausePressed() {
    if (!m_player) {
        return;
    }
    if (m_player->isPlaying()) {
        // A reconnect still waiting would otherwise open the stream again after the user has
        // paused it.
        m_reconnect.cancel();
        // The time spent paused must not count as buffering: an old start time would exceed the
        // stall limit as soon as playback resumes.
        m_bufferingSince.reset();
    }
    m_player->togglePlayPause();
}

bool PlayerPageController::keyPressed(int key, int modifiers) {
    // The keypad flag is masked out, so keypad arrows act like the others, while a combination
    // such as Ctrl+F returns false and changes nothing.
    if ((modifiers & ~Qt::KeypadModifier) != Qt::NoModifier) {
        return false;
    }
    switch (key) {
    case Qt::Key_Escape:
        close();
        return true;
    case Qt::Key_Space:
        togglePlayPause();
        return true;
    // True means the key belongs to the page, not that something moved: in a live session
    // seekRelative returns at once and the key still counts as used.
    case Qt::Key_Left:
        seekRelative(-keySeekStep);
        return true;
    case Qt::Key_Right:
        seekRelative(keySeekStep);
        return true;
    case Qt::Key_M:
        toggleMute();
        return true;
    case Qt::Key_F:
        toggleFullscreen();
        return true;
    default:
        return false;
    }
}

void PlayerPageController::updateWakeLock() {
    if (m_wakeLock) {
        // Pausing, closing or an error releases the display. Nothing here observes these values,
        // so a caller has to change them first and then call this method, as onError does with
        // m_error.
        m_wakeLock->setKeepAwake(m_player && m_player->isPlaying() && !m_closing && !m_error);
    }
}

// ---- Controls and full screen -------------------------------------------------------------

void PlayerPageController::showControlsTemporarily() {
    // Stopping first discards an earlier countdown, which could otherwise hide the controls too
    // soon. Outside full screen no new one starts, so the controls stay visible.
    m_controlsTimer.stop();
    m_controlsVisible = true;
    if (m_fullscreen) {
        m_controlsTimer.start();
    }
    refresh();
}

void PlayerPageController::toggleControls() {
    m_controlsTimer.stop();
    m_controlsVisible = !m_controlsVisible;
    // The countdown starts only when this press has brought the controls up in full screen; after
    // hiding them there is nothing left to time.
    if (m_fullscreen && m_controlsVisible) {
        m_controlsTimer.start();
    }
    refresh();
}

void PlayerPageController::toggleFullscreen() {
    setFullscreen(!m_fullscreen);
}

void PlayerPageController::setFullscreen(bool on) {
    // The returned task is dropped on purpose: a QCoro task starts at once and runs to its end
    // without anyone awaiting it.
    setFullscreenAsync(on);
}

QCoro::Task<void> PlayerPageController::setFullscreenAsync(bool on) {
    // A request made while the host is still working on an earlier one is dropped, not queued, so
    // a quick second press of F has no effect.
    if (m_fullscreen == on || m_disposed || m_fullscreenChanging) {
        co_return;
    }
    // The page can be destroyed during the wait. The guard is a local of the coroutine, so it can
    // still be checked then, before any member is touched.
    QPointer<PlayerPageController> self(this);
    m_fullscreenChanging = true;
    try {
        co_await channels::invokeMethod(windowChannel, setFullscreenMethod, QVariant(on));
    } catch (...) {
        // The host could not change the window: the mode stays as it is.
        if (self) {
            m_fullscreenChanging = false;
        }
        co_return;
    }
    if (!self) {
        co_return;
    }
    // Cleared before the check for disposal, so that every way out after the wait leaves the flag
    // down.
    m_fullscreenChanging = false;
    if (m_disposed) {
        co_return;
    }
    // The mode changes only after the host has carried out the call. It must be set before
    // showControlsTemporarily, which reads it to decide whether to start the countdown.
    m_fullscreen = on;
    if (on) {
        showControlsTemporarily();
    } else {
        // In the window the controls stay up, so a countdown left over from full screen must not
        // hide them.
        m_controlsTimer.stop();
        m_controlsVisible = true;
        refresh();
    }
}

void PlayerPageController::setFullscreenDetached(bool on) {
    // Nobody waits: the page is going.
    channels::MethodChannelRegistry::call(windowChannel, setFullscreenMethod, QVariant(on));
}

// ---- Track sheets -------------------------------------------------------------------------

void PlayerPageController::takeAudioSheetRows() {
    // The selection mark is part of the snapshot: choosing a track moves it only when the rows are
    // taken again. Without a player the sheet is empty.
    m_audioSheet = m_player ? sheetRows(audioSheetTracks(m_player->tracks()),
                                        m_player->selectedTracks().audio, &audioTrackLabel)
                            : QList<TrackSheetRow>{};
    emit sheetsChanged();
}

void PlayerPageController::takeSubtitleSheetRows() {
    m_subtitleSheet = m_player ? sheetRows(subtitleSheetTracks(m_player->tracks()),
                                           m_player->selectedTracks().subtitle, &subtitleTrackLabel)
                               : QList<TrackSheetRow>{};
    emit sheetsChanged();
}

QVariantList PlayerPageController::audioSheetRows() const {
    return shownRows(m_audioSheet);
}

QVariantList PlayerPageController::subtitleSheetRows() const {
    return shownRows(m_subtitleSheet);
}

void PlayerPageController::selectAudioTrack(const QString& id) {
    if (!m_player) {
        return;
    }
    m_player->selectAudioTrack(id);
    // The choice is also kept as a language, since track ids belong to one stream. An id that is
    // not in the list is still passed to the player but leaves the preference alone.
    if (m_preferences) {
        for (const PlayerTrack& track : m_player->tracks().audio) {
            if (track.id == id) {
                m_preferences->setPreferredAudioLanguage(track.language.value_or(QString()));
                break;
            }
        }
    }
}

void PlayerPageController::selectSubtitleTrack(const QString& id) {
    if (!m_player) {
        return;
    }
    m_player->selectSubtitleTrack(id);
    if (!m_preferences) {
        return;
    }
    // Switching subtitles off is a preference of its own, stored as "off", and needs no matching
    // track in the list.
    if (id == QLatin1String("no")) {
        m_preferences->setPreferredSubtitleLanguage(QStringLiteral("off"));
        return;
    }
    for (const PlayerTrack& track : m_player->tracks().subtitle) {
        if (track.id == id) {
            m_preferences->setPreferredSubtitleLanguage(track.language.value_or(QString()));
            break;
        }
    }
}

// ---- Stream details and opening elsewhere -------------------------------------------------

void PlayerPageController::takeStreamDetails() {
    // Works without a session or a player as well; the fields concerned then keep their defaults,
    // and the dialog still gets its rows.
    const auto current = session();
    StreamDetailsInput input;
    input.isLive = current && current->isLive;
    input.primaryUrl = current ? current->url : QString();
    if (m_player) {
        input.videoWidth = m_player->videoWidth();
        input.videoHeight = m_player->videoHeight();
        const PlayerTrackLists& tracks = m_player->tracks();
        const PlayerTrackSelection& selected = m_player->selectedTracks();
        input.audioCodec = codecOf(tracks.audio, selected.audio);
        input.videoCodec = codecOf(tracks.video, selected.video);
        input.duration = m_player->duration();
    }
    if (m_error) {
        // The same mapping as in friendlyErrorKey, so the details and the error overlay name the
        // same cause.
        input.friendlyError = PlayerRetryPolicy::friendlyMessage(*m_error);
    }
    m_streamDetails = streamDetailRows(input);
    emit sheetsChanged();
}

QString PlayerPageController::streamDetailsText() const {
    // The namespace has to be spelled out: inside the class, the member of the same name hides the
    // free function.
    return solvanta::streamDetailsText(m_streamDetails, AppStringsScope::instance().strings());
}

void PlayerPageController::openExternally() {
    const auto current = session();
    // This is the session's own address, even if the player has meanwhile moved on to another
    // candidate. A blank one is not handed over.
    if (!current || current->url.trimmed().isEmpty()) {
        return;
    }
    // The address is one argument of the desktop's opener, never a command line.
    QDesktopServices::openUrl(QUrl(current->url.trimmed(), QUrl::TolerantMode));
}

} // namespace solvanta
