#pragma once

#include <QStringView>
#include <QUrl>

// A playlist address names a playlist on a web server: http or https. Anything else would let a
// saved address read local files (file:) or reach a network share (file://host/share on Windows)
// through the download path; a local file is a playlist of its own kind, with its own checks.
namespace solvanta {

inline constexpr QStringView kPlaylistAddressSchemeMessage =
    u"Playlist-Adressen müssen mit http:// oder https:// beginnen.";

inline bool isPlaylistAddressScheme(const QUrl& uri) {
    const QString scheme = uri.scheme();
    return scheme.compare(u"http", Qt::CaseInsensitive) == 0 ||
           scheme.compare(u"https", Qt::CaseInsensitive) == 0;
}

} // namespace solvanta
