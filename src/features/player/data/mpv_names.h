#pragma once

// Every libmpv name the player uses: options, properties, commands, log modules and track-list
// fields. The player, its video output and their tests spell mpv names only through this table,
// so that a rename in a newer libmpv is one edit and a typo cannot hide in a string literal.
namespace solvanta::mpv {

// Options set before the core starts; several of them are also properties read or set later.
namespace option {
inline constexpr const char* idle = "idle";
inline constexpr const char* pause = "pause";
inline constexpr const char* videoTrack = "vid";
inline constexpr const char* videoOutput = "vo";
inline constexpr const char* audioOutput = "ao";
inline constexpr const char* ytdl = "ytdl";
inline constexpr const char* hardwareDecoding = "hwdec";
inline constexpr const char* networkTimeout = "network-timeout";
inline constexpr const char* keepOpen = "keep-open";
inline constexpr const char* cache = "cache";
inline constexpr const char* cacheOnDisk = "cache-on-disk";
inline constexpr const char* demuxerMaxBytes = "demuxer-max-bytes";
inline constexpr const char* demuxerMaxBackBytes = "demuxer-max-back-bytes";
inline constexpr const char* demuxerLavfOptions = "demuxer-lavf-o";
inline constexpr const char* hrSeek = "hr-seek";
inline constexpr const char* audioDisplay = "audio-display";
inline constexpr const char* osc = "osc";
inline constexpr const char* osdLevel = "osd-level";
inline constexpr const char* subtitleAss = "sub-ass";
inline constexpr const char* subtitleVisibility = "sub-visibility";
inline constexpr const char* secondarySubtitleVisibility = "secondary-sub-visibility";
inline constexpr const char* subtitlesFallback = "subs-fallback";
inline constexpr const char* subtitlesWithMatchingAudio = "subs-with-matching-audio";
inline constexpr const char* scale = "scale";
inline constexpr const char* downscale = "dscale";
inline constexpr const char* dither = "dither";
inline constexpr const char* correctDownscaling = "correct-downscaling";
inline constexpr const char* linearDownscaling = "linear-downscaling";
inline constexpr const char* sigmoidUpscaling = "sigmoid-upscaling";
inline constexpr const char* hdrComputePeak = "hdr-compute-peak";
inline constexpr const char* hrSeekFramedrop = "hr-seek-framedrop";
// Per-file option of "loadfile": where the file starts playing, in seconds.
inline constexpr const char* start = "start";
} // namespace option

// Properties observed, set or read while playing.
namespace property {
inline constexpr const char* pause = option::pause;
inline constexpr const char* idleActive = "idle-active";
inline constexpr const char* eofReached = "eof-reached";
inline constexpr const char* pausedForCache = "paused-for-cache";
inline constexpr const char* volume = "volume";
inline constexpr const char* trackList = "track-list";
inline constexpr const char* timePosition = "time-pos";
inline constexpr const char* duration = "duration";
inline constexpr const char* width = "width";
inline constexpr const char* height = "height";
inline constexpr const char* subtitleText = "sub-text";
inline constexpr const char* httpHeaderFields = "http-header-fields";
inline constexpr const char* demuxerLavfOptions = option::demuxerLavfOptions;
inline constexpr const char* hardwareDecoding = option::hardwareDecoding;
inline constexpr const char* videoTrack = option::videoTrack;
inline constexpr const char* audioTrack = "aid";
inline constexpr const char* subtitleTrack = "sid";
inline constexpr const char* keepAspect = "keepaspect";
inline constexpr const char* panScan = "panscan";
inline constexpr const char* videoUnscaled = "video-unscaled";
inline constexpr const char* marginRatioLeft = "video-margin-ratio-left";
inline constexpr const char* marginRatioTop = "video-margin-ratio-top";
inline constexpr const char* marginRatioRight = "video-margin-ratio-right";
inline constexpr const char* marginRatioBottom = "video-margin-ratio-bottom";
} // namespace property

namespace command {
inline constexpr const char* loadFile = "loadfile";
inline constexpr const char* stop = "stop";
inline constexpr const char* cycle = "cycle";
inline constexpr const char* seek = "seek";
// Named arguments of a command given as a node map.
inline constexpr const char* nameKey = "name";
inline constexpr const char* urlKey = "url";
inline constexpr const char* flagsKey = "flags";
inline constexpr const char* optionsKey = "options";
// Argument values.
inline constexpr const char* replace = "replace";
inline constexpr const char* absolute = "absolute";
} // namespace command

// Modules of log messages, and the level the player asks for.
namespace log {
inline constexpr const char* errorLevel = "error";
inline constexpr const char* warningLevel = "warn";
inline constexpr const char* file = "file";
inline constexpr const char* videoDecoder = "vd";
inline constexpr const char* audioDecoder = "ad";
inline constexpr const char* player = "cplayer";
inline constexpr const char* stream = "stream";
inline constexpr const char* ffmpeg = "ffmpeg";
} // namespace log

// Fields of one entry of the property "track-list", and the values of its "type".
namespace track {
inline constexpr const char* id = "id";
inline constexpr const char* type = "type";
inline constexpr const char* title = "title";
inline constexpr const char* language = "lang";
inline constexpr const char* codec = "codec";
inline constexpr const char* channelLayout = "demux-channels";
inline constexpr const char* channelCount = "demux-channel-count";
inline constexpr const char* videoType = "video";
inline constexpr const char* audioType = "audio";
inline constexpr const char* subtitleType = "sub";
} // namespace track

} // namespace solvanta::mpv
