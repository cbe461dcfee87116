/*
 * Runs backup export and restore as a state machine: m_step says which answer is awaited, and the
 * handlers check it before they act. They move the step on and start runExport, runRead or
 * runStage, coroutines that are not awaited and reach the panel through a QPointer, since it may
 * be gone when they resume. Password, file path and decrypted payload sit in members between steps
 * and are handed to the coroutine that needs them. While the panel exists, a flow ends in finish,
 * which clears this data, returns to Idle and emits flowEnded.
 */
#include "features/settings/presentation/backup_panel_model.h"

#include "core/app_error.h"
#include "core/worker.h"
#include "features/settings/data/backup_envelope.h"
#include "features/settings/data/backup_payload.h"
#include "features/settings/data/portable_backup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace solvanta {

namespace {

const QString fileLabel = QStringLiteral("Solvanta Backup");
// Without the dot; fileNameFor and nameFilters add it themselves.
const QString suffix = QStringLiteral("svbackup");
const QString writeErrorKey = QStringLiteral("backupWriteError");
const QString readErrorKey = QStringLiteral("backupReadError");

// At most `limit` bytes of the file; a longer file fails like an oversized backup text. The bytes
// hold only ciphertext, so they need no wiping.
QByteArray readCapped(const QString& file, qint64 limit) {
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly)) {
        throw AppError::fileSystem(in.errorString(), file);
    }
    // One byte beyond the limit is enough to detect a longer file without reading the rest; with a
    // limit of 16777216 at most 16777217 bytes are read, and a file of exactly the limit passes.
    QByteArray bytes = in.read(limit + 1);
    // A failed read can look like a short or empty file, so the error state is checked before the
    // size.
    if (in.error() != QFileDevice::NoError) {
        throw AppError::fileSystem(in.errorString(), file);
    }
    if (bytes.size() > limit) {
        throw AppError::format(QStringLiteral("Backup too large"));
    }
    return bytes;
}

// The dialog's answer as a local path: file URLs are turned into paths, anything else is taken
// as it stands.
QString localPath(const QVariant& file) {
    if (file.metaType() == QMetaType::fromType<QUrl>()) {
        const QUrl url = file.toUrl();
        return url.isLocalFile() ? url.toLocalFile() : url.toString();
    }
    // An empty answer stays empty here, and fileChosen treats that as a cancel.
    const QString text = file.toString();
    if (text.startsWith(QLatin1String("file:"))) {
        return QUrl(text).toLocalFile();
    }
    return text;
}

} // namespace

BackupPanelModel::BackupPanelModel(QObject* parent)
    : QObject(parent) {
    m_messageTimer.setSingleShot(true);
    connect(&m_messageTimer, &QTimer::timeout, this, &BackupPanelModel::dismissMessage);
}

BackupPanelModel::~BackupPanelModel() {
    dropSecrets();
}

QString BackupPanelModel::fileNameFor(const QDate& day) {
    // The ISO form is year-month-day, so the names sort by day.
    return QStringLiteral("Solvanta-") + day.toString(Qt::ISODate).left(10) + QLatin1Char('.') + suffix;
}

void BackupPanelModel::setMessageDuration(int milliseconds) {
    if (milliseconds == m_messageDuration) {
        return;
    }
    m_messageDuration = milliseconds;
    emit messageDurationChanged();
}

QUrl BackupPanelModel::suggestedFile() const {
    if (m_suggestedFileName.isEmpty()) {
        return {};
    }
    return QUrl::fromLocalFile(QDir(startFolder().toLocalFile()).filePath(m_suggestedFileName));
}

QUrl BackupPanelModel::startFolder() const {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // The platform may report no documents folder, or one that does not exist; the home folder
    // then takes its place.
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        folder = QDir::homePath();
    }
    return QUrl::fromLocalFile(folder);
}

QStringList BackupPanelModel::nameFilters() const {
    return {fileLabel + QStringLiteral(" (*.") + suffix + QLatin1Char(')')};
}

QString BackupPanelModel::fileSuffix() const {
    return suffix;
}

void BackupPanelModel::setFileSizeLimit(qint64 bytes) {
    if (bytes == m_fileSizeLimit) {
        return;
    }
    m_fileSizeLimit = bytes;
    emit fileSizeLimitChanged();
}

void BackupPanelModel::startExport() {
    if (busy() || m_restartPending) {
        return;
    }
    setStep(Step::ExportPassword);
}

void BackupPanelModel::startRestore() {
    if (busy() || m_restartPending) {
        return;
    }
    setStep(Step::RestoreFile);
}

void BackupPanelModel::passwordEntered(const QString& password) {
    if (m_step == Step::ExportPassword) {
        // A password that is too short leaves the step unchanged, so the dialog stays open for
        // another answer.
        if (password.isEmpty() ||
            BackupEnvelope::codePointCount(password) < BackupEnvelope::minPasswordCodePoints) {
            return;
        }
        m_exportPassword = password;
        // Set before setStep, because stepChanged is also the notify signal of the suggested file.
        m_suggestedFileName = fileNameFor(QDate::currentDate());
        setStep(Step::ExportFile);
    } else if (m_step == Step::RestorePassword) {
        if (password.isEmpty()) {
            return;
        }
        // The step changes before the coroutine starts, as runRead discards its result unless the
        // step is Reading.
        setStep(Step::Reading);
        runRead(QPointer<BackupPanelModel>(this), m_restoreFile, password, m_fileSizeLimit);
    }
}

void BackupPanelModel::passwordCancelled() {
    if (m_step == Step::ExportPassword || m_step == Step::RestorePassword) {
        finish();
    }
}

void BackupPanelModel::fileChosen(const QVariant& file) {
    const QString path = localPath(file);
    if (m_step == Step::ExportFile) {
        if (path.isEmpty()) {
            finish();
            return;
        }
        // The exchange empties the member, so during the export the password lives only in the
        // coroutine.
        QString password = std::exchange(m_exportPassword, QString());
        setStep(Step::Exporting);
        runExport(QPointer<BackupPanelModel>(this), path, std::move(password));
    } else if (m_step == Step::RestoreFile) {
        if (path.isEmpty()) {
            finish();
            return;
        }
        // Looked at before a password is asked for: a file this large is no backup of ours.
        const QFileInfo info(path);
        // A missing file passes here and fails when readCapped opens it. readCapped checks the
        // limit again, since the file can grow in between.
        if (info.exists() && info.size() > m_fileSizeLimit) {
            finish(readErrorKey);
            return;
        }
        m_restoreFile = path;
        setStep(Step::RestorePassword);
    }
}

void BackupPanelModel::fileCancelled() {
    if (m_step == Step::ExportFile || m_step == Step::RestoreFile) {
        finish();
    }
}

void BackupPanelModel::confirmAnswered(bool yes) {
    if (m_step != Step::Confirm) {
        return;
    }
    if (!yes) {
        finish();
        return;
    }
    // Leaves a defined empty value in the member, while m_restoreCount keeps its number until
    // finish.
    json::Value payload = std::exchange(m_restorePayload, json::Value());
    setStep(Step::Staging);
    runStage(QPointer<BackupPanelModel>(this), std::move(payload));
}

void BackupPanelModel::dismissMessage() {
    // Reached from the timer and from QML; in the second case the timer is still running and would
    // fire for nothing.
    m_messageTimer.stop();
    if (m_messageKey.isEmpty()) {
        return;
    }
    m_messageKey.clear();
    emit messageKeyChanged();
}

// Static, with parameters by value: the caller's arguments and the panel itself may be gone after
// the first suspension, so the coroutine must own what it uses.
QCoro::Task<void> BackupPanelModel::runExport(QPointer<BackupPanelModel> self, QString file,
                                              QString password) {
    bool saved = false;
    try {
        json::Value payload = co_await BackupPayload::current();
        co_await PortableBackup::exportTo(std::move(file), std::move(payload), std::move(password));
        saved = true;
    } catch (...) {
    }
    // If collecting the payload threw, the password was never moved out and still holds its text.
    password.clear();
    if (self) {
        self->finish(saved ? QStringLiteral("backupSaved") : writeErrorKey);
    }
}

QCoro::Task<void> BackupPanelModel::runRead(QPointer<BackupPanelModel> self, QString file, QString password,
                                            qint64 limit) {
    std::optional<json::Value> payload;
    try {
        // Copies the path and the limit, so the worker thread touches nothing that belongs to the
        // panel.
        auto read = [file, limit] {
            return readCapped(file, limit);
        };
        const QByteArray bytes = co_await runOnWorker(std::move(read));
        payload = co_await PortableBackup::decrypt(QString::fromUtf8(bytes), std::move(password));
    } catch (...) {
    }
    password.clear();
    // The guard is tested first, because the step can be read only through a living panel.
    if (!self || self->m_step != Step::Reading) {
        co_return;
    }
    // Empty after any failure, whether in opening, size check or decryption; all of them show the
    // same message.
    if (!payload) {
        self->finish(readErrorKey);
        co_return;
    }
    // Counted before the payload is moved away, and both members are filled before setStep, whose
    // signal makes QML read restoreCount.
    self->m_restoreCount = static_cast<int>((*payload)["playlists"].size());
    self->m_restorePayload = std::move(*payload);
    self->setStep(Step::Confirm);
}

QCoro::Task<void> BackupPanelModel::runStage(QPointer<BackupPanelModel> self, json::Value payload) {
    bool staged = false;
    try {
        co_await PortableBackup::stage(std::move(payload));
        staged = true;
    } catch (...) {
    }
    if (!self) {
        co_return;
    }
    // Set before finish returns the panel to Idle, so there is no moment in which startExport or
    // startRestore would accept a new flow.
    if (staged && !self->m_restartPending) {
        self->m_restartPending = true;
        emit self->restartPendingChanged();
    }
    self->finish(staged ? QString() : readErrorKey);
}

BackupPanelModel::Dialog BackupPanelModel::dialog() const {
    switch (m_step) {
    case Step::ExportPassword:
    case Step::RestorePassword:
        return Dialog::PasswordDialog;
    case Step::ExportFile:
        return Dialog::SaveFileDialog;
    case Step::RestoreFile:
        return Dialog::OpenFileDialog;
    case Step::Confirm:
        return Dialog::ConfirmDialog;
    // Named one by one instead of using default, so that a compiler checking enum switches can
    // point out a Step added later.
    case Step::Idle:
    case Step::Exporting:
    case Step::Reading:
    case Step::Staging:
        break;
    }
    return Dialog::NoDialog;
}

void BackupPanelModel::setStep(Step step) {
    if (step == m_step) {
        return;
    }
    m_step = step;
    emit stepChanged();
}

// The order matters: the data is cleared before setStep, whose signal announces the changed
// restoreCount and suggested file, and flowEnded comes last, so observers find the panel idle with
// its message already set.
void BackupPanelModel::finish(const QString& messageKey) {
    dropSecrets();
    m_suggestedFileName.clear();
    setStep(Step::Idle);
    if (!messageKey.isEmpty()) {
        showMessage(messageKey);
    }
    emit flowEnded();
}

void BackupPanelModel::showMessage(const QString& key) {
    if (key != m_messageKey) {
        m_messageKey = key;
        emit messageKeyChanged();
    }
    // Restarts the time even when the key is unchanged, so a repeated message stays for the full
    // duration again. A new duration takes effect with the next message.
    m_messageTimer.start(m_messageDuration);
}

// Emits nothing itself, which lets the destructor use it too; finish announces the change through
// setStep.
void BackupPanelModel::dropSecrets() {
    m_exportPassword.clear();
    m_restoreFile.clear();
    m_restorePayload = json::Value();
    m_restoreCount = 0;
}

} // namespace solvanta
