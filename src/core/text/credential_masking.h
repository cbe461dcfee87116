#pragma once

#include <QString>
#include <QStringView>

namespace solvanta::text {

// Six bullets (U+2022) stand for every hidden credential, whatever its length.
inline constexpr QStringView kMaskedCredential = u"\u2022\u2022\u2022\u2022\u2022\u2022";

// A playlist source as a card shows it: every "username=", "user=", "password=" or "pass=" value
// (any case) up to the next "&" becomes six bullets. The path of the address is left as it is.
QString maskedSourceQuery(QStringView source);

// A playlist source as its card shows it: the query values of maskedSourceQuery, and also the two
// path segments after "/live/", "/movie/" or "/series/", where an Xtream stream address carries the
// user name and password.
QString maskedPlaylistSource(QStringView source);

// Any text that may hold addresses (an error message, a log line, an address on screen) with the
// credentials of every address hidden: its user information ("user:password@"), the values of the query names
// above, ending at "&", "#" or white space, and the two path segments after "/live/", "/movie/" or "/series/"
// (an Xtream stream address carries the user name and password there). Texts without credentials come back
// unchanged.
QString maskedCredentials(QStringView text);

} // namespace solvanta::text
