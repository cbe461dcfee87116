#pragma once

#include <QStringList>

// Each command of solvanta-cli: gets the arguments after its name, returns the exit status.
// Output contract: results on standard output, "error: " + message on standard error, exit 1.
int runGroupSeries(const QStringList& args);
