#pragma once

#ifndef Q_OS_WIN
#include "platform/linux/master_key_store.h"
#endif

namespace solvanta::platform {

// Answers "solvanta/data_protection" ("protect", "unprotect") with the platform's sealing: DPAPI on
// Windows; on Linux AES-256-GCM under the per-user master key.
void installDataProtectionHandler();

#ifndef Q_OS_WIN
// Same, with a chosen key store (tests keep the key in their own folder and away from the keyring).
void installDataProtectionHandler(MasterKeyStore::Options options);
#endif

} // namespace solvanta::platform
