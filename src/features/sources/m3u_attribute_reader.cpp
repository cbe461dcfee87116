#include "features/sources/m3u_attribute_reader.h"

#include "features/sources/m3u_text_scan.h"

namespace solvanta::m3u {

namespace {

// Position of the next `="` at or after `from`, or -1. Jumps from quote to quote with the library's
// vectorised search; attribute lines hold few of them.
qsizetype nextAssignment(QStringView line, qsizetype from) {
    for (qsizetype q = line.indexOf(u'"', from + 1); q > 0; q = line.indexOf(u'"', q + 1)) {
        if (line[q - 1] == u'=') {
            return q - 1;
        }
    }
    return -1;
}

// For the `="` at `eq`: the quoted value, or none when no closing quote follows (then no later
// place can match either, since its own quote would have closed this value).
std::optional<QStringView> quotedValueAt(QStringView line, qsizetype eq) {
    const qsizetype start = eq + 2;
    const qsizetype close = line.indexOf(u'"', start);
    if (close < 0) {
        return std::nullopt;
    }
    return line.sliced(start, close - start);
}

bool nameEndsAt(QStringView line, qsizetype eq, QStringView name) {
    return eq >= name.size() && equalsAsciiNoCase(line.sliced(eq - name.size(), name.size()), name);
}

} // namespace

QStringView extinfAttribute(QStringView line, QStringView name) {
    for (qsizetype eq = nextAssignment(line, 0); eq >= 0; eq = nextAssignment(line, eq + 1)) {
        if (nameEndsAt(line, eq, name)) {
            return quotedValueAt(line, eq).value_or(QStringView(u""));
        }
    }
    return u"";
}

const std::array<QStringView, ExtinfAttributes::Count>& ExtinfAttributes::names() {
    static const std::array<QStringView, Count> kNames = {
        u"group-title", u"tvg-logo",      u"tvg-id",         u"series-id", u"series_id",     u"tmdb-id",
        u"tmdb_id",     u"imdb-id",       u"imdb_id",        u"year",      u"release-year",  u"season-number",
        u"season",      u"season_number", u"episode-number", u"episode",   u"episode_number"};
    return kNames;
}

ExtinfAttributes::ExtinfAttributes(QStringView line) {
    const auto& all = names();
    unsigned found = 0;
    constexpr unsigned kAll = (1u << Count) - 1;
    for (qsizetype eq = nextAssignment(line, 0); eq >= 0 && found != kAll;
         eq = nextAssignment(line, eq + 1)) {
        if (eq == 0) {
            continue;
        }
        // Only names ending in the character before "=" can match here.
        const char16_t last = asciiLower(line[eq - 1].unicode());
        std::optional<QStringView> value;
        for (int k = 0; k < Count; ++k) {
            if ((found & (1u << k)) != 0 || all[k].back() != last || !nameEndsAt(line, eq, all[k])) {
                continue;
            }
            if (!value) {
                value = quotedValueAt(line, eq);
                if (!value) {
                    return; // no closing quote: nothing further can match
                }
            }
            m_values[k] = *value;
            found |= 1u << k;
        }
    }
}

QStringView ExtinfAttributes::firstNonBlank(std::initializer_list<Name> candidates) const {
    for (const Name n : candidates) {
        const QStringView v = trimmed(m_values[n]);
        if (!v.isEmpty()) {
            return v;
        }
    }
    return u"";
}

std::optional<int> ExtinfAttributes::integer(std::initializer_list<Name> candidates) const {
    const QStringView v = firstNonBlank(candidates);
    if (v.isEmpty()) {
        return std::nullopt;
    }
    return parseDecimalInt(v);
}

} // namespace solvanta::m3u
