#pragma once

#include <QStringList>

namespace solvanta::cli {

// solvanta-cli import --type m3uUrl|m3uFile|xtream --source SOURCE [--username NAME]
//                     [--password-file FILE] [--id ID] [--name NAME]
// Imports the playlist and prints its catalog to standard output as one compact JSON array of
// catalog entries in catalog order; progress counts go to standard error. A password is only read
// from FILE ("-" for standard input), never taken from an argument. Returns the exit status: 0, or
// 1 after printing "error: " and the failure's text to standard error.
// `arguments` are the words after "import". Needs a running QCoreApplication.
int runImportCommand(const QStringList& arguments);

} // namespace solvanta::cli
