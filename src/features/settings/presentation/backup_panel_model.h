#pragma once

#include "core/json/json_value.h"

#include <QDate>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QUrl>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

namespace solvanta {

// The export and restore flows of the backup panel, one step at a time. The page shows the dialog
// that belongs to the current step and hands each answer back; answers that do not fit the step
// (a dialog closed after the flow moved on) are ignored.
//
// Export: ExportPassword -> ExportFile -> Exporting. Restore: RestoreFile -> RestorePassword ->
// Reading -> Confirm -> Staging. Any cancel ends the flow quietly; any failure ends it with the
// transient message "backupWriteError" (export) or "backupReadError" (restore); a staged restore
// replaces the buttons with the restart note for the life of this panel. A password is held only
// while its operation runs and dropped when it ends.
class BackupPanelModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(Step step READ step NOTIFY stepChanged FINAL)
    Q_PROPERTY(bool busy READ busy NOTIFY stepChanged FINAL)
    // The dialog the current step shows; every other dialog of the panel is closed.
    Q_PROPERTY(Dialog dialog READ dialog NOTIFY stepChanged FINAL)
    // Whether the password dialog asks for a new password (export: twice, with the length rule).
    Q_PROPERTY(bool newPassword READ newPassword NOTIFY stepChanged FINAL)
    Q_PROPERTY(bool restartPending READ restartPending NOTIFY restartPendingChanged FINAL)
    // The key of the transient bar's text, empty while none is shown.
    Q_PROPERTY(QString messageKey READ messageKey NOTIFY messageKeyChanged FINAL)
    // How long the transient bar stays, in milliseconds.
    Q_PROPERTY(
        int messageDuration READ messageDuration WRITE setMessageDuration NOTIFY messageDurationChanged FINAL)
    // Number of playlists in the backup awaiting confirmation.
    Q_PROPERTY(int restoreCount READ restoreCount NOTIFY stepChanged FINAL)
    // The save dialog's suggestion, "Solvanta-" + local date + ".svbackup", in the documents folder.
    Q_PROPERTY(QString suggestedFileName READ suggestedFileName NOTIFY stepChanged FINAL)
    Q_PROPERTY(QUrl suggestedFile READ suggestedFile NOTIFY stepChanged FINAL)
    Q_PROPERTY(QUrl startFolder READ startFolder CONSTANT FINAL)
    // The file type of both dialogs: "Solvanta Backup (*.svbackup)", suffix "svbackup".
    Q_PROPERTY(QStringList nameFilters READ nameFilters CONSTANT FINAL)
    Q_PROPERTY(QString fileSuffix READ fileSuffix CONSTANT FINAL)
    // Larger chosen files are refused before the password is asked (16 MiB).
    Q_PROPERTY(
        qint64 fileSizeLimit READ fileSizeLimit WRITE setFileSizeLimit NOTIFY fileSizeLimitChanged FINAL)

public:
    enum class Step {
        Idle,
        ExportPassword,
        ExportFile,
        Exporting,
        RestoreFile,
        RestorePassword,
        Reading,
        Confirm,
        Staging
    };
    Q_ENUM(Step)
    // Named apart from the steps: QML also knows enum values unscoped, and "Confirm" would clash.
    enum class Dialog { NoDialog, PasswordDialog, SaveFileDialog, OpenFileDialog, ConfirmDialog };
    Q_ENUM(Dialog)

    static constexpr qint64 defaultFileSizeLimit = 16777216;
    static constexpr int defaultMessageDuration = 4000;

    explicit BackupPanelModel(QObject* parent = nullptr);
    ~BackupPanelModel() override;

    static QString fileNameFor(const QDate& day);

    Step step() const { return m_step; }
    bool busy() const { return m_step != Step::Idle; }
    Dialog dialog() const;
    bool newPassword() const { return m_step == Step::ExportPassword; }
    bool restartPending() const { return m_restartPending; }
    QString messageKey() const { return m_messageKey; }
    int messageDuration() const { return m_messageDuration; }
    void setMessageDuration(int milliseconds);
    int restoreCount() const { return m_restoreCount; }
    QString suggestedFileName() const { return m_suggestedFileName; }
    QUrl suggestedFile() const;
    QUrl startFolder() const;
    QStringList nameFilters() const;
    QString fileSuffix() const;
    qint64 fileSizeLimit() const { return m_fileSizeLimit; }
    void setFileSizeLimit(qint64 bytes);

    // The two buttons; ignored while busy or once a restore is staged.
    Q_INVOKABLE void startExport();
    Q_INVOKABLE void startRestore();
    // The password dialog's answer.
    Q_INVOKABLE void passwordEntered(const QString& password);
    Q_INVOKABLE void passwordCancelled();
    // The file dialog's answer: a local path or a file URL, used as the dialog gives it.
    Q_INVOKABLE void fileChosen(const QVariant& file);
    Q_INVOKABLE void fileCancelled();
    // The restore confirmation's answer; anything but yes stages nothing.
    Q_INVOKABLE void confirmAnswered(bool yes);
    Q_INVOKABLE void dismissMessage();

signals:
    void stepChanged();
    void restartPendingChanged();
    void messageKeyChanged();
    void messageDurationChanged();
    void fileSizeLimitChanged();
    // A flow has ended (cancelled, failed or done); for tests and observers.
    void flowEnded();

private:
    static QCoro::Task<void> runExport(QPointer<BackupPanelModel> self, QString file, QString password);
    static QCoro::Task<void> runRead(QPointer<BackupPanelModel> self, QString file, QString password,
                                     qint64 limit);
    static QCoro::Task<void> runStage(QPointer<BackupPanelModel> self, json::Value payload);

    void setStep(Step step);
    void finish(const QString& messageKey = {});
    void showMessage(const QString& key);
    void dropSecrets();

    Step m_step = Step::Idle;
    bool m_restartPending = false;
    QString m_messageKey;
    int m_messageDuration = defaultMessageDuration;
    QTimer m_messageTimer;
    qint64 m_fileSizeLimit = defaultFileSizeLimit;
    QString m_suggestedFileName;
    // Between the steps of one flow only.
    QString m_exportPassword;
    QString m_restoreFile;
    json::Value m_restorePayload;
    int m_restoreCount = 0;
};

} // namespace solvanta
