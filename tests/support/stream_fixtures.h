#pragma once

#include "domain/models/iptv_entry.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace solvanta::test {

// Tiny test streams made with ffmpeg in a temporary folder, each on first use: four seconds of
// colour bars (320x180, 25 fps) with a tone. Throws std::runtime_error when ffmpeg fails.
class StreamFixtures {
public:
    StreamFixtures();
    StreamFixtures(const StreamFixtures&) = delete;
    StreamFixtures& operator=(const StreamFixtures&) = delete;

    // The folder that holds every fixture (serve it to reach them over HTTP).
    QString folder() const { return m_dir.path(); }

    // "hls/index.m3u8": an HLS media playlist of two 2-second segments.
    QString hlsPlaylist();
    // "single.ts": one MPEG-TS file.
    QString transportStream();
    // "tracks.mkv": 240x180 (4:3) test picture, audio in "eng" then "deu", and an "eng" subtitle
    // that reads "Hello subtitle" for the whole file.
    QString multiTrackFile();
    // "long.mkv": 60 seconds of a small test picture (160x90, 10 fps, a key frame every second)
    // with a tone, so that it also plays without a video output,
    // for starting in the middle.
    QString longFile();
    // "hd.ts": 40 seconds of a moving 1280x720 test picture at 30 fps with sound, as a live HD
    // channel sends it.
    QString hdTransportStream();

private:
    QString make(const QString& relativePath, const QStringList& arguments);
    QTemporaryDir m_dir;
};

// A live channel "Channel <id>" in the group "News" with its address and alternate addresses.
IptvEntry liveChannel(const QString& id, const QString& url, QStringList alternates = {});

} // namespace solvanta::test
