#pragma once

#include "app/app_strings.h"
#include "core/date_time.h"
#include "domain/models/playlist.h"

#include <QColor>
#include <QString>

namespace solvanta::playlist_texts {

// The colours of the card badges and of the failed-test box (ARGB).
inline constexpr QRgb kActiveColor = 0xFF168BFF;
inline constexpr QRgb kInactiveColor = 0xFFAAB6C3;
inline constexpr QRgb kVerifiedColor = 0xFF36C98F;
inline constexpr QRgb kUnverifiedColor = 0xFFF5B942;
inline constexpr QRgb kFailureColor = 0xFFFF5A67;

// Day "." month "." year, day and month two digits: 07.03.2025.
QString formatDate(const DateTime& time);

// "{type} · {count} Inhalte · aktualisiert {date}" with the type's label in the language.
QString summary(const AppStrings& strings, const Playlist& playlist);

// live + " " + Live TV + " · " + movies + " " + Movies + " · " + series + " " + Series, with the
// labels of the language; empty when all three counts are 0.
QString countsLine(const AppStrings& strings, const PlaylistContentCounts& counts);

// The card's badges: whether the playlist is the active one, and whether its source passed a test
// (with the test badge's tip).
QString activeBadge(const AppStrings& strings, bool active);
QString testBadge(const AppStrings& strings, bool verified);
QString testTip(const AppStrings& strings, bool verified);

// A failure's own text (an English or German message with an address) set into a text of the
// language: kept whole, left to right, inside an Arabic sentence.
QString embeddedFailure(const AppStrings& strings, const QString& failure);

} // namespace solvanta::playlist_texts
