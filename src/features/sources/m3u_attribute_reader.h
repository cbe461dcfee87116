#pragma once

#include <QStringView>
#include <array>
#include <optional>

namespace solvanta::m3u {

// The value of attribute `name` in an "#EXTINF:" line: the first place where `name` (ASCII letters
// compared without regard to case) is followed by `="`, up to the next `"`; "" when there is none.
// Nothing is checked before the name, so "year" also matches the end of "release-year", exactly
// like the expression  name="([^"]*)"  searched case-insensitively.
QStringView extinfAttribute(QStringView line, QStringView name);

// Every attribute an entry reads, found in one pass over the line.
class ExtinfAttributes {
public:
    enum Name {
        GroupTitle,
        TvgLogo,
        TvgId,
        SeriesIdDash,
        SeriesIdUnderscore,
        TmdbIdDash,
        TmdbIdUnderscore,
        ImdbIdDash,
        ImdbIdUnderscore,
        Year,
        ReleaseYear,
        SeasonNumberDash,
        Season,
        SeasonNumberUnderscore,
        EpisodeNumberDash,
        Episode,
        EpisodeNumberUnderscore,
        Count
    };
    // The attribute names, in the order of `Name`.
    static const std::array<QStringView, Count>& names();

    explicit ExtinfAttributes(QStringView line);

    // The raw value ("" when absent), as extinfAttribute would give it.
    QStringView value(Name name) const { return m_values[name]; }
    // The first of `candidates` whose trimmed value is not empty, trimmed; "" when none.
    QStringView firstNonBlank(std::initializer_list<Name> candidates) const;
    // The first non-blank value read as a decimal whole number with optional sign; none when it is
    // no number (a later name is then not tried) or when all are blank.
    std::optional<int> integer(std::initializer_list<Name> candidates) const;

private:
    std::array<QStringView, Count> m_values{};
};

} // namespace solvanta::m3u
