#pragma once

#include <QStringList>

// Each command of solvanta-cli: gets the arguments after its name, returns the exit status.
// Output contract: results on standard output, "error: " + message on standard error, exit 1.
int runGroupSeries(const QStringList& args);
// backup export --password-file FILE --in PAYLOAD.json --out BACKUP.svbackup
// backup decrypt --password-file FILE --in BACKUP.svbackup (prints the validated payload)
// The password comes from FILE ("-" for standard input), never from an argument.
int runBackup(const QStringList& args);
