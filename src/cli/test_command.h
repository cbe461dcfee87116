#pragma once

#include <QStringList>

namespace solvanta::cli {

// solvanta-cli test --type m3uUrl|m3uFile|xtream --source SOURCE [--username NAME]
//                   [--password-file FILE]
// Tests a playlist source as the application does before saving it and prints the result as one
// compact JSON object: "success", "message", "channelCount", "contentCounts" ({"live", "movies",
// "series"}), "expiresAt" (ISO-8601 text or null). Returns 0 whatever the result; only a wrong
// command line or an unreadable password file prints "error: " + message and returns 1. A password
// is only read from FILE ("-" for standard input), never taken from an argument.
int runTestCommand(const QStringList& arguments);

} // namespace solvanta::cli
