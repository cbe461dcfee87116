#pragma once

#include "core/storage/protected_json_file.h"
#include "platform/data_protection_handler.h"
#include "support/await_task.h"

#include <QDir>
#include <QTemporaryDir>

namespace solvanta::test {

// Installs the platform's real sealing on "solvanta/data_protection" with its key in this file and
// without the desktop keyring.
inline void installKeyFileSealingAt(const QString& keyFilePath) {
    platform::MasterKeyStore::Options options;
    options.useSecretService = false;
    options.keyFilePath = keyFilePath;
    platform::installDataProtectionHandler(options);
}

namespace detail {
inline void installSealingWithKeyFile(const QString& name) {
    static QTemporaryDir keyFolder;
    installKeyFileSealingAt(QDir(keyFolder.path()).filePath(name));
}
} // namespace detail

// Installs the platform's real sealing on "solvanta/data_protection" with its key file in a folder
// of its own for the whole test run (so each TempDataDir keeps its files readable across tests)
// and without the desktop keyring.
inline void installKeyFileSealing() {
    detail::installSealingWithKeyFile(QStringLiteral("master.key"));
}

// Writes a protected file sealed under a different user's key, as a file copied from another
// account looks; the usual sealing is installed again afterwards.
inline void writeSealedUnderAnotherKey(const QString& path, const QString& jsonText) {
    detail::installSealingWithKeyFile(QStringLiteral("other-user.key"));
    awaitTask(ProtectedJsonFile::write(path, jsonText));
    installKeyFileSealing();
}

} // namespace solvanta::test
