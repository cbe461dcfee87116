#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace solvanta::test {

// A backup password of 12 code points, four of them outside the Basic Multilingual Plane (16 UTF-16
// code units), so that both the count in code points and the UTF-8 key input show.
QString nonBmpBackupPassword();

// The message of the AppError the action throws, or "<no error>".
QString appErrorMessage(const std::function<void()>& action);

// Runs the independent implementation of the backup file (support/backup_interop.py on Python's
// "cryptography") with these arguments: empty when it succeeded, else why it did not.
QString runBackupInterop(const QStringList& arguments);

} // namespace solvanta::test
