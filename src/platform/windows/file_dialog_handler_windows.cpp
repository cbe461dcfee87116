/*
 * Shows a file picker from a separate PowerShell process and answers the channel with the chosen
 * path. The installed handler starts the coroutine openM3uFile() and returns; the coroutine
 * suspends while the dialog is open, so the event loop keeps running. The reply is an error only
 * when the process does not start.
 */
#include "platform/file_dialog_handler.h"

#include "core/channels/method_channel.h"

#include <QProcess>

#include <qcoro/qcoroprocess.h>
#include <qcoro/qcorotask.h>

#include <memory>

namespace solvanta::platform {

namespace {

const QString channelName = QStringLiteral("solvanta/file_dialog");

// The fixed script; no user input reaches the command line.
QString dialogScript() {
    return QStringLiteral(
        "Add-Type -AssemblyName System.Windows.Forms\n"
        "$dialog = New-Object System.Windows.Forms.OpenFileDialog\n"
        "$dialog.Filter = \"M3U Playlists (*.m3u;*.m3u8)|*.m3u;*.m3u8|All files (*.*)|*.*\"\n"
        "$dialog.Multiselect = $false\n"
        "if ($dialog.ShowDialog() -eq [System.Windows.Forms.DialogResult]::OK) {\n"
        "  [Console]::OutputEncoding = [System.Text.Encoding]::UTF8\n"
        "  Write-Output $dialog.FileName\n"
        "}\n");
}

QCoro::Task<void> openM3uFile(channels::Responder respond) {
    // Owned by the coroutine frame, so the process outlives both waits below.
    auto process = std::make_unique<QProcess>();
    process->setProgram(QStringLiteral("powershell.exe"));
    // Windows Forms dialogs need a single-threaded apartment, hence -STA.
    process->setArguments(
        {QStringLiteral("-NoProfile"), QStringLiteral("-STA"), QStringLiteral("-Command"), dialogScript()});
    process->start(QIODevice::ReadOnly);
    const bool started = co_await qCoro(*process).waitForStarted();
    if (!started) {
        respond(channels::MethodReply::error(QStringLiteral("file_dialog_failed"), process->errorString()));
        co_return;
    }
    // -1 turns the timeout off: the user may leave the dialog open for any length of time.
    co_await qCoro(*process).waitForFinished(-1);
    // Write-Output ends the path with a line break, which trimmed() removes. A cancelled dialog
    // prints nothing, so the reply is then a null value.
    const QString chosen = QString::fromUtf8(process->readAllStandardOutput()).trimmed();
    respond(channels::MethodReply::success(chosen.isEmpty() ? QVariant() : QVariant(chosen)));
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
