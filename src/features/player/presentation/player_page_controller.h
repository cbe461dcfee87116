#pragma once

#include "domain/models/player_session.h"
#include "features/player/data/mpv_player.h"
#include "features/player/data/reconnect_scheduler.h"
#include "features/player/data/stream_reachability_probe.h"
#include "features/player/presentation/player_labels.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <deque>
#include <exception>
#include <optional>

namespace solvanta {

class AppPreferencesController;
class CatalogController;
class DisplayWakeLock;
class Navigator;
class PlaybackDataController;
class PlayerSessionHolder;

// Everything the player page does besides drawing: it owns the page's libmpv player, opens the
// session of the player holder one open at a time (the reconnect scheduler's generation cancels
// queued opens), walks the candidate addresses, reconnects by the retry policy, watches for stalls,
// asks whether to resume, applies the preferred tracks, saves resume positions and live watch time,
// steps through episodes and channels, switches the window to full screen over "solvanta/window",
// keeps the display awake while a video plays and registers the page's stop action.
//
// QML creates it with the page, hands it the application's controllers and the router, and calls
// `start()` once the page is complete; everything visible reads the properties below: the texts are
// keys of the interface's keyed texts, except the sheet and details texts, which come ready in the
// interface's language. Use on the UI thread.
class PlayerPageController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(solvanta::PlayerSessionHolder* sessions MEMBER m_sessions NOTIFY environmentChanged FINAL)
    Q_PROPERTY(
        solvanta::PlaybackDataController* playbackData MEMBER m_playbackData NOTIFY environmentChanged FINAL)
    Q_PROPERTY(
        solvanta::AppPreferencesController* preferences MEMBER m_preferences NOTIFY environmentChanged FINAL)
    Q_PROPERTY(solvanta::CatalogController* catalog MEMBER m_catalog NOTIFY environmentChanged FINAL)
    // The router (any object that is a Navigator).
    Q_PROPERTY(
        QObject* navigator READ navigatorObject WRITE setNavigatorObject NOTIFY environmentChanged FINAL)

    Q_PROPERTY(solvanta::MpvPlayer* player READ player NOTIFY playerChanged FINAL)
    Q_PROPERTY(bool hasSession READ hasSession NOTIFY changed FINAL)
    Q_PROPERTY(QString title READ title NOTIFY changed FINAL)
    // "LIVE", "seasonEpisode" (with `seasonText` and `episodeText`) or "Film".
    Q_PROPERTY(QString kindKey READ kindKey NOTIFY changed FINAL)
    Q_PROPERTY(QString seasonText READ seasonText NOTIFY changed FINAL)
    Q_PROPERTY(QString episodeText READ episodeText NOTIFY changed FINAL)
    Q_PROPERTY(bool live READ isLive NOTIFY changed FINAL)
    // The catalog entry of a live session's channel (its programme guide's key); empty otherwise.
    Q_PROPERTY(QString liveChannelId READ liveChannelId NOTIFY changed FINAL)
    Q_PROPERTY(bool episode READ isEpisode NOTIFY changed FINAL)
    Q_PROPERTY(bool busy READ busy NOTIFY changed FINAL)
    Q_PROPERTY(bool hasError READ hasError NOTIFY changed FINAL)
    Q_PROPERTY(QString friendlyErrorKey READ friendlyErrorKey NOTIFY changed FINAL)
    Q_PROPERTY(bool closing READ closing NOTIFY changed FINAL)
    Q_PROPERTY(bool closed READ closed NOTIFY changed FINAL)
    Q_PROPERTY(bool fullscreen READ fullscreen NOTIFY changed FINAL)
    Q_PROPERTY(bool controlsVisible READ controlsVisible NOTIFY changed FINAL)
    Q_PROPERTY(bool playing READ playing NOTIFY changed FINAL)
    Q_PROPERTY(bool muted READ muted NOTIFY changed FINAL)
    // The keys of the texts of the buttons that act by state: what pressing them does now.
    Q_PROPERTY(QString playPauseKey READ playPauseKey NOTIFY changed FINAL)
    Q_PROPERTY(QString muteKey READ muteKey NOTIFY changed FINAL)
    Q_PROPERTY(QString fullscreenKey READ fullscreenKey NOTIFY changed FINAL)
    // The icons of the same buttons: what the state is now.
    Q_PROPERTY(QString playPauseIcon READ playPauseIcon NOTIFY changed FINAL)
    Q_PROPERTY(QString muteIcon READ muteIcon NOTIFY changed FINAL)
    Q_PROPERTY(QString fullscreenIcon READ fullscreenIcon NOTIFY changed FINAL)
    Q_PROPERTY(double positionMs READ positionMs NOTIFY changed FINAL)
    Q_PROPERTY(double durationMs READ durationMs NOTIFY changed FINAL)
    Q_PROPERTY(bool seekable READ seekable NOTIFY changed FINAL)
    Q_PROPERTY(QString positionText READ positionText NOTIFY changed FINAL)
    Q_PROPERTY(QString durationText READ durationText NOTIFY changed FINAL)
    Q_PROPERTY(bool previousEpisodeEnabled READ previousEpisodeEnabled NOTIFY changed FINAL)
    Q_PROPERTY(bool nextEpisodeEnabled READ nextEpisodeEnabled NOTIFY changed FINAL)
    Q_PROPERTY(bool audioSheetEnabled READ audioSheetEnabled NOTIFY changed FINAL)
    Q_PROPERTY(bool subtitleSheetEnabled READ subtitleSheetEnabled NOTIFY changed FINAL)
    Q_PROPERTY(QString pictureMode READ pictureMode NOTIFY changed FINAL)
    // While the resume question is open: the saved position as player time.
    Q_PROPERTY(bool resumeQuestion READ resumeQuestion NOTIFY changed FINAL)
    Q_PROPERTY(QString resumeTimeText READ resumeTimeText NOTIFY changed FINAL)
    // What the sheets and the stream details show: taken when they open, in the interface's language.
    Q_PROPERTY(QVariantList audioSheetRows READ audioSheetRows NOTIFY sheetsChanged FINAL)
    Q_PROPERTY(QVariantList subtitleSheetRows READ subtitleSheetRows NOTIFY sheetsChanged FINAL)
    Q_PROPERTY(QString streamDetailsText READ streamDetailsText NOTIFY sheetsChanged FINAL)

public:
    explicit PlayerPageController(QObject* parent = nullptr);
    ~PlayerPageController() override;

    // Player settings and the stall limit for tests (software decoding, no sound card, a short
    // limit); none restores the page's own.
    static void setPlayerSettingsOverride(std::optional<MpvPlayerSettings> settings);
    static void setStallLimitOverride(std::optional<std::chrono::milliseconds> limit);
    static void setProbeLimitsOverride(std::optional<StreamProbeLimits> limits);

    // How long buffering while playing may last before it counts as a broken connection.
    static constexpr std::chrono::milliseconds stallLimit{30000};
    static constexpr std::chrono::milliseconds saveInterval{10000};
    static constexpr std::chrono::milliseconds tickInterval{500};
    static constexpr std::chrono::milliseconds controlsHideDelay{4000};
    static constexpr double fallbackVolume = 80.0;

    // Creates the player, registers the stop action, reads the preferences, subscribes and starts
    // the timers; the first open follows on the next turn of the event loop. Once.
    Q_INVOKABLE void start();

    // Fresh open from the first address (retry button).
    Q_INVOKABLE void retry() { open(false); }
    Q_INVOKABLE void close();
    Q_INVOKABLE void switchEpisode(int delta);
    Q_INVOKABLE void switchLive(int delta);
    Q_INVOKABLE void seekRelative(int deltaMs);
    Q_INVOKABLE void seekTo(double positionMs);
    Q_INVOKABLE void toggleMute();
    // Space: toggles play and pause.
    Q_INVOKABLE void togglePlayPause();
    // The play button: while playing it first cancels a pending reconnect and the stall watch.
    Q_INVOKABLE void playPausePressed();
    Q_INVOKABLE void toggleFullscreen();
    Q_INVOKABLE void setFullscreen(bool on);
    Q_INVOKABLE void toggleControls();
    Q_INVOKABLE void showControlsTemporarily();
    // The page's keys without modifiers (the keypad's aside): Escape closes, Space plays or pauses,
    // Left and Right seek by ten seconds, M mutes, F toggles full screen. True when the key acted.
    Q_INVOKABLE bool keyPressed(int key, int modifiers);
    // Track sheets: the rows of the tracks at the moment the sheet opens, so that a choice does not
    // rebuild the sheet under the pointer; their labels follow the interface's language.
    Q_INVOKABLE void takeAudioSheetRows();
    Q_INVOKABLE void takeSubtitleSheetRows();
    Q_INVOKABLE void selectAudioTrack(const QString& id);
    Q_INVOKABLE void selectSubtitleTrack(const QString& id);
    // Stream details: the state at the moment the dialog opens, so that a selection in it stays.
    Q_INVOKABLE void takeStreamDetails();
    // Hands the session's primary address to the desktop's default application (no shell).
    Q_INVOKABLE void openExternally();
    Q_INVOKABLE void answerResume(bool resume);
    // The screen without a session: back towards live TV.
    Q_INVOKABLE void leaveWithoutSession();
    // A back request of the router while the page is shown: true when the page handles it.
    Q_INVOKABLE bool backRequested();

    MpvPlayer* player() const { return m_player; }
    std::optional<PlayerSession> session() const;
    bool hasSession() const { return session().has_value(); }
    QString title() const;
    QString kindKey() const;
    QString seasonText() const;
    QString episodeText() const;
    bool isLive() const;
    QString liveChannelId() const;
    bool isEpisode() const;
    bool busy() const { return m_busy; }
    bool hasError() const { return m_error.has_value(); }
    const std::optional<QString>& error() const { return m_error; }
    QString friendlyErrorKey() const;
    bool closing() const { return m_closing; }
    bool closed() const { return m_closed; }
    bool fullscreen() const { return m_fullscreen; }
    bool controlsVisible() const { return m_controlsVisible; }
    bool playing() const;
    bool muted() const;
    QString playPauseKey() const;
    QString muteKey() const;
    QString fullscreenKey() const;
    QString playPauseIcon() const;
    QString muteIcon() const;
    QString fullscreenIcon() const;
    double positionMs() const;
    double durationMs() const;
    bool seekable() const;
    QString positionText() const;
    QString durationText() const;
    bool previousEpisodeEnabled() const;
    bool nextEpisodeEnabled() const;
    bool audioSheetEnabled() const;
    bool subtitleSheetEnabled() const;
    QString pictureMode() const { return m_aspect; }
    bool resumeQuestion() const { return m_resumeQuestion.has_value(); }
    QString resumeTimeText() const;
    // Rows { id, selected, label }.
    QVariantList audioSheetRows() const;
    QVariantList subtitleSheetRows() const;
    // One "Label: value" line per detail.
    QString streamDetailsText() const;
    int attempt() const { return m_attempt; }
    int urlIndex() const { return m_urlIndex; }
    bool isReconnectPending() const { return m_reconnect.isPending(); }

    QObject* navigatorObject() const { return m_navigatorObject; }
    void setNavigatorObject(QObject* navigator);

signals:
    void environmentChanged();
    void playerChanged();
    // Anything shown changed (also every 500 ms for the time labels).
    void changed();
    // Every error the page handled, after the rules decided (for diagnostics and tests).
    void errorHandled(const QString& error);
    // An open handed an address to the player.
    void streamOpened(const QString& address, std::chrono::milliseconds start);
    // The resume question was answered or given up.
    void resumeAnswered();
    // The sheets or the stream details were taken again, or the language changed.
    void sheetsChanged();

private:
    struct OpenRequest {
        int generation = 0;
        bool retry = false;
    };

    // A task that does nothing, for work asked of a controller that is gone.
    static QCoro::Task<void> nothing();
    // The message of a failure, for the error overlay.
    static QString failureText(const std::exception& error);

    void open(bool retry);
    QCoro::Task<void> runOpens();
    QCoro::Task<void> openSerial(int generation, bool retry);
    bool isCurrent(int generation) const;
    QCoro::Task<std::chrono::milliseconds> initialPosition(PlayerSession session, int generation);
    QStringList streamUrls(const PlayerSession& session) const;
    QString currentStreamUrl(const PlayerSession& session) const;

    void onError(const QString& error);
    void onPlayingChanged(bool playing);
    void onCompletedChanged(bool completed);
    void onBufferingChanged(bool buffering);
    void onTracksChanged();
    void onVolumeChanged(double volume);
    void watchdogTick();
    void applyPreferredTracks();
    void abandonResumeQuestion();
    QCoro::Task<void> reconnectNow();

    QCoro::Task<void> saveProgress();
    QCoro::Task<void> saveLiveWatchTime();
    QCoro::Task<void> stopForRegistry();
    QCoro::Task<void> closeAsync();
    QCoro::Task<void> switchEpisodeAsync(int index);
    QCoro::Task<void> switchLiveAsync(IptvEntry target);
    QCoro::Task<void> setFullscreenAsync(bool on);
    void setFullscreenDetached(bool on);
    void startSaveProgress();
    void applicationDetaching();
    void updateWakeLock();
    void refresh() { emit changed(); }
    void dispose();

    // Environment (QML hands these over).
    PlayerSessionHolder* m_sessions = nullptr;
    PlaybackDataController* m_playbackData = nullptr;
    AppPreferencesController* m_preferences = nullptr;
    CatalogController* m_catalog = nullptr;
    QObject* m_navigatorObject = nullptr;
    Navigator* m_navigator = nullptr;

    MpvPlayer* m_player = nullptr;
    DisplayWakeLock* m_wakeLock = nullptr;
    ReconnectScheduler m_reconnect;
    QTimer m_saveTimer;
    QTimer m_tickTimer;
    QTimer m_controlsTimer;
    std::chrono::milliseconds m_stallLimit = stallLimit;
    StreamProbeLimits m_probeLimits;
    // The status the probe of the latest open saw, for errors in which libmpv leaves it out.
    int m_probedStatus = 0;

    bool m_started = false;
    bool m_disposed = false;
    std::optional<QElapsedTimer> m_liveStartedAt;
    std::optional<QString> m_error;
    bool m_busy = false;
    bool m_closing = false;
    bool m_closed = false;
    bool m_fullscreen = false;
    bool m_fullscreenChanging = false;
    bool m_controlsVisible = true;
    int m_attempt = 0;
    std::deque<OpenRequest> m_openQueue;
    bool m_openChainRunning = false;
    bool m_opening = false;
    // Errors of the load this open started are kept; earlier ones belong to the replaced load.
    bool m_openLoadIssued = false;
    std::optional<QString> m_openError;
    std::optional<QElapsedTimer> m_bufferingSince;
    std::chrono::milliseconds m_resumePosition{0};
    int m_urlIndex = 0;
    QString m_aspect = QStringLiteral("automatic");
    bool m_preferredTracksApplied = false;
    double m_lastVolume = fallbackVolume;
    // Volume reports count once the player has taken the volume the page set at start.
    std::optional<double> m_startVolume;
    // The pending resume question: the saved position, answered through answerResume.
    std::optional<std::chrono::milliseconds> m_resumeQuestion;
    std::optional<bool> m_resumeAnswer;
    QList<TrackSheetRow> m_audioSheet;
    QList<TrackSheetRow> m_subtitleSheet;
    QList<StreamDetailRow> m_streamDetails;
};

} // namespace solvanta
