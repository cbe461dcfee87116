#include "features/player/data/mpv_player.h"

#include "core/app_error.h"
#include "features/player/data/mpv_core.h"
#include "features/player/data/mpv_track_list.h"
#include "features/player/data/player_error_filter.h"

#include <QMetaObject>

#include <mpv/client.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>
#include <vector>

namespace solvanta {

namespace {

enum class ObservedProperty : quint64 {
    Pause = 1,
    EofReached,
    PausedForCache,
    Volume,
    TrackList,
    TimePosition,
    Duration,
    Width,
    Height,
    SubtitleText,
};

struct Option {
    const char* name;
    QByteArray value;
};

// The options every player starts with. "vo" is the render API's own output; "ytdl" is off because
// otherwise every failing address is retried through an external downloader, which turns an error
// that takes milliseconds into one that takes seconds.
std::vector<Option> startOptions(const MpvPlayerSettings& settings) {
    std::vector<Option> options{
        {"idle", "yes"},
        {"pause", "yes"},
        {"vid", "no"},
        {"vo", "libmpv"},
        {"ytdl", "no"},
        {"hwdec", settings.video.hwdec.toUtf8()},
        {"network-timeout", "5"},
        {"keep-open", "yes"},
        {"cache", "yes"},
        {"cache-on-disk", "yes"},
        {"demuxer-max-bytes", "134217728"},
        {"demuxer-max-back-bytes", "134217728"},
        {"demuxer-lavf-o", "seg_max_retry=5,strict=experimental,allowed_extensions=ALL,"
                           "protocol_whitelist=[udp,rtp,tcp,tls,data,file,http,https,crypto]"},
        {"hr-seek", "yes"},
        {"audio-display", "no"},
        {"osc", "no"},
        {"osd-level", "0"},
        {"sub-ass", "no"},
        {"sub-visibility", "no"},
        {"secondary-sub-visibility", "no"},
        {"subs-fallback", "yes"},
        {"subs-with-matching-audio", "yes"},
        {"scale", "bilinear"},
        {"dscale", "bilinear"},
        {"dither", "no"},
        {"correct-downscaling", "no"},
        {"linear-downscaling", "no"},
        {"sigmoid-upscaling", "no"},
        {"hdr-compute-peak", "no"},
        {"hr-seek-framedrop", "no"},
    };
    if (!settings.audioOutput.isEmpty()) {
        options.push_back({"ao", settings.audioOutput.toUtf8()});
    }
    return options;
}

bool flagValue(const mpv_event_property& property) {
    return property.format == MPV_FORMAT_FLAG && *static_cast<int*>(property.data) != 0;
}

std::optional<double> doubleValue(const mpv_event_property& property) {
    if (property.format != MPV_FORMAT_DOUBLE) {
        return std::nullopt;
    }
    return *static_cast<double*>(property.data);
}

std::chrono::milliseconds millisecondsValue(const mpv_event_property& property) {
    const double seconds = doubleValue(property).value_or(0.0);
    if (!std::isfinite(seconds) || seconds <= 0) {
        return std::chrono::milliseconds{0};
    }
    return std::chrono::milliseconds{std::llround(seconds * 1000.0)};
}

int intValue(const mpv_event_property& property) {
    return property.format == MPV_FORMAT_INT64 ? static_cast<int>(*static_cast<int64_t*>(property.data)) : 0;
}

QByteArray decimal(double value) {
    return QByteArray::number(value, 'f', 6);
}

template <typename T, typename Signal>
void assignAndNotify(MpvPlayer* player, T& field, T value, Signal signal) {
    if (field == value) {
        return;
    }
    field = std::move(value);
    emit(player->*signal)(field);
}

} // namespace

// Lets libmpv's wakeup callback, which runs on one of its threads, reach the player only while it
// exists: the player clears the pointer under the lock before it lets go of libmpv.
struct MpvPlayer::WakeupGuard {
    std::mutex mutex;
    MpvPlayer* player = nullptr;
    std::atomic<bool> scheduled{false};

    static void wakeup(void* data) {
        auto* guard = static_cast<WakeupGuard*>(data);
        std::lock_guard lock(guard->mutex);
        if (guard->player == nullptr || guard->scheduled.exchange(true)) {
            return;
        }
        MpvPlayer* player = guard->player;
        QMetaObject::invokeMethod(
            player, [player] { player->drainEvents(); }, Qt::QueuedConnection);
    }
};

MpvPlayer::MpvPlayer(const MpvPlayerSettings& settings, QObject* parent)
    : QObject(parent)
    , m_core(MpvCore::create())
    , m_wakeupGuard(std::make_shared<WakeupGuard>()) {
    m_selectedTracks.video = settings.video.vid;
    mpv_handle* handle = m_core->handle();
    for (const Option& option : startOptions(settings)) {
        const int result = mpv_set_option_string(handle, option.name, option.value.constData());
        // An option this libmpv does not have yet (such as "subs-fallback" before 0.36) is left out;
        // a value it rejects is a fault.
        if (result < 0 && result != MPV_ERROR_OPTION_NOT_FOUND) {
            throw AppError::platform(
                QStringLiteral("player_option_rejected"),
                QStringLiteral("The video player rejected the option %1=%2")
                    .arg(QString::fromUtf8(option.name), QString::fromUtf8(option.value)));
        }
    }
    mpv_request_log_messages(handle, "error");
    if (mpv_initialize(handle) < 0) {
        throw AppError::platform(QStringLiteral("player_unavailable"),
                                 QStringLiteral("The video player could not be started"));
    }
    const auto observe = [handle](ObservedProperty id, const char* name, mpv_format format) {
        mpv_observe_property(handle, static_cast<quint64>(id), name, format);
    };
    observe(ObservedProperty::Pause, "pause", MPV_FORMAT_FLAG);
    observe(ObservedProperty::EofReached, "eof-reached", MPV_FORMAT_FLAG);
    observe(ObservedProperty::PausedForCache, "paused-for-cache", MPV_FORMAT_FLAG);
    observe(ObservedProperty::Volume, "volume", MPV_FORMAT_DOUBLE);
    observe(ObservedProperty::TrackList, "track-list", MPV_FORMAT_NODE);
    observe(ObservedProperty::TimePosition, "time-pos", MPV_FORMAT_DOUBLE);
    observe(ObservedProperty::Duration, "duration", MPV_FORMAT_DOUBLE);
    observe(ObservedProperty::Width, "width", MPV_FORMAT_INT64);
    observe(ObservedProperty::Height, "height", MPV_FORMAT_INT64);
    observe(ObservedProperty::SubtitleText, "sub-text", MPV_FORMAT_STRING);
    m_wakeupGuard->player = this;
    mpv_set_wakeup_callback(handle, &WakeupGuard::wakeup, m_wakeupGuard.get());
}

MpvPlayer::~MpvPlayer() {
    release();
}

void MpvPlayer::open(const QString& url, const PlayerRequestHeaders& headers, bool play) {
    if (!m_core) {
        return;
    }
    PendingOpen open{url, headers, play};
    if (m_videoOutputAttached && !m_videoOutputReady) {
        // A video output without a render context fails local files ("No render context set").
        m_pendingOpen = std::move(open);
        return;
    }
    m_pendingOpen.reset();
    startLoad(open);
}

void MpvPlayer::startLoad(const PendingOpen& open) {
    // A node array keeps each header whole; a plain string would be split at every comma, which
    // breaks a user agent that contains one.
    std::vector<QByteArray> lines;
    lines.reserve(open.headers.size());
    for (const auto& [name, value] : open.headers) {
        lines.push_back(name.toUtf8() + ": " + value.toUtf8());
    }
    std::vector<mpv_node> items(lines.size());
    for (size_t i = 0; i < lines.size(); ++i) {
        items[i].format = MPV_FORMAT_STRING;
        items[i].u.string = lines[i].data();
    }
    mpv_node_list list{};
    list.num = static_cast<int>(items.size());
    list.values = items.data();
    mpv_node headerNode{};
    headerNode.format = MPV_FORMAT_NODE_ARRAY;
    headerNode.u.list = &list;
    mpv_set_property_async(m_core->handle(), 0, "http-header-fields", MPV_FORMAT_NODE, &headerNode);
    setProperty("pause", open.play ? QStringLiteral("no") : QStringLiteral("yes"));
    command({"loadfile", open.url.toUtf8(), "replace"});
}

void MpvPlayer::stop() {
    if (!m_core) {
        return;
    }
    m_pendingOpen.reset();
    command({"stop"});
}

void MpvPlayer::play() {
    setProperty("pause", QStringLiteral("no"));
}

void MpvPlayer::pause() {
    setProperty("pause", QStringLiteral("yes"));
}

void MpvPlayer::togglePlayPause() {
    command({"cycle", "pause"});
}

void MpvPlayer::seek(std::chrono::milliseconds position) {
    const double seconds = static_cast<double>(std::max<qint64>(position.count(), 0)) / 1000.0;
    command({"seek", QByteArray::number(seconds, 'f', 3), "absolute"});
}

void MpvPlayer::setVolume(double volume) {
    const double clamped = std::isfinite(volume) ? std::clamp(volume, 0.0, 100.0) : 0.0;
    setProperty("volume", QString::fromLatin1(decimal(clamped)));
}

void MpvPlayer::selectVideoTrack(const QString& id) {
    // The video track stays off until the output can draw; the choice is applied then.
    setSelection(&PlayerTrackSelection::video, m_videoOutputReady ? "vid" : nullptr, id);
}

void MpvPlayer::selectAudioTrack(const QString& id) {
    setSelection(&PlayerTrackSelection::audio, "aid", id);
}

void MpvPlayer::selectSubtitleTrack(const QString& id) {
    setSelection(&PlayerTrackSelection::subtitle, "sid", id);
}

void MpvPlayer::setSelection(QString PlayerTrackSelection::*kind, const char* property, const QString& id) {
    if (!m_core || id.isEmpty()) {
        return;
    }
    if (property != nullptr) {
        setProperty(property, id);
    }
    if (m_selectedTracks.*kind != id) {
        m_selectedTracks.*kind = id;
        emit selectedTracksChanged();
    }
}

void MpvPlayer::release() {
    if (!m_core) {
        return;
    }
    m_pendingOpen.reset();
    mpv_handle* handle = m_core->handle();
    mpv_set_wakeup_callback(handle, nullptr, nullptr);
    {
        std::lock_guard lock(m_wakeupGuard->mutex);
        m_wakeupGuard->player = nullptr;
    }
    // A video output may still hold the core for a moment; the picture and sound stop now.
    mpv_command_string(handle, "stop");
    m_core.reset();
}

void MpvPlayer::attachVideoOutput() {
    m_videoOutputAttached = true;
    m_videoOutputReady = false;
}

void MpvPlayer::videoOutputReady() {
    if (!m_core || !m_videoOutputAttached || m_videoOutputReady) {
        return;
    }
    m_videoOutputReady = true;
    setProperty("vid", m_selectedTracks.video);
    if (m_pendingOpen) {
        PendingOpen open = std::move(*m_pendingOpen);
        m_pendingOpen.reset();
        startLoad(open);
    }
}

void MpvPlayer::detachVideoOutput() {
    m_videoOutputAttached = false;
    m_videoOutputReady = false;
    setProperty("vid", QStringLiteral("no"));
    if (m_pendingOpen) {
        PendingOpen open = std::move(*m_pendingOpen);
        m_pendingOpen.reset();
        startLoad(open);
    }
}

void MpvPlayer::setPictureLayout(const VideoPictureLayout& layout) {
    setProperty("keepaspect", layout.keepAspect ? QStringLiteral("yes") : QStringLiteral("no"));
    setProperty("panscan", QString::fromLatin1(decimal(layout.panScan)));
    setProperty("video-unscaled",
                layout.neverEnlarge ? QStringLiteral("downscale-big") : QStringLiteral("no"));
    setProperty("video-margin-ratio-left", QString::fromLatin1(decimal(layout.marginLeft)));
    setProperty("video-margin-ratio-top", QString::fromLatin1(decimal(layout.marginTop)));
    setProperty("video-margin-ratio-right", QString::fromLatin1(decimal(layout.marginRight)));
    setProperty("video-margin-ratio-bottom", QString::fromLatin1(decimal(layout.marginBottom)));
}

void MpvPlayer::setProperty(const char* name, const QString& value) {
    if (!m_core) {
        return;
    }
    QByteArray text = value.toUtf8();
    char* data = text.data();
    mpv_set_property_async(m_core->handle(), 0, name, MPV_FORMAT_STRING, &data);
}

void MpvPlayer::command(std::initializer_list<QByteArray> arguments) {
    if (!m_core) {
        return;
    }
    std::vector<const char*> argv;
    argv.reserve(arguments.size() + 1);
    for (const QByteArray& argument : arguments) {
        argv.push_back(argument.constData());
    }
    argv.push_back(nullptr);
    mpv_command_async(m_core->handle(), 0, argv.data());
}

void MpvPlayer::drainEvents() {
    m_wakeupGuard->scheduled.store(false);
    while (m_core) {
        mpv_event* event = mpv_wait_event(m_core->handle(), 0);
        if (event == nullptr || event->event_id == MPV_EVENT_NONE) {
            return;
        }
        handleEvent(*event);
    }
}

void MpvPlayer::handleEvent(const mpv_event& event) {
    if (event.event_id == MPV_EVENT_LOG_MESSAGE) {
        const auto* message = static_cast<const mpv_event_log_message*>(event.data);
        if (auto text = playerErrorText(message->prefix, message->level, message->text)) {
            emit errorOccurred(*text);
        }
        return;
    }
    if (event.event_id != MPV_EVENT_PROPERTY_CHANGE) {
        return;
    }
    const auto& property = *static_cast<const mpv_event_property*>(event.data);
    switch (static_cast<ObservedProperty>(event.reply_userdata)) {
    case ObservedProperty::Pause:
        // Before the first report the property is unknown; the player starts paused.
        assignAndNotify(this, m_playing, property.format == MPV_FORMAT_FLAG && !flagValue(property),
                        &MpvPlayer::playingChanged);
        break;
    case ObservedProperty::EofReached:
        assignAndNotify(this, m_completed, flagValue(property), &MpvPlayer::completedChanged);
        break;
    case ObservedProperty::PausedForCache:
        assignAndNotify(this, m_buffering, flagValue(property), &MpvPlayer::bufferingChanged);
        break;
    case ObservedProperty::Volume:
        if (auto volume = doubleValue(property)) {
            assignAndNotify(this, m_volume, *volume, &MpvPlayer::volumeChanged);
        }
        break;
    case ObservedProperty::TrackList: {
        PlayerTrackLists lists;
        if (property.format == MPV_FORMAT_NODE) {
            lists = trackListsFromNode(*static_cast<const mpv_node*>(property.data));
        }
        if (lists != m_tracks) {
            m_tracks = std::move(lists);
            emit tracksChanged();
        }
        break;
    }
    case ObservedProperty::TimePosition:
        m_position = millisecondsValue(property);
        break;
    case ObservedProperty::Duration:
        m_duration = millisecondsValue(property);
        break;
    case ObservedProperty::Width:
        m_videoWidth = intValue(property);
        break;
    case ObservedProperty::Height:
        m_videoHeight = intValue(property);
        break;
    case ObservedProperty::SubtitleText: {
        QString text;
        if (property.format == MPV_FORMAT_STRING) {
            text = QString::fromUtf8(*static_cast<char**>(property.data));
        }
        if (text != m_subtitleText) {
            m_subtitleText = std::move(text);
            emit subtitleTextChanged();
        }
        break;
    }
    }
}

} // namespace solvanta
