#pragma once

#include "domain/models/iptv_entry.h"
#include "features/player/data/mpv_player.h"
#include "features/player/data/reconnect_scheduler.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <optional>

namespace solvanta {

class DisplayWakeLock;

// The live TV page's small player: plays the selected channel at once with a libmpv player of its
// own per start, walks the channel's candidate addresses, reconnects by the retry policy and counts
// 30 seconds of buffering as a network time-out. Lighter than the player page: no probe, no resume,
// no track choice.
//
// Every start and every stop takes a new generation, and a start's work (its open, its error and
// buffering notifications, its pending reconnect) goes on only while the generation and the player
// are still the ones that start made, so a late result of an earlier channel does nothing. Keeps the
// display awake while the picture plays and registers its stop with the active playback registry.
// Owned by the page's view model, which hands it the inputs; use on the UI thread.
class LivePreviewController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the live TV page's view model")
    Q_PROPERTY(solvanta::MpvPlayer* player READ player NOTIFY playerChanged FINAL)
    // "empty" (no channel), "waiting" (a channel, not to be played yet), "failed", "starting" (no
    // player yet) or "playing" (the picture, also while it reconnects).
    Q_PROPERTY(QString view READ view NOTIFY changed FINAL)
    Q_PROPERTY(bool hasChannel READ hasChannel NOTIFY changed FINAL)
    Q_PROPERTY(QString channelName READ channelName NOTIFY changed FINAL)
    Q_PROPERTY(QString channelGroup READ channelGroup NOTIFY changed FINAL)
    // The friendly message of the error, a key of the keyed texts.
    Q_PROPERTY(QString friendlyErrorKey READ friendlyErrorKey NOTIFY changed FINAL)
    Q_PROPERTY(bool canOpenInPlayer READ canOpenInPlayer NOTIFY changed FINAL)
    Q_PROPERTY(bool keepsDisplayAwake READ keepsDisplayAwake NOTIFY changed FINAL)

public:
    struct Inputs {
        std::optional<IptvEntry> channel;
        bool autoplay = false;
        bool hardwareAcceleration = true;
        // The channel comes from a local M3U file, whose lines may name local files.
        bool localFilesAllowed = false;
    };

    static constexpr std::chrono::milliseconds bufferingLimit{30000};

    // Player settings and the buffering limit for tests; none restores the preview's own.
    static void setPlayerSettingsOverride(std::optional<MpvPlayerSettings> settings);
    static void setBufferingLimitOverride(std::optional<std::chrono::milliseconds> limit);

    explicit LivePreviewController(QObject* parent = nullptr);
    ~LivePreviewController() override;

    // Nothing happens when the channel id, the hardware decoding and autoplay are all unchanged;
    // otherwise the preview stops (no channel, or no autoplay) or starts the channel afresh.
    void setInputs(Inputs inputs);
    const Inputs& inputs() const { return m_inputs; }

    // The open-in-player action (the full-screen button) and where the watch time goes when the
    // preview is disposed.
    void setOpenAction(std::function<void()> action) { m_openAction = std::move(action); }
    void setWatchTimeAction(std::function<void(std::chrono::milliseconds)> action) {
        m_watchTimeAction = std::move(action);
    }

    // Takes a new generation and stops the player; the registry's stop action.
    QCoro::Task<void> stop();
    // The page goes: reports the time since the first start (once in the preview's life), stops and
    // leaves the registry. Nothing starts afterwards.
    void dispose();

    // Starts the current channel afresh from its first address (the retry button).
    Q_INVOKABLE void retry() { initialize(); }
    Q_INVOKABLE void openInPlayer();

    MpvPlayer* player() const { return m_player; }
    QString view() const;
    bool hasChannel() const { return m_inputs.channel.has_value(); }
    QString channelName() const;
    QString channelGroup() const;
    const std::optional<QString>& error() const { return m_error; }
    QString friendlyErrorKey() const;
    bool canOpenInPlayer() const { return hasChannel() && m_openAction != nullptr; }
    bool keepsDisplayAwake() const;
    int generation() const { return m_generation; }
    int urlIndex() const { return m_run ? m_run->urlIndex : 0; }
    int attempt() const { return m_run ? m_run->attempt : 0; }
    bool isReconnectPending() const { return m_reconnect.isPending(); }

signals:
    void playerChanged();
    void changed();
    // An address was handed to the player.
    void streamOpened(const QString& address);
    // An error the rules took up (for diagnostics and tests).
    void errorHandled(const QString& error);

private:
    // What one start walks through.
    struct Run {
        int generation = 0;
        QPointer<MpvPlayer> player;
        QStringList candidates;
        int urlIndex = 0;
        int attempt = 0;
        bool opening = false;
        std::optional<QString> openError;
    };

    void initialize();
    void stopPlayer();
    bool isCurrent(int generation) const;
    void openUrl(int generation, const QString& address);
    void fail(int generation, const QString& error);
    QCoro::Task<void> reconnectNow(int generation);
    void updateWakeLock();

    Inputs m_inputs;
    std::function<void()> m_openAction;
    std::function<void(std::chrono::milliseconds)> m_watchTimeAction;

    MpvPlayer* m_player = nullptr;
    std::optional<Run> m_run;
    ReconnectScheduler m_reconnect;
    QTimer m_bufferingTimer;
    DisplayWakeLock* m_wakeLock;
    int m_generation = 0;
    std::optional<QString> m_error;
    // Started at the first successful start, never reset.
    QElapsedTimer m_playingSince;
    bool m_disposed = false;
};

} // namespace solvanta
