#pragma once

#include <QProcess>
#include <QStringList>

namespace solvanta::screenshots {

// Makes a test clip at `path` from ffmpeg's own sources: a moving test picture with a tone, H.264
// and AAC. `inputs` add sources, `outputOptions` stand before the codecs (length, mapping,
// metadata). Waits at most two minutes.
inline bool makeTestClip(const QString& path, const QStringList& inputs, const QStringList& outputOptions) {
    QStringList args{QStringLiteral("-hide_banner"),
                     QStringLiteral("-loglevel"),
                     QStringLiteral("error"),
                     QStringLiteral("-nostdin"),
                     QStringLiteral("-y"),
                     QStringLiteral("-f"),
                     QStringLiteral("lavfi"),
                     QStringLiteral("-i"),
                     QStringLiteral("testsrc2=size=1280x720:rate=25")};
    args << inputs << outputOptions;
    args << QStringLiteral("-c:v") << QStringLiteral("libx264") << QStringLiteral("-preset")
         << QStringLiteral("ultrafast") << QStringLiteral("-pix_fmt") << QStringLiteral("yuv420p")
         << QStringLiteral("-c:a") << QStringLiteral("aac") << path;
    QProcess ffmpeg;
    ffmpeg.setProcessChannelMode(QProcess::MergedChannels);
    ffmpeg.start(QStringLiteral("ffmpeg"), args);
    return ffmpeg.waitForFinished(120000) && ffmpeg.exitCode() == 0;
}

} // namespace solvanta::screenshots
