#pragma once

#include <QString>

#include <optional>

namespace solvanta {

// One item of a category sidebar: none as id is the item that shows everything.
struct MediaCategory {
    std::optional<QString> id;
    QString label;
    qint64 count = 0;
    // An icon name of AppIcon; empty for none.
    QString icon;

    bool operator==(const MediaCategory&) const = default;
};

// A count as the sidebar shows it: below 1000 the integer; from 1000 on count / 1000 as a double
// with one decimal and "k". The decimal is the nearer neighbour of that double's exact value, the
// larger one on an exact tie: 1150 gives "1.1k" (1.15 is held a little below), 1250 "1.3k".
QString abbreviatedCount(qint64 count);

} // namespace solvanta
