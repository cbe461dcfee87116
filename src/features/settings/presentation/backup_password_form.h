#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace solvanta {

// The rules of the backup password dialog. The passwords themselves stay in the dialog's fields:
// they are handed to submit() for the check and never kept here.
//
// With confirm (export) a password needs at least 12 Unicode code points and an equal repetition;
// without it (restore) any non-empty password passes and the backup itself decides.
class BackupPasswordForm : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool confirm READ confirm WRITE setConfirm NOTIFY confirmChanged FINAL)
    // The key of the text shown under the first field ("backupPasswordInvalid"), empty for none.
    Q_PROPERTY(QString errorKey READ errorKey NOTIFY errorKeyChanged FINAL)

public:
    explicit BackupPasswordForm(QObject* parent = nullptr);

    static bool acceptable(const QString& password, const QString& repeat, bool confirm);

    bool confirm() const { return m_confirm; }
    void setConfirm(bool confirm);
    QString errorKey() const { return m_errorKey; }

    // True when the dialog may close with `password`; otherwise the error is shown.
    Q_INVOKABLE bool submit(const QString& password, const QString& repeat);
    // A dialog opened again starts without the error.
    Q_INVOKABLE void reset();

signals:
    void confirmChanged();
    void errorKeyChanged();

private:
    void setErrorKey(const QString& key);

    bool m_confirm = false;
    QString m_errorKey;
};

} // namespace solvanta
