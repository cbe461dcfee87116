#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>
#include <QUrl>

#include <optional>

namespace solvanta {

class Playlist;

// The browser identity both Xtream download paths send.
inline constexpr QStringView kXtreamBrowserUserAgent =
    u"Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) quorilend/3.3.1 "
    u"Chrome/124.0.0.0 Electron/31.0.0 Safari/537.36";

// What an M3U address that is really an Xtream export address reveals.
struct XtreamCredentials {
    QString baseUrl;  // text form of xtreamBaseUri(address), ending in "?#"
    QString username; // trimmed
    QString password; // decoded, exactly as written

    bool operator==(const XtreamCredentials&) const = default;
};

// ---- address helpers shared by the importers ----

// Parses strictly: a malformed address throws AppError (format) "Ungültige Adresse" with the
// address as detail.
QUrl parseUriStrict(const QString& address);
// Parses tolerantly; none when the address is still not a valid URI.
std::optional<QUrl> parseUriLenient(const QString& address);
// The text form every stored address takes: fully percent-encoded, empty query and fragment kept.
QString uriText(const QUrl& uri);
// The decoded path segments: no segments for an empty path or "/", a trailing "/" gives a last
// empty segment.
QStringList uriPathSegments(const QUrl& uri);
// The last path segment in lower case, "" when there is none.
QString uriLastSegmentLower(const QUrl& uri);
// The value of the query parameter `name` (exact name), percent-decoded with "+" read as a space;
// the last occurrence wins, as web servers read it. None when absent.
std::optional<QString> uriQueryParameter(const QUrl& uri, QStringView name);
// Form-field encoding: RFC 3986 unreserved characters stay, a space becomes "+", everything else
// becomes "%XX" per UTF-8 byte.
QString formEncode(QStringView text);
// Percent-encodes `segment` as one path segment ("/" included).
QString encodePathSegment(QStringView segment);
// `base` with its path replaced by `segments` (each encoded as one segment); query and fragment kept.
QUrl uriWithPathSegments(const QUrl& base, const QStringList& segments);

// ---- Xtream addresses ----

// The server base address: the strictly parsed, trimmed address without a last segment
// "get.php" / "player_api.php" (any case), with an empty query and fragment (text ends in "?#").
QUrl xtreamBaseUri(const QString& address);
// base + "player_api.php" ? username=<trimmed>&password=<as is>[&action=<action>] (text ends in "#").
// A null `action` adds no action parameter.
QUrl xtreamPlayerApiUri(const QString& server, const QString& username, const QString& password,
                        const QString& action = QString());
// base + "get.php" ? username&password&type=m3u_plus&output=ts (text ends in "#").
QUrl xtreamM3uUriForCredentials(const QString& server, const QString& username, const QString& password);
QUrl xtreamM3uUri(const Playlist& playlist);
// base + "xmltv.php" ? username&password (text ends in "#"): the account's programme guide.
QUrl xtreamXmltvUri(const QString& server, const QString& username, const QString& password);
// Recognises an Xtream export or player API address and reads its account; none otherwise.
std::optional<XtreamCredentials> xtreamCredentialsFromUrl(const QString& address);

// Builds the stream addresses of one account quickly (catalogs hold 100,000+ of them): the base
// address's scheme, authority and path, then "/" kind "/" user "/" password "/" id "." extension
// and "?#", each segment percent-encoded as one segment.
class XtreamStreamUrlBuilder {
public:
    // Throws like xtreamBaseUri for a malformed server address.
    XtreamStreamUrlBuilder(const QString& server, const QString& username, const QString& password);
    // kind: "live", "movie" or "series"; one leading "." of `extension` is dropped.
    QString url(QStringView kind, QStringView streamId, QStringView extension) const;

private:
    QString m_prefix;  // scheme://authority/path
    QString m_account; // "/" user "/" password "/"
};

} // namespace solvanta
