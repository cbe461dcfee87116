/*
 * Answers "openM3uFile" by running the first installed dialog program as a child process and
 * taking the path from its standard output. The coroutine suspends while the dialog is open, so
 * the event loop keeps running. Each call has its own process and shares nothing with others. A
 * cancelled dialog gives a null value, while a program that is absent or does not start gives an
 * error.
 */
#include "platform/file_dialog_handler.h"

#include "core/channels/method_channel.h"

#include <QProcess>
#include <QStandardPaths>

#include <qcoro/qcoroprocess.h>
#include <qcoro/qcorotask.h>

#include <memory>

namespace solvanta::platform {

namespace {

const QString channelName = QStringLiteral("solvanta/file_dialog");

struct DialogProgram {
    QString name;
    QStringList arguments;
};

// The desktop's dialog programs, GNOME's first; the arguments are fixed.
QList<DialogProgram> dialogPrograms() {
    // The order decides which program is used when both are installed. Each entry reaches the
    // program as one argument without a shell, so spaces, "|" and "*" need no quoting.
    return {
        {QStringLiteral("zenity"),
         {QStringLiteral("--file-selection"), QStringLiteral("--title=M3U-Datei auswaehlen"),
          QStringLiteral("--file-filter=M3U Playlists (*.m3u *.m3u8) | *.m3u *.m3u8 *.M3U *.M3U8"),
          QStringLiteral("--file-filter=All files | *")}},
        {QStringLiteral("kdialog"),
         {QStringLiteral("--title"), QStringLiteral("M3U-Datei auswaehlen"),
          QStringLiteral("--getopenfilename"), QStringLiteral("."),
          QStringLiteral("M3U Playlists (*.m3u *.m3u8);;All files (*)")}},
    };
}

QCoro::Task<void> openM3uFile(channels::Responder respond) {
    for (const DialogProgram& program : dialogPrograms()) {
        const QString path = QStandardPaths::findExecutable(program.name);
        if (path.isEmpty()) {
            continue;
        }
        // Lives in the coroutine frame, so the process survives each suspension and is destroyed
        // when the coroutine ends.
        auto process = std::make_unique<QProcess>();
        process->setProgram(path);
        process->setArguments(program.arguments);
        // Keeps warnings the program prints to standard error out of the path read below.
        process->setProcessChannelMode(QProcess::SeparateChannels);
        process->start(QIODevice::ReadOnly);
        const bool started = co_await qCoro(*process).waitForStarted();
        if (!started) {
            // A failed start ends the call; the next program in the list is not tried.
            respond(
                channels::MethodReply::error(QStringLiteral("file_dialog_failed"), process->errorString()));
            co_return;
        }
        // The user takes as long as he likes.
        co_await qCoro(*process).waitForFinished(-1);
        // The programs end the path with a newline, which trimmed() removes: "/home/u/a.m3u\n"
        // becomes "/home/u/a.m3u".
        const QString chosen = QString::fromUtf8(process->readAllStandardOutput()).trimmed();
        // Both programs end with 1 and print nothing when the dialog is cancelled.
        const bool picked = process->exitStatus() == QProcess::NormalExit && process->exitCode() == 0;
        respond(channels::MethodReply::success(picked && !chosen.isEmpty() ? QVariant(chosen) : QVariant()));
        co_return;
    }
    // Reached when neither program was found in the search path.
    respond(channels::MethodReply::error(QStringLiteral("file_dialog_unavailable"),
                                         QStringLiteral("No file dialog found (install zenity or kdialog)")));
}

} // namespace

void installFileDialogHandler() {
    channels::MethodChannelRegistry::setHandler(
        channelName, [](const QString& method, const QVariant&, channels::Responder respond) {
            if (method != QLatin1String("openM3uFile")) {
                respond(channels::MethodReply::notImplemented());
                return;
            }
            openM3uFile(std::move(respond));
        });
}

} // namespace solvanta::platform
