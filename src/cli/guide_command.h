#pragma once

#include <QStringList>

namespace solvanta::cli {

// solvanta-cli guide --type m3uUrl|m3uFile|xtream --source SOURCE [--username NAME]
//                    [--password-file FILE] [--epg ADDRESS] [--at TIME]
// Imports the playlist as `import` does, reads its programme guide (from ADDRESS when given, else
// by the playlist's own rules) and prints one JSON object: "channels" (live entries), "matched"
// (those with a guide channel), "skipped" (malformed programmes) and "nowNext", in catalog order
// {"id", "now", "next"}, each programme {"title", "start", "stop"} in ISO-8601 UTC or null. TIME
// (ISO 8601) stands for the present. Returns 0, or 1 after printing the failure.
int runGuideCommand(const QStringList& arguments);

} // namespace solvanta::cli
