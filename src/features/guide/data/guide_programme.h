#pragma once

#include <QDateTime>
#include <QString>

namespace solvanta::guide {

// One programme of a channel's guide. Start and stop are UTC instants; pages show them in local time.
struct Programme {
    QDateTime start;
    QDateTime stop;
    QString title;
    QString subTitle;
    QString description;
    QString category;
    QString episode;

    friend bool operator==(const Programme&, const Programme&) = default;
};

} // namespace solvanta::guide
