/*
 * Checks the passwords typed into the backup dialog and keeps only the resulting error key, which
 * submit sets or clears and reset clears.
 */
#include "features/settings/presentation/backup_password_form.h"

#include "features/settings/data/backup_envelope.h"

namespace solvanta {

BackupPasswordForm::BackupPasswordForm(QObject* parent)
    : QObject(parent) {
}

bool BackupPasswordForm::acceptable(const QString& password, const QString& repeat, bool confirm) {
    if (password.isEmpty()) {
        return false;
    }
    // The repetition is not looked at in this case, so a restore may pass anything for it.
    if (!confirm) {
        return true;
    }
    return BackupEnvelope::codePointCount(password) >= BackupEnvelope::minPasswordCodePoints &&
           password == repeat;
}

void BackupPasswordForm::setConfirm(bool confirm) {
    if (confirm == m_confirm) {
        return;
    }
    m_confirm = confirm;
    emit confirmChanged();
}

bool BackupPasswordForm::submit(const QString& password, const QString& repeat) {
    const bool ok = acceptable(password, repeat, m_confirm);
    // A passing check also removes the error left by an earlier attempt.
    setErrorKey(ok ? QString() : QStringLiteral("backupPasswordInvalid"));
    return ok;
}

void BackupPasswordForm::reset() {
    setErrorKey({});
}

void BackupPasswordForm::setErrorKey(const QString& key) {
    if (key == m_errorKey) {
        return;
    }
    m_errorKey = key;
    emit errorKeyChanged();
}

} // namespace solvanta
