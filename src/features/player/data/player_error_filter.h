#pragma once

#include <QString>

#include <optional>

namespace solvanta {

// The error text a libmpv log message stands for, or nothing when the player ignores the message.
// Messages of level "error" of the modules "file", "vd", "ad", "cplayer" and "stream", and those
// of "ffmpeg" whose text starts with "tcp:"; besides, "ffmpeg" messages of level "error" or "warn"
// that start with "http: HTTP error" (the status of a refused request). The text comes back trimmed.
std::optional<QString> playerErrorText(const char* prefix, const char* level, const char* text);

// Whether `text` is libmpv's "Failed to open <address>." for an address other than `loaded`, the
// one of the latest load. libmpv hands out its events before its log messages, so the start of a
// new load can arrive before the earlier address's failure is read: that failure is not the new
// load's.
bool namesAnotherAddress(const QString& text, const QString& loaded);

} // namespace solvanta
