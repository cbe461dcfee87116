#pragma once

#include "domain/models/iptv_entry.h"

#include <QList>
#include <QString>

namespace solvanta::test {

// A small catalog for the library screens: live channels, movies in groups of different sizes
// (one of them large enough to scroll) and episode entries of three series. Artwork addresses lie
// below `artworkBase` ("<base>/poster/<n>.png"); an empty base gives entries without artwork.
QList<IptvEntry> libraryFixtureEntries(const QString& artworkBase = QString());

// Stores one active playlist ("p1", an M3U address at `playlistSource`) and `entries` as its cached
// catalog in the current data directory, the way the program leaves them after an import.
void writeLibraryFixture(const QList<IptvEntry>& entries, const QString& playlistSource);

} // namespace solvanta::test
