#include "features/player/data/stream_address_policy.h"

#include "core/text/credential_masking.h"

#include <QUrl>

#include <array>

namespace solvanta {

namespace {

// The protocols libmpv may open for a network stream; it picks the protocol by the text before
// "://", so the scheme must be followed by it (libmpv reads "http:x" as a local file).
constexpr std::array<QLatin1StringView, 11> networkStreamSchemes{
    QLatin1StringView("http"),  QLatin1StringView("https"), QLatin1StringView("rtmp"),
    QLatin1StringView("rtmps"), QLatin1StringView("rtsp"),  QLatin1StringView("rtsps"),
    QLatin1StringView("rtp"),   QLatin1StringView("udp"),   QLatin1StringView("srt"),
    QLatin1StringView("mms"),   QLatin1StringView("mmsh"),
};

// The demuxer's options; the protocol list decides what a playlist inside the stream (HLS) may
// name as its parts. "file" is there only for a local file.
const QString demuxerOptionsHead =
    QStringLiteral("seg_max_retry=5,strict=experimental,allowed_extensions=ALL,");
const QString networkProtocols =
    QStringLiteral("protocol_whitelist=[udp,rtp,tcp,tls,data,http,https,crypto]");
const QString localProtocols =
    QStringLiteral("protocol_whitelist=[udp,rtp,tcp,tls,data,file,http,https,crypto]");

bool hasControlCharacter(QStringView text) {
    for (const QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f) {
            return true;
        }
    }
    return false;
}

bool isAsciiLetter(QChar c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

// The scheme before the first ":", or nothing when the text does not start with one (a Windows
// drive letter "C:" is one letter and counts as no scheme).
QStringView schemeOf(QStringView address) {
    if (address.isEmpty() || !isAsciiLetter(address.front())) {
        return {};
    }
    for (qsizetype i = 1; i < address.size(); ++i) {
        const QChar c = address[i];
        if (c == u':') {
            return i > 1 ? address.first(i) : QStringView();
        }
        if (!isAsciiLetter(c) && !c.isDigit() && c != u'+' && c != u'-' && c != u'.') {
            return {};
        }
    }
    return {};
}

bool isNetworkScheme(QStringView scheme) {
    for (QLatin1StringView allowed : networkStreamSchemes) {
        if (scheme.compare(allowed, Qt::CaseInsensitive) == 0) {
            return true;
        }
    }
    return false;
}

// An absolute path of this machine: "/path", or "C:\path" and "C:/path". Two leading slashes or
// backslashes name a host ("//host/share", "\\host\share", "\\?\..."), which Windows reaches over
// the network.
bool isLocalAbsolutePath(QStringView path) {
    const auto isSeparator = [](QChar c) {
        return c == u'/' || c == u'\\';
    };
    if (path.size() >= 2 && isSeparator(path[0]) && isSeparator(path[1])) {
        return false;
    }
    if (!path.isEmpty() && path[0] == u'/') {
        return true;
    }
    return path.size() >= 3 && isAsciiLetter(path[0]) && path[1] == u':' && isSeparator(path[2]);
}

// "file:///path" with an empty host; libmpv decodes the percent escapes, so the path is checked
// as it will be opened.
bool isLocalFileUrl(QStringView address) {
    constexpr QLatin1StringView prefix("file://");
    if (!address.startsWith(prefix, Qt::CaseInsensitive)) {
        return false;
    }
    const QString path = QUrl::fromPercentEncoding(address.mid(prefix.size()).toUtf8());
    if (hasControlCharacter(path)) {
        return false;
    }
    // "file:///C:/x" names the path "C:/x".
    if (path.size() >= 4 && path[0] == u'/' && isAsciiLetter(path[1]) && path[2] == u':') {
        return isLocalAbsolutePath(QStringView(path).mid(1));
    }
    return isLocalAbsolutePath(path);
}

// The authority after "scheme://" must not be empty ("http:///x" names no server).
bool hasAuthority(QStringView address, qsizetype schemeLength) {
    const QStringView rest = address.mid(schemeLength + 1);
    if (!rest.startsWith(QLatin1StringView("//"))) {
        return false;
    }
    const QStringView authority = rest.mid(2);
    return !authority.isEmpty() && authority.front() != u'/' && authority.front() != u'?' &&
           authority.front() != u'#';
}

} // namespace

StreamAddressKind streamAddressKind(QStringView address, bool localFilesAllowed) {
    if (address.isEmpty() || hasControlCharacter(address) || address.front().isSpace() ||
        address.back().isSpace()) {
        return StreamAddressKind::Refused;
    }
    const QStringView scheme = schemeOf(address);
    if (!scheme.isEmpty() && isNetworkScheme(scheme)) {
        return hasAuthority(address, scheme.size()) ? StreamAddressKind::Network : StreamAddressKind::Refused;
    }
    if (!localFilesAllowed) {
        return StreamAddressKind::Refused;
    }
    if (scheme.compare(QLatin1StringView("file"), Qt::CaseInsensitive) == 0) {
        return isLocalFileUrl(address) ? StreamAddressKind::LocalFile : StreamAddressKind::Refused;
    }
    if (scheme.isEmpty() && isLocalAbsolutePath(address)) {
        return StreamAddressKind::LocalFile;
    }
    return StreamAddressKind::Refused;
}

QString refusedStreamAddressMessage(const QString& address) {
    // Worded so that the retry rules see a final failure and no other rule's word.
    return QStringLiteral("Stream address refused (the player opens internet stream addresses, and "
                          "files only from a local playlist): %1")
        .arg(text::maskedCredentials(address));
}

QString demuxerOptionsFor(StreamAddressKind kind) {
    return demuxerOptionsHead + (kind == StreamAddressKind::LocalFile ? localProtocols : networkProtocols);
}

} // namespace solvanta
