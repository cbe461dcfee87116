#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace solvanta {

// One track the stream offers, or one of the special choices "auto" and "no".
struct PlayerTrack {
    QString id; // a stream track number, "auto" or "no"
    std::optional<QString> title;
    std::optional<QString> language;
    std::optional<QString> codec;
    std::optional<QString> channelLayout; // audio only, e.g. "5.1(side)"
    std::optional<int> channelCount;      // audio only

    static PlayerTrack automatic() { return PlayerTrack{QStringLiteral("auto")}; }
    static PlayerTrack none() { return PlayerTrack{QStringLiteral("no")}; }
    bool operator==(const PlayerTrack&) const = default;
};

// The tracks of each kind, every list beginning with "auto" and "no".
struct PlayerTrackLists {
    QList<PlayerTrack> video{PlayerTrack::automatic(), PlayerTrack::none()};
    QList<PlayerTrack> audio{PlayerTrack::automatic(), PlayerTrack::none()};
    QList<PlayerTrack> subtitle{PlayerTrack::automatic(), PlayerTrack::none()};
    bool operator==(const PlayerTrackLists&) const = default;
};

// The track ids in use for each kind.
struct PlayerTrackSelection {
    QString video = QStringLiteral("auto");
    QString audio = QStringLiteral("auto");
    QString subtitle = QStringLiteral("auto");
    bool operator==(const PlayerTrackSelection&) const = default;
};

} // namespace solvanta
