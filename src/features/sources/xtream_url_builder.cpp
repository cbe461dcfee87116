/*
 * Takes the addresses of an Xtream server apart and builds them again. Paths are handled as lists
 * of decoded segments that are encoded when written back, while query pairs are form-encoded, so a
 * space becomes "%20" in a path and "+" in a query. The API, playlist and guide addresses start
 * from xtreamBaseUri, append a script name and put the account in the query;
 * xtreamCredentialsFromUrl goes the opposite way. XtreamStreamUrlBuilder does its parsing once, in
 * the constructor, so that making each stream address is mostly joining texts.
 */
#include "features/sources/xtream_url_builder.h"

#include "core/app_error.h"
#include "core/text/concatenated.h"
#include "core/text/lower_case.h"
#include "domain/models/playlist.h"

#include <algorithm>

namespace solvanta {

namespace {

// Characters a single path segment may carry unencoded besides the unreserved ones.
const QByteArray kSegmentSafe = QByteArrayLiteral("!$&'()*+,;=:@");

// The bytes of non-ASCII characters in UTF-8 match none of these ranges, so formEncode escapes
// them one by one.
bool isUnreserved(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

// Decodes a query component: "+" is a space, "%XX" a byte; the bytes are read as UTF-8.
QString decodeQueryComponent(QStringView component) {
    // "+" is replaced before the percent signs are decoded, or an encoded plus would turn into a
    // space as well: "a%2Bb+c" must give "a+b c".
    QByteArray bytes = component.toUtf8();
    bytes.replace('+', ' ');
    return QUrl::fromPercentEncoding(bytes);
}

// Keeps the order of the pairs: username "a b" and password "x&y" give
// "username=a+b&password=x%26y".
QString queryWithPairs(std::initializer_list<std::pair<QStringView, QStringView>> pairs) {
    QString query;
    for (const auto& [key, value] : pairs) {
        if (!query.isEmpty()) {
            query += u'&';
        }
        query += formEncode(key) + u'=' + formEncode(value);
    }
    return query;
}

QUrl withAppendedSegment(const QUrl& base, const QString& segment) {
    QStringList segments = uriPathSegments(base);
    segments.append(segment);
    return uriWithPathSegments(base, segments);
}

// Replaces the query, keeping the empty fragment of the base address.
QUrl withQuery(QUrl uri, const QString& encodedQuery) {
    // The query arrives encoded. TolerantMode leaves its "%XX" sequences as they are, where
    // DecodedMode would encode each "%" a second time.
    uri.setQuery(encodedQuery, QUrl::TolerantMode);
    return uri;
}

} // namespace

// An empty address counts as invalid too and throws.
QUrl parseUriStrict(const QString& address) {
    QUrl uri(address, QUrl::StrictMode);
    if (!uri.isValid()) {
        throw AppError::format(QStringLiteral("Ungültige Adresse: %1").arg(address));
    }
    return uri;
}

std::optional<QUrl> parseUriLenient(const QString& address) {
    QUrl uri(address, QUrl::TolerantMode);
    if (!uri.isValid()) {
        return std::nullopt;
    }
    return uri;
}

QString uriText(const QUrl& uri) {
    return uri.toString(QUrl::FullyEncoded);
}

// The path is split while still encoded, so an escaped slash stays inside its segment: "/a%2Fb/c"
// gives "a/b" and "c". A slash at the end yields an empty last segment, and a path of "/" alone
// yields no segments.
QStringList uriPathSegments(const QUrl& uri) {
    const QString encodedPath = uri.path(QUrl::FullyEncoded);
    QStringView path(encodedPath);
    if (path.startsWith(u'/')) {
        path = path.mid(1);
    }
    QStringList segments;
    if (path.isEmpty()) {
        return segments;
    }
    for (const QStringView segment : path.split(u'/')) {
        segments.append(QUrl::fromPercentEncoding(segment.toUtf8()));
    }
    return segments;
}

QString uriLastSegmentLower(const QUrl& uri) {
    const QStringList segments = uriPathSegments(uri);
    return segments.isEmpty() ? QString() : text::lowerCased(segments.last());
}

// Names are compared with regard to case, and the last of several equal names wins: "a=1&a=2"
// gives "2". A name without "=" is present with an empty value, which differs from the nullopt of
// a missing name. Only the first "=" separates, so "p=x=y" gives "x=y".
std::optional<QString> uriQueryParameter(const QUrl& uri, QStringView name) {
    if (!uri.hasQuery()) {
        return std::nullopt;
    }
    const QString query = uri.query(QUrl::FullyEncoded);
    std::optional<QString> found;
    for (const QStringView pair : QStringView(query).split(u'&')) {
        const qsizetype equals = pair.indexOf(u'=');
        const QStringView key = equals < 0 ? pair : pair.left(equals);
        if (key.isEmpty()) {
            continue;
        }
        if (decodeQueryComponent(key) == name) {
            found = equals < 0 ? QString() : decodeQueryComponent(pair.mid(equals + 1));
        }
    }
    return found;
}

QString formEncode(QStringView text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    const QByteArray bytes = text.toUtf8();
    QString encoded;
    // Three characters per byte is the worst case, when every byte is escaped.
    encoded.reserve(bytes.size() * 3);
    for (const char c : bytes) {
        if (isUnreserved(c)) {
            encoded += QLatin1Char(c);
        } else if (c == ' ') {
            encoded += u'+';
        } else {
            // `char` may be signed; without the cast a byte from 0x80 up could shift to a negative
            // index into kHex.
            const auto byte = static_cast<unsigned char>(c);
            encoded += u'%';
            encoded += QLatin1Char(kHex[byte >> 4]);
            encoded += QLatin1Char(kHex[byte & 0xF]);
        }
    }
    return encoded;
}

namespace {

// Whether the segment needs no percent-encoding at all.
bool isPlainSegment(QStringView segment) {
    // The test for ASCII must come first, because the cast to char drops the high byte: U+0141
    // would pass as "A". An empty segment counts as plain.
    return std::all_of(segment.begin(), segment.end(), [](QChar c) {
        return c.unicode() < 0x80 &&
               (isUnreserved(char(c.unicode())) || kSegmentSafe.contains(char(c.unicode())));
    });
}

} // namespace

// "a b/c" becomes "a%20b%2Fc": the slash is not among the safe characters, so a segment cannot
// split into two. The plain case skips the encoder, which would return the same text.
QString encodePathSegment(QStringView segment) {
    if (isPlainSegment(segment)) {
        return segment.toString();
    }
    return QString::fromLatin1(QUrl::toPercentEncoding(segment.toString(), kSegmentSafe));
}

// Each segment brings its own leading slash, so an empty list clears the path. The segments must
// be decoded ones, since a "%" in them is encoded again.
QUrl uriWithPathSegments(const QUrl& base, const QStringList& segments) {
    QString path;
    for (const QString& segment : segments) {
        path += u'/';
        path += encodePathSegment(segment);
    }
    QUrl uri = base;
    uri.setPath(path, QUrl::TolerantMode);
    return uri;
}

QUrl xtreamBaseUri(const QString& address) {
    const QUrl parsed = parseUriStrict(address.trimmed());
    QStringList segments = uriPathSegments(parsed);
    if (!segments.isEmpty()) {
        // Compared in lower case, and one script name at most is removed: the path
        // "/panel/GET.PHP" is reduced to "/panel".
        const QString last = text::lowerCased(segments.last());
        if (last == u"get.php" || last == u"player_api.php") {
            segments.removeLast();
        }
    }
    QUrl base = uriWithPathSegments(parsed, segments);
    base.setQuery(QStringLiteral(""));
    base.setFragment(QStringLiteral(""));
    return base;
}

// A null `action` leaves the parameter out, while an empty one that is not null is sent as
// "action=". The user name is trimmed but the password is not, as blanks may belong to it.
QUrl xtreamPlayerApiUri(const QString& server, const QString& username, const QString& password,
                        const QString& action) {
    const QUrl api = withAppendedSegment(xtreamBaseUri(server), QStringLiteral("player_api.php"));
    const QString trimmedUser = username.trimmed();
    if (action.isNull()) {
        return withQuery(api, queryWithPairs({{u"username", trimmedUser}, {u"password", password}}));
    }
    return withQuery(
        api, queryWithPairs({{u"username", trimmedUser}, {u"password", password}, {u"action", action}}));
}

QUrl xtreamM3uUriForCredentials(const QString& server, const QString& username, const QString& password) {
    const QUrl exportUri = withAppendedSegment(xtreamBaseUri(server), QStringLiteral("get.php"));
    // The pairs hold only views. The trimmed name is a temporary that lives to the end of this
    // statement, long enough for queryWithPairs to copy it; a list stored beforehand would outlive
    // it. With "ts" as output, m3uCandidateUris can also offer the "m3u8" form.
    return withQuery(exportUri, queryWithPairs({{u"username", username.trimmed()},
                                                {u"password", password},
                                                {u"type", u"m3u_plus"},
                                                {u"output", u"ts"}}));
}

QUrl xtreamXmltvUri(const QString& server, const QString& username, const QString& password) {
    const QUrl guideUri = withAppendedSegment(xtreamBaseUri(server), QStringLiteral("xmltv.php"));
    return withQuery(guideUri, queryWithPairs({{u"username", username.trimmed()}, {u"password", password}}));
}

QUrl xtreamM3uUri(const Playlist& playlist) {
    return xtreamM3uUriForCredentials(playlist.source(), playlist.username(), playlist.password());
}

std::optional<XtreamCredentials> xtreamCredentialsFromUrl(const QString& address) {
    const QString trimmed = address.trimmed();
    const auto uri = parseUriLenient(trimmed);
    if (!uri || uri->scheme().isEmpty() || uri->host().isEmpty()) {
        return std::nullopt;
    }
    const QString last = uriLastSegmentLower(*uri);
    const auto kind = uriQueryParameter(*uri, u"type");
    const bool xtreamLike =
        last == u"get.php" || last == u"player_api.php" || (kind && text::lowerCased(*kind) == u"m3u_plus");
    if (!xtreamLike) {
        return std::nullopt;
    }
    // Earlier names take precedence, and a name that is present but empty ends the search:
    // "username=&user=x" gives an empty name, which is then refused.
    const auto firstPresent = [&](std::initializer_list<QStringView> names) -> std::optional<QString> {
        for (const QStringView name : names) {
            if (auto value = uriQueryParameter(*uri, name)) {
                return value;
            }
        }
        return std::nullopt;
    };
    const auto username = firstPresent({u"username", u"user", u"Username"});
    const auto password = firstPresent({u"password", u"pass", u"Password"});
    // A user name of blanks alone is refused, but such a password is accepted, in line with
    // trimming only the name.
    if (!username || !password || username->trimmed().isEmpty() || password->isEmpty()) {
        return std::nullopt;
    }
    try {
        // xtreamBaseUri parses the address again, this time strictly, so it can throw although the
        // lenient parse succeeded.
        return XtreamCredentials{uriText(xtreamBaseUri(trimmed)), username->trimmed(), *password};
    } catch (const AppError&) {
        // Tolerated by the lenient reading but not a well-formed server address.
        return std::nullopt;
    }
}

// Parses the server address strictly, so an invalid one throws here and not in url. The null texts
// remove query and fragment altogether, which leaves m_prefix ending with the path, ready for more
// segments.
XtreamStreamUrlBuilder::XtreamStreamUrlBuilder(const QString& server, const QString& username,
                                               const QString& password) {
    QUrl base = xtreamBaseUri(server);
    base.setQuery(QString());
    base.setFragment(QString());
    m_prefix = uriText(base);
    m_account = u'/' + encodePathSegment(username.trimmed()) + u'/' + encodePathSegment(password) + u'/';
}

QString XtreamStreamUrlBuilder::url(QStringView kind, QStringView streamId, QStringView extension) const {
    // One leading dot is dropped, so ".ts" and "ts" lead to the same address.
    if (extension.startsWith(u'.')) {
        extension = extension.mid(1);
    }
    if (isPlainSegment(kind) && isPlainSegment(streamId) && isPlainSegment(extension)) {
        // Nearly every stream: numeric id, plain extension. One allocation per address; "." needs no
        // escape, so the file name is plain when its parts are.
        return text::concatenated({m_prefix, u"/", kind, m_account, streamId, u".", extension, u"?#"});
    }
    // Reached when a part needs escaping. The file name is encoded as a single segment, so a slash
    // in the id becomes "%2F" and adds no level to the path.
    const QString encodedFile = encodePathSegment(text::concatenated({streamId, u".", extension}));
    return text::concatenated({m_prefix, u"/", encodePathSegment(kind), m_account, encodedFile, u"?#"});
}

} // namespace solvanta
