#pragma once

#include <QByteArrayView>

#include <optional>

namespace solvanta::guide {

// Seconds since the epoch of an XMLTV time: "YYYYMMDDhhmm" or "YYYYMMDDhhmmss", optionally followed
// by white space and a "+hhmm" / "-hhmm" offset or "Z" (no offset means UTC). Anything else, or a
// date or time out of range, gives nothing.
std::optional<qint64> parseXmltvTime(QByteArrayView text);

} // namespace solvanta::guide
