/*
 * Makes small media files by running ffmpeg, and builds channel entries that can point at them.
 * Each fixture method passes a relative path and an argument list to make(), which returns the
 * existing file or runs ffmpeg and waits for it. The files share one temporary folder, which is
 * removed with the StreamFixtures object, so the returned paths are valid only while that object
 * lives.
 */
#include "support/stream_fixtures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <stdexcept>

namespace solvanta::test {

namespace {

// Both sources are endless; the `-t` in the output options is what ends the file.
const QStringList colourBarsWithTone{
    "-f", "lavfi", "-i", "smptebars=size=320x180:rate=25",
    "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=44100",
};
// These are output options, so they must follow every `-i`. At 25 fps, `-g 50` allows at most 2
// seconds between key frames, which lets the HLS output cut its 4 seconds into two 2-second
// segments.
const QStringList smallH264Aac{
    "-t", "4",        "-c:v",    "libx264", "-preset", "ultrafast", "-g",
    "50", "-pix_fmt", "yuv420p", "-c:a",    "aac",     "-b:a",      "48k",
};

} // namespace

StreamFixtures::StreamFixtures() {
    if (!m_dir.isValid()) {
        throw std::runtime_error("no temporary folder for the stream fixtures");
    }
}

// The last argument must name the same file as `relativePath`, but relative to that file's own
// folder, because ffmpeg runs there: "hls/index.m3u8" goes with "index.m3u8".
QString StreamFixtures::make(const QString& relativePath, const QStringList& arguments) {
    const QString path = m_dir.filePath(relativePath);
    if (QFileInfo::exists(path)) {
        return path;
    }
    // The folder has to exist before the start, as it is also the working directory of the
    // process.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QProcess ffmpeg;
    ffmpeg.setWorkingDirectory(QFileInfo(path).absolutePath());
    ffmpeg.setProcessChannelMode(QProcess::MergedChannels);
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 QStringList{"-hide_banner", "-loglevel", "error", "-nostdin", "-y"} + arguments);
    // Blocks for up to 60 seconds. A normal exit with code 0 is not enough: the expected file must
    // exist too.
    if (!ffmpeg.waitForFinished(60000) || ffmpeg.exitStatus() != QProcess::NormalExit ||
        ffmpeg.exitCode() != 0 || !QFileInfo::exists(path)) {
        throw std::runtime_error("ffmpeg could not make " + relativePath.toStdString() + ": " +
                                 ffmpeg.readAll().toStdString());
    }
    return path;
}

QString StreamFixtures::hlsPlaylist() {
    return make(QStringLiteral("hls/index.m3u8"),
                colourBarsWithTone + smallH264Aac +
                    QStringList{"-f", "hls", "-hls_time", "2", "-hls_list_size", "0", "-hls_playlist_type",
                                "vod", "-hls_segment_filename", "segment%d.ts", "index.m3u8"});
}

QString StreamFixtures::transportStream() {
    return make(QStringLiteral("single.ts"),
                colourBarsWithTone + smallH264Aac + QStringList{"-f", "mpegts", "single.ts"});
}

QString StreamFixtures::multiTrackFile() {
    const QString subtitles = m_dir.filePath(QStringLiteral("tracks.srt"));
    QFile srt(subtitles);
    // The cue lasts until second 9, past the 4-second cut, so the subtitle is on screen to the
    // end.
    if (!srt.open(QIODevice::WriteOnly) ||
        srt.write("1\n00:00:00,000 --> 00:00:09,000\nHello subtitle\n") < 0) {
        throw std::runtime_error("cannot write the subtitle file");
    }
    srt.close();
    // Inputs are numbered in order: 0 picture, 1 the 440 Hz tone, 2 the 880 Hz tone, 3 subtitles.
    // The metadata options count output streams instead, so `s:a:0` (440 Hz) becomes "eng" and
    // `s:a:1` (880 Hz) "deu". Reordering the maps would swap the languages.
    return make(QStringLiteral("tracks.mkv"),
                QStringList{"-f",   "lavfi",   "-i",   "testsrc=size=240x180:rate=25",
                            "-f",   "lavfi",   "-i",   "sine=frequency=440",
                            "-f",   "lavfi",   "-i",   "sine=frequency=880",
                            "-i",   subtitles, "-map", "0:v",
                            "-map", "1:a",     "-map", "2:a",
                            "-map", "3:s"} +
                    smallH264Aac +
                    QStringList{"-c:s", "srt", "-metadata:s:a:0", "language=eng", "-metadata:s:a:1",
                                "language=deu", "-metadata:s:s:0", "language=eng", "tracks.mkv"});
}

QString StreamFixtures::longFile() {
    return make(QStringLiteral("long.mkv"),
                QStringList{"-f",       "lavfi",     "-i",      "testsrc=size=160x90:rate=10",
                            "-f",       "lavfi",     "-i",      "sine=frequency=440:sample_rate=22050",
                            "-t",       "60",        "-c:v",    "libx264",
                            "-preset",  "ultrafast", "-g",      "10",
                            "-pix_fmt", "yuv420p",   "-c:a",    "aac",
                            "-b:a",     "32k",       "long.mkv"});
}

// With `-g 30` at 30 fps a key frame comes at least once a second, so a player joining midway soon
// has a picture.
QString StreamFixtures::hdTransportStream() {
    return make(QStringLiteral("hd.ts"),
                QStringList{"-f",       "lavfi",    "-i",   "testsrc2=size=1280x720:rate=30",
                            "-f",       "lavfi",    "-i",   "sine=frequency=440:sample_rate=48000",
                            "-t",       "40",       "-c:v", "libx264",
                            "-preset",  "veryfast", "-g",   "30",
                            "-pix_fmt", "yuv420p",  "-c:a", "aac",
                            "-b:a",     "96k",      "hd.ts"});
}

IptvEntry liveChannel(const QString& id, const QString& url, QStringList alternates) {
    IptvEntry::Fields fields;
    fields.id = id;
    fields.name = QStringLiteral("Channel ") + id;
    fields.url = url;
    fields.group = QStringLiteral("News");
    fields.type = IptvContentType::live;
    fields.alternateUrls = std::move(alternates);
    return IptvEntry(std::move(fields));
}

} // namespace solvanta::test
