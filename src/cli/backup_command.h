#pragma once

#include <QStringList>

namespace solvanta::cli {

// solvanta-cli backup export --password-file FILE --in PAYLOAD.json --out BACKUP.svbackup
// solvanta-cli backup decrypt --password-file FILE --in BACKUP.svbackup
// The password comes from FILE ("-" for standard input), never from an argument. decrypt prints
// the validated payload as compact JSON. Returns the exit code: 0 on success; on failure
// "error: " and the message go to standard error and the code is 1.
int runBackupCommand(const QStringList& arguments);

} // namespace solvanta::cli
