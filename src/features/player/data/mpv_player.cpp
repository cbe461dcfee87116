/*
 * Drives one libmpv core from the UI thread. Requests go out as asynchronous property writes and
 * commands, and the fields behind the getters change later, when drainEvents passes libmpv's
 * reports to handleEvent; the track selection is the exception and is stored at once. A wakeup
 * from a libmpv thread only queues drainEvents on the player's own thread, through WakeupGuard. A
 * load passes from open to startLoad directly, or waits in m_pendingOpen until the attached output
 * is ready, goes away or the timer runs out. Once release has dropped m_core, requests return
 * without effect.
 */
#include "features/player/data/mpv_player.h"

#include "core/app_error.h"
#include "core/text/credential_masking.h"
#include "features/player/data/mpv_core.h"
#include "features/player/data/mpv_names.h"
#include "features/player/data/mpv_track_list.h"
#include "features/player/data/player_error_filter.h"
#include "features/player/data/stream_address_policy.h"

#include <QMetaObject>

#include <mpv/client.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>
#include <vector>

namespace solvanta {

namespace {

// The reply of a load command carries this; a refused load never starts its file.
constexpr quint64 loadCommandReply = 1;

// The ids under which the constructor observes properties; libmpv returns them as reply_userdata
// and handleEvent casts them back. Pause shares the value 1 with loadCommandReply without a clash,
// because handleEvent looks at the event type before it reads the id.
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

// The value owns its bytes because some are converted from settings at run time; the name only
// points to a constant.
struct Option {
    const char* name;
    QByteArray value;
};

// The options every player starts with. "vo" is the render API's own output; "ytdl" is off because
// otherwise every failing address is retried through an external downloader, which turns an error
// that takes milliseconds into one that takes seconds.
std::vector<Option> startOptions(const MpvPlayerSettings& settings) {
    namespace o = mpv::option;
    // Each value is text because the constructor passes it through mpv_set_option_string. Idle
    // keeps the core alive without a file, and keep-open holds a finished file at its end, so that
    // the end-of-file property can be seen as true. The two demuxer limits are 128 * 1024 * 1024
    // bytes, 128 MiB in each direction.
    std::vector<Option> options{
        {o::idle, "yes"},
        {o::pause, "yes"},
        {o::videoTrack, "no"},
        {o::videoOutput, "libmpv"},
        {o::ytdl, "no"},
        {o::hardwareDecoding, settings.video.hwdec.toUtf8()},
        {o::networkTimeout, "5"},
        {o::keepOpen, "yes"},
        {o::cache, "yes"},
        {o::cacheOnDisk, "yes"},
        {o::demuxerMaxBytes, "134217728"},
        {o::demuxerMaxBackBytes, "134217728"},
        // Every load sets the options of its address; until then those of a network stream.
        {o::demuxerLavfOptions, demuxerOptionsFor(StreamAddressKind::Network).toUtf8()},
        {o::hrSeek, "yes"},
        {o::audioDisplay, "no"},
        {o::osc, "no"},
        {o::osdLevel, "0"},
        {o::subtitleAss, "no"},
        {o::subtitleVisibility, "no"},
        {o::secondarySubtitleVisibility, "no"},
        {o::subtitlesFallback, "yes"},
        {o::subtitlesWithMatchingAudio, "yes"},
        {o::scale, "bilinear"},
        {o::downscale, "bilinear"},
        {o::dither, "no"},
        {o::correctDownscaling, "no"},
        {o::linearDownscaling, "no"},
        {o::sigmoidUpscaling, "no"},
        {o::hdrComputePeak, "no"},
        {o::hrSeekFramedrop, "no"},
    };
    if (!settings.audioOutput.isEmpty()) {
        options.push_back({o::audioOutput, settings.audioOutput.toUtf8()});
    }
    return options;
}

// An unavailable property arrives as MPV_FORMAT_NONE without data, so the format must be checked
// before the pointer is read. Unavailable counts as false.
bool flagValue(const mpv_event_property& property) {
    return property.format == MPV_FORMAT_FLAG && *static_cast<int*>(property.data) != 0;
}

// Keeps "no value" apart from a real 0, so that the volume case can leave its field alone.
std::optional<double> doubleValue(const mpv_event_property& property) {
    if (property.format != MPV_FORMAT_DOUBLE) {
        return std::nullopt;
    }
    return *static_cast<double*>(property.data);
}

// Rounds to the nearest millisecond: 12.3456 s becomes 12346 ms. Unavailable, negative, infinite
// and NaN values become 0, which also keeps llround away from input it cannot convert.
std::chrono::milliseconds millisecondsValue(const mpv_event_property& property) {
    const double seconds = doubleValue(property).value_or(0.0);
    if (!std::isfinite(seconds) || seconds <= 0) {
        return std::chrono::milliseconds{0};
    }
    return std::chrono::milliseconds{std::llround(seconds * 1000.0)};
}

// An unavailable size, as with media that has no picture, reads as 0.
int intValue(const mpv_event_property& property) {
    return property.format == MPV_FORMAT_INT64 ? static_cast<int>(*static_cast<int64_t*>(property.data)) : 0;
}

// Fixed notation with a point in every locale and no exponent: 0.125 becomes "0.125000".
QByteArray decimal(double value) {
    return QByteArray::number(value, 'f', 6);
}

// libmpv takes times in seconds: 1500 ms becomes "1.500", and a negative time becomes "0.000".
QByteArray seconds(std::chrono::milliseconds time) {
    return QByteArray::number(static_cast<double>(std::max<qint64>(time.count(), 0)) / 1000.0, 'f', 3);
}

// The node borrows the text, so the bytes must outlive the call that uses the node. The cast is
// needed only because the union member is not const; libmpv does not write to it.
mpv_node stringNode(const char* text) {
    mpv_node node{};
    node.format = MPV_FORMAT_STRING;
    node.u.string = const_cast<char*>(text);
    return node;
}

// Stores the value before it emits, so a slot that reads the getter already sees the new state. An
// equal value emits nothing, which keeps repeated reports from reaching bindings.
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
    // Held by wakeup while it uses the player pointer and by release while it clears it, so
    // release waits for a wakeup that is already running.
    std::mutex mutex;
    MpvPlayer* player = nullptr;
    // True while a drainEvents call is queued. A burst of wakeups then costs one queued call
    // instead of one each.
    std::atomic<bool> scheduled{false};

    static void wakeup(void* data) {
        auto* guard = static_cast<WakeupGuard*>(data);
        std::lock_guard lock(guard->mutex);
        // The null check comes first, so a wakeup after release does not touch the flag.
        if (guard->player == nullptr || guard->scheduled.exchange(true)) {
            return;
        }
        // libmpv forbids calls into its API from this callback, and the player belongs to another
        // thread; the queued call solves both. With the player as context object, Qt drops the
        // call if the player is destroyed first.
        MpvPlayer* player = guard->player;
        QMetaObject::invokeMethod(
            player, [player] { player->drainEvents(); }, Qt::QueuedConnection);
    }
};

// The order matters: options are set before mpv_initialize, properties are observed after it, and
// the wakeup callback comes last.
MpvPlayer::MpvPlayer(const MpvPlayerSettings& settings, QObject* parent)
    : QObject(parent)
    , m_core(MpvCore::create())
    , m_wakeupGuard(std::make_shared<WakeupGuard>()) {
    // Only remembered here. The core starts with the video track off, and videoOutputReady applies
    // this choice.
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
    // Warnings too: the HTTP layer reports a refused request's status only as a warning.
    mpv_request_log_messages(handle, mpv::log::warningLevel);
    if (mpv_initialize(handle) < 0) {
        throw AppError::platform(QStringLiteral("player_unavailable"),
                                 QStringLiteral("The video player could not be started"));
    }
    // Observing also makes libmpv report the current value once, so the fields get their first
    // state without a separate read.
    const auto observe = [handle](ObservedProperty id, const char* name, mpv_format format) {
        mpv_observe_property(handle, static_cast<quint64>(id), name, format);
    };
    namespace p = mpv::property;
    observe(ObservedProperty::Pause, p::pause, MPV_FORMAT_FLAG);
    observe(ObservedProperty::EofReached, p::eofReached, MPV_FORMAT_FLAG);
    observe(ObservedProperty::PausedForCache, p::pausedForCache, MPV_FORMAT_FLAG);
    observe(ObservedProperty::Volume, p::volume, MPV_FORMAT_DOUBLE);
    observe(ObservedProperty::TrackList, p::trackList, MPV_FORMAT_NODE);
    observe(ObservedProperty::TimePosition, p::timePosition, MPV_FORMAT_DOUBLE);
    observe(ObservedProperty::Duration, p::duration, MPV_FORMAT_DOUBLE);
    observe(ObservedProperty::Width, p::width, MPV_FORMAT_INT64);
    observe(ObservedProperty::Height, p::height, MPV_FORMAT_INT64);
    observe(ObservedProperty::SubtitleText, p::subtitleText, MPV_FORMAT_STRING);
    // Set before the callback is installed, because a wakeup that finds null here is dropped. No
    // lock is needed yet, as no other thread knows the guard.
    m_wakeupGuard->player = this;
    mpv_set_wakeup_callback(handle, &WakeupGuard::wakeup, m_wakeupGuard.get());

    m_videoOutputWait.setSingleShot(true);
    // A coarse Qt timer may be off by 5 %, which is half a second for the default wait of 10 s.
    m_videoOutputWait.setTimerType(Qt::PreciseTimer);
    m_videoOutputWait.setInterval(settings.videoOutputWait);
    connect(&m_videoOutputWait, &QTimer::timeout, this, &MpvPlayer::videoOutputWaitEnded);
}

// Harmless after an earlier release, which leaves no core. Otherwise it detaches the callback
// before the guard and the other members are destroyed.
MpvPlayer::~MpvPlayer() {
    release();
}

void MpvPlayer::open(const QString& url, const PlayerRequestHeaders& headers, bool play,
                     const MediaOpenOptions& options) {
    if (!m_core) {
        return;
    }
    // The newest open wins: a load still waiting is dropped even if the new address is then
    // refused. A refusal sends nothing to libmpv, so media already loaded stays as it is.
    m_pendingOpen.reset();
    m_videoOutputWait.stop();
    const StreamAddressKind kind = streamAddressKind(url, options.localFilesAllowed);
    if (kind == StreamAddressKind::Refused) {
        emit errorOccurred(refusedStreamAddressMessage(url));
        return;
    }
    PendingOpen open{url, headers, play, kind == StreamAddressKind::LocalFile, options.start};
    // Without any attached output the load starts at once with the video track off. Only an output
    // that is attached but not ready makes it wait.
    if (m_videoOutput != nullptr && !m_videoOutputReady) {
        // A video output without a render context fails local files ("No render context set").
        m_pendingOpen = std::move(open);
        m_videoOutputWait.start();
        return;
    }
    startLoad(open);
}

// Called when the output becomes ready and when it is detached; without a waiting load it only
// stops the timer.
void MpvPlayer::runPendingOpen() {
    m_videoOutputWait.stop();
    if (m_pendingOpen) {
        PendingOpen open = std::move(*m_pendingOpen);
        m_pendingOpen.reset();
        startLoad(open);
    }
}

// Gives the waiting load up for good: an output that becomes ready later finds nothing to run. The
// load is cleared before the signal, so a slot may call open again without its new load being
// wiped.
void MpvPlayer::videoOutputWaitEnded() {
    if (!m_pendingOpen) {
        return;
    }
    m_pendingOpen.reset();
    // Converted to fractional seconds for the message: 10000 ms prints as "10" and 2500 ms as
    // "2.5".
    const auto waited =
        std::chrono::duration_cast<std::chrono::duration<double>>(m_videoOutputWait.intervalAsDuration());
    emit errorOccurred(QStringLiteral("Video output timeout: no picture area could draw within %1 s "
                                      "(the video area is hidden, has no size or cannot draw)")
                           .arg(waited.count(), 0, 'g', 3));
}

// Headers, demuxer options and pause state are sent before the load command. libmpv handles the
// requests in order, so they are in force when the file opens.
void MpvPlayer::startLoad(const PendingOpen& open) {
    // A node array keeps each header whole; a plain string would be split at every comma, which
    // breaks a user agent that contains one.
    std::vector<QByteArray> lines;
    lines.reserve(open.headers.size());
    for (const auto& [name, value] : open.headers) {
        lines.push_back(name.toUtf8() + ": " + value.toUtf8());
    }
    // The nodes point into the strings of "lines", which is complete by now and must live until
    // the property call has copied them.
    std::vector<mpv_node> items(lines.size());
    for (size_t i = 0; i < lines.size(); ++i) {
        items[i].format = MPV_FORMAT_STRING;
        items[i].u.string = lines[i].data();
    }
    // Without headers this is an array of length 0, which still has to be sent: it replaces the
    // headers of the previous load.
    mpv_node_list list{};
    list.num = static_cast<int>(items.size());
    list.values = items.data();
    mpv_node headerNode{};
    headerNode.format = MPV_FORMAT_NODE_ARRAY;
    headerNode.u.list = &list;
    mpv_set_property_async(m_core->handle(), 0, mpv::property::httpHeaderFields, MPV_FORMAT_NODE,
                           &headerNode);
    setProperty(
        mpv::property::demuxerLavfOptions,
        demuxerOptionsFor(open.localFile ? StreamAddressKind::LocalFile : StreamAddressKind::Network));
    setProperty(mpv::property::pause, open.play ? QStringLiteral("no") : QStringLiteral("yes"));

    // Named arguments: the position of the per-file options differs between libmpv versions.
    const QByteArray url = open.url.toUtf8();
    // A start of 90000 ms gives the option name followed by "=90.000". With a start of zero or
    // less the options argument is left out altogether.
    const QByteArray fileOptions = open.start > std::chrono::milliseconds::zero()
                                       ? QByteArray(mpv::option::start) + '=' + seconds(open.start)
                                       : QByteArray();
    // Keys and values are parallel arrays: entry i of one belongs to entry i of the other, so
    // anything added to one must be added to the other at the same place.
    std::vector<const char*> keys{mpv::command::nameKey, mpv::command::urlKey, mpv::command::flagsKey};
    std::vector<mpv_node> values{stringNode(mpv::command::loadFile), stringNode(url.constData()),
                                 stringNode(mpv::command::replace)};
    if (!fileOptions.isEmpty()) {
        keys.push_back(mpv::command::optionsKey);
        values.push_back(stringNode(fileOptions.constData()));
    }
    mpv_node_list arguments{};
    arguments.num = static_cast<int>(values.size());
    arguments.values = values.data();
    arguments.keys = const_cast<char**>(keys.data());
    mpv_node commandNode{};
    commandNode.format = MPV_FORMAT_NODE_MAP;
    commandNode.u.list = &arguments;
    // handleEvent takes this back when the file starts or the load command fails. Until then it
    // discards log messages.
    ++m_loadsNotStarted;
    m_loadedUrl = open.url;
    mpv_command_node_async(m_core->handle(), loadCommandReply, &commandNode);
}

void MpvPlayer::stop() {
    if (!m_core) {
        return;
    }
    // Without this, a waiting load would start after the stop as soon as its output became ready.
    m_pendingOpen.reset();
    m_videoOutputWait.stop();
    command({mpv::command::stop});
}

// Does not touch m_playing; that follows when libmpv reports the pause property, and the same
// holds for pause and togglePlayPause.
void MpvPlayer::play() {
    setProperty(mpv::property::pause, QStringLiteral("no"));
}

void MpvPlayer::pause() {
    setProperty(mpv::property::pause, QStringLiteral("yes"));
}

void MpvPlayer::togglePlayPause() {
    // libmpv flips its own value, so the result is right even if m_playing has not caught up with
    // an earlier request.
    command({mpv::command::cycle, mpv::property::pause});
}

// Measured from the start of the media. A negative position seeks to 0; the end is not checked
// here.
void MpvPlayer::seek(std::chrono::milliseconds position) {
    command({mpv::command::seek, seconds(position), mpv::command::absolute});
}

void MpvPlayer::setVolume(double volume) {
    // std::clamp would let NaN through, so non-finite input becomes 0 first. 150 is sent as
    // "100.000000".
    const double clamped = std::isfinite(volume) ? std::clamp(volume, 0.0, 100.0) : 0.0;
    setProperty(mpv::property::volume, QString::fromLatin1(decimal(clamped)));
}

void MpvPlayer::selectVideoTrack(const QString& id) {
    // The video track stays off until the output can draw; the choice is applied then.
    setSelection(&PlayerTrackSelection::video, m_videoOutputReady ? mpv::property::videoTrack : nullptr, id);
}

void MpvPlayer::selectAudioTrack(const QString& id) {
    setSelection(&PlayerTrackSelection::audio, mpv::property::audioTrack, id);
}

void MpvPlayer::selectSubtitleTrack(const QString& id) {
    setSelection(&PlayerTrackSelection::subtitle, mpv::property::subtitleTrack, id);
}

// Shared by the three track kinds: "kind" picks the field, and a null property means remember the
// choice without sending it. The property is sent even if the id is unchanged; only the signal
// depends on a difference. An empty id is ignored, as "no" is the way to turn a track off.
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

// Works in a fixed order: cancel the waiting load, cut off wakeups, stop playback, then drop the
// core. A drainEvents call that is still queued finds no core and returns.
void MpvPlayer::release() {
    if (!m_core) {
        return;
    }
    m_pendingOpen.reset();
    m_videoOutputWait.stop();
    mpv_handle* handle = m_core->handle();
    mpv_set_wakeup_callback(handle, nullptr, nullptr);
    {
        std::lock_guard lock(m_wakeupGuard->mutex);
        m_wakeupGuard->player = nullptr;
    }
    // A video output may still hold the core for a moment; the picture and sound stop now.
    const char* stopCommand[] = {mpv::command::stop, nullptr};
    // Unlike command(), this call returns only after libmpv has carried out the stop, so playback
    // has ended before the reference is dropped.
    mpv_command(handle, stopCommand);
    // Drops only this player's share; the core lives on while someone still holds a pointer from
    // core().
    m_core.reset();
}

// Attaching the same output again succeeds and resets its readiness, so it has to report through
// videoOutputReady once more before loads stop waiting.
bool MpvPlayer::attachVideoOutput(const QObject* output) {
    if (output == nullptr || (m_videoOutput != nullptr && m_videoOutput != output)) {
        return false;
    }
    // Kept only as an identity to compare with; the player never dereferences it.
    m_videoOutput = output;
    m_videoOutputReady = false;
    return true;
}

// Turns the track on before it runs the waiting load, so that load begins with its picture
// enabled. A repeated report changes nothing.
void MpvPlayer::videoOutputReady() {
    if (!m_core || m_videoOutput == nullptr || m_videoOutputReady) {
        return;
    }
    m_videoOutputReady = true;
    setProperty(mpv::property::videoTrack, m_selectedTracks.video);
    runPendingOpen();
}

void MpvPlayer::detachVideoOutput(const QObject* output) {
    if (output == nullptr || output != m_videoOutput) {
        return;
    }
    m_videoOutput = nullptr;
    m_videoOutputReady = false;
    setProperty(mpv::property::videoTrack, QStringLiteral("no"));
    // With no output left there is nothing to wait for, so a waiting load starts now without a
    // picture instead of running into the timeout.
    runPendingOpen();
}

void MpvPlayer::setPictureLayout(const VideoPictureLayout& layout) {
    namespace p = mpv::property;
    setProperty(p::keepAspect, layout.keepAspect ? QStringLiteral("yes") : QStringLiteral("no"));
    setProperty(p::panScan, QString::fromLatin1(decimal(layout.panScan)));
    // "downscale-big" shows the picture at its own size unless it exceeds the area: in 1920x1080,
    // a 1280x720 picture stays that size while a 3840x2160 one is shrunk.
    setProperty(p::videoUnscaled,
                layout.neverEnlarge ? QStringLiteral("downscale-big") : QStringLiteral("no"));
    setProperty(p::marginRatioLeft, QString::fromLatin1(decimal(layout.marginLeft)));
    setProperty(p::marginRatioTop, QString::fromLatin1(decimal(layout.marginTop)));
    setProperty(p::marginRatioRight, QString::fromLatin1(decimal(layout.marginRight)));
    setProperty(p::marginRatioBottom, QString::fromLatin1(decimal(layout.marginBottom)));
}

void MpvPlayer::setProperty(const char* name, const QString& value) {
    if (!m_core) {
        return;
    }
    QByteArray text = value.toUtf8();
    // For MPV_FORMAT_STRING libmpv expects the address of a char pointer, not the characters. It
    // copies the text before returning, so the local buffer may go.
    char* data = text.data();
    mpv_set_property_async(m_core->handle(), 0, name, MPV_FORMAT_STRING, &data);
}

// The byte arrays live until the caller's full expression ends, so the borrowed pointers are valid
// during the call. libmpv finds the end of the arguments by the null pointer, hence the extra
// slot.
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
    // Cleared before reading, so an event that arrives during the loop can queue another drain.
    // Cleared afterwards, a wakeup just before the end would be swallowed and its event left
    // lying.
    m_wakeupGuard->scheduled.store(false);
    // Checked on every round because a slot called from handleEvent may release the player.
    while (m_core) {
        // A timeout of 0 makes this return at once instead of blocking the UI thread. The event is
        // valid only until the next call.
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
        if (m_loadsNotStarted > 0) {
            return;
        }
        // A message is reported only if playerErrorText yields a text for it and that text does
        // not name an address other than the latest load's.
        if (auto text = playerErrorText(message->prefix, message->level, message->text);
            text && !namesAnotherAddress(*text, m_loadedUrl)) {
            // libmpv names the address it failed on, and an Xtream address holds the account.
            emit errorOccurred(text::maskedCredentials(*text));
        }
        return;
    }
    if (event.event_id == MPV_EVENT_PLAYBACK_RESTART) {
        emit playbackRestarted();
        return;
    }
    // A successful load reply is deliberately not counted, since the file's start follows it;
    // counting both would subtract 2 for one load.
    if (event.event_id == MPV_EVENT_START_FILE ||
        (event.event_id == MPV_EVENT_COMMAND_REPLY && event.reply_userdata == loadCommandReply &&
         event.error < 0)) {
        // Never below 0: from -1 the next load would only reach 0, and errors of the media it
        // replaces would be reported.
        m_loadsNotStarted = std::max(m_loadsNotStarted - 1, 0);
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
        // An unavailable volume keeps the last known one, whereas an unavailable flag falls back
        // to false.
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
        // Position, duration and picture size are stored without a signal, so readers have to ask
        // the getters.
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
        // Stays empty when libmpv has no subtitle text, which clears the previous line.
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
