#pragma once

#include "features/player/data/player_tracks.h"
#include "features/player/data/player_video_configuration.h"
#include "features/player/data/stream_http_headers.h"
#include "features/player/data/video_picture_layout.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>
#include <memory>
#include <optional>

struct mpv_event;

namespace solvanta {

class MpvCore;

// Request headers for one media, in the order they are sent: `streamHttpHeaders` of the address.
using PlayerRequestHeaders = QList<HttpHeader>;

struct MpvPlayerSettings {
    // Hardware decoding ("hwdec") and the video track once an output is attached ("vid"): the
    // page passes `playerVideoConfiguration` of the preference as it is when the player is created.
    PlayerVideoConfiguration video = playerVideoConfiguration(true);
    QString audioOutput; // libmpv "ao"; empty keeps libmpv's choice ("null" in tests)
    // How long a load waits for an attached video output to become able to draw before it fails:
    // an output that is hidden, has no size or has no render context never does.
    std::chrono::milliseconds videoOutputWait{10'000};
};

// How one media is opened, besides its address and headers.
struct MediaOpenOptions {
    // Where playback starts; zero starts at the beginning. Part of the load itself, since libmpv
    // refuses a seek until the file has started.
    std::chrono::milliseconds start{0};
    // The entry comes from a local M3U file, whose lines may name local files.
    bool localFilesAllowed = false;
};

// One libmpv player: created idle and paused with the video track off until a video output is
// attached. Every operation returns at once (libmpv runs them in order on its own threads); state
// arrives as notifications, each only when its value changes. Lives on the UI thread.
class MpvPlayer : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool playing READ isPlaying NOTIFY playingChanged)
    Q_PROPERTY(bool completed READ isCompleted NOTIFY completedChanged)
    Q_PROPERTY(bool buffering READ isBuffering NOTIFY bufferingChanged)
    Q_PROPERTY(double volume READ volume NOTIFY volumeChanged)
    Q_PROPERTY(QString subtitleText READ subtitleText NOTIFY subtitleTextChanged)

public:
    // Throws AppError (platform) when libmpv refuses to start or rejects one of the options.
    explicit MpvPlayer(const MpvPlayerSettings& settings = {}, QObject* parent = nullptr);
    ~MpvPlayer() override;

    // Loads the address with these request headers, playing at once or staying paused. The headers
    // are `streamHttpHeaders` of the address before the probe resolved it. With a video output
    // attached whose drawing is not ready yet, the load waits for it, at most `videoOutputWait`.
    // An address libmpv may not be handed (see stream_address_policy.h) is not loaded: the error
    // channel reports it at once.
    void open(const QString& url, const PlayerRequestHeaders& headers, bool play,
              const MediaOpenOptions& options = {});
    void stop();
    void play();
    void pause();
    void togglePlayPause();
    void seek(std::chrono::milliseconds position);
    void setVolume(double volume); // clamped to 0..100
    void selectVideoTrack(const QString& id);
    void selectAudioTrack(const QString& id);
    void selectSubtitleTrack(const QString& id); // "no" turns subtitles off
    // Stops playback and lets go of libmpv; every later call does nothing.
    void release();
    bool isReleased() const { return m_core == nullptr; }

    bool isPlaying() const { return m_playing; }
    bool isCompleted() const { return m_completed; }
    bool isBuffering() const { return m_buffering; }
    double volume() const { return m_volume; }
    std::chrono::milliseconds position() const { return m_position; }
    std::chrono::milliseconds duration() const { return m_duration; }
    int videoWidth() const { return m_videoWidth; }
    int videoHeight() const { return m_videoHeight; }
    const PlayerTrackLists& tracks() const { return m_tracks; }
    const PlayerTrackSelection& selectedTracks() const { return m_selectedTracks; }
    const QString& subtitleText() const { return m_subtitleText; }

    // For the video output: the core it draws from.
    std::shared_ptr<MpvCore> core() const { return m_core; }
    // A video output was attached: loads wait until it reports that it can draw. A player has one
    // output at a time: false, and nothing changes, when another one is attached.
    bool attachVideoOutput(const QObject* output);
    bool hasVideoOutput() const { return m_videoOutput != nullptr; }
    // The attached output can draw now: turn the video track on and run a waiting load.
    void videoOutputReady();
    // The output went away: the video track is off again and loads no longer wait. Another
    // output than the attached one changes nothing.
    void detachVideoOutput(const QObject* output);
    void setPictureLayout(const VideoPictureLayout& layout);

signals:
    void playingChanged(bool playing);
    void completedChanged(bool completed);
    void bufferingChanged(bool buffering);
    void volumeChanged(double volume);
    void tracksChanged();
    void selectedTracksChanged();
    void subtitleTextChanged();
    // Playback (re)starts after a load or a seek: its first frame is about to be shown.
    void playbackRestarted();
    // An error libmpv reported while loading or playing (every one is delivered), or a load the
    // player refused or gave up waiting for; credentials of addresses in it are masked.
    void errorOccurred(const QString& text);

private:
    struct PendingOpen {
        QString url;
        PlayerRequestHeaders headers;
        bool play = false;
        bool localFile = false;
        std::chrono::milliseconds start{0};
    };
    struct WakeupGuard;

    void startLoad(const PendingOpen& open);
    void runPendingOpen();
    void videoOutputWaitEnded();
    void drainEvents();
    void handleEvent(const mpv_event& event);
    void setProperty(const char* name, const QString& value);
    void command(std::initializer_list<QByteArray> arguments);
    void setSelection(QString PlayerTrackSelection::*kind, const char* property, const QString& id);

    std::shared_ptr<MpvCore> m_core;
    std::shared_ptr<WakeupGuard> m_wakeupGuard;
    const QObject* m_videoOutput = nullptr;
    bool m_videoOutputReady = false;
    // Loads handed to libmpv whose file has not started yet: errors logged meanwhile come from the
    // load they replace and are not reported.
    int m_loadsNotStarted = 0;
    // The address of the latest load, to tell its failure from an earlier one's.
    QString m_loadedUrl;
    std::optional<PendingOpen> m_pendingOpen;
    QTimer m_videoOutputWait;

    bool m_playing = false;
    bool m_completed = false;
    bool m_buffering = false;
    double m_volume = 100.0;
    std::chrono::milliseconds m_position{0};
    std::chrono::milliseconds m_duration{0};
    int m_videoWidth = 0;
    int m_videoHeight = 0;
    PlayerTrackLists m_tracks;
    PlayerTrackSelection m_selectedTracks;
    QString m_subtitleText;
};

} // namespace solvanta
