#pragma once

#include <QString>
#include <QStringView>
#include <optional>

namespace solvanta::series_title {

// The episode markers, quality tags and language suffixes that series titles shed, found by
// hand-written matchers instead of regular expressions: grouping a catalog runs them on every
// episode title, and the expressions' per-call set-up cost more than the matching itself.
//
// Each matcher gives exactly what Qt's QRegularExpression gives for the expression written above it
// in the source (compiled with ecma::compile): same leftmost match, same extent, same captures,
// and no match at all in text that is not valid UTF-16, as PCRE2 refuses such text. The grouping
// tests hold every matcher against its expression on large generated sets of text.

// Markers are removed in this order, index 0 first.
inline constexpr int markerCount = 11;
// Every match of marker `index` in `text` replaced by one space, as QString::replace does it.
QString replaceMarker(int index, const QString& text);
// Every marker replaced in turn, then the result trimmed as ecma::trimmed does; the text is checked
// for valid UTF-16 once.
QString replaceMarkersTrimmed(const QString& text);

struct Numbers {
    int season = 0;
    int episode = 0;

    bool operator==(const Numbers&) const = default;
};

// Patterns that carry a season and an episode number, tried in this order.
inline constexpr int numberPatternCount = 4;
// The numbers captured by the first match of number pattern `index` in `text`.
std::optional<Numbers> findNumbers(int index, QStringView text);
// The episode number of the first "Episode 7" or "E7" in `text`.
std::optional<int> findLooseEpisode(QStringView text);

struct TitleNumbers {
    int season = 1;
    std::optional<int> episode;
};
// The numbers of the first number pattern that matches, else season 1 and the loose episode.
TitleNumbers findTitleNumbers(QStringView text);

} // namespace solvanta::series_title
