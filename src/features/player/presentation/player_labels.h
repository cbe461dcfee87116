#pragma once

#include "app/app_strings.h"
#include "features/player/data/player_tracks.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <chrono>
#include <optional>

namespace solvanta {

// Player time: "M:SS" below one hour ("00:05", "59:59"), then "H:MM:SS" ("1:00:00").
QString formatPlayerTime(std::chrono::milliseconds time);

// What one row of a track sheet says. The name is a plain text (language or title), or, for a
// track that has neither, the keyed text `nameKey` with its number; the details follow it.
struct TrackLabel {
    QString name;
    QString nameKey; // "trackNumber" or "Aus"; empty when `name` is the name
    QString number;  // the value of "{number}" in `nameKey`
    QStringList details;

    // The whole label in the given language: name and details joined by " · ".
    QString text(const AppStrings& strings) const;
};

// One row of a track sheet as the page shows it: { id, selected, label }.
struct TrackSheetRow {
    QString id;
    bool selected = false;
    TrackLabel label;

    QVariantMap toVariant(const AppStrings& strings) const;
};

// An audio row: name, channel layout (or "5.1" for 6 and "Stereo" for 2 channels), codec.
TrackLabel audioTrackLabel(const PlayerTrack& track);
// A subtitle row: "Aus" for "no", else name, codec and "ID " with the track id.
TrackLabel subtitleTrackLabel(const PlayerTrack& track);

// The rows of the audio sheet (tracks other than "no", "auto" included, in the player's order)
// and of the subtitle sheet ("no" first, then the tracks other than "no" and "auto").
QList<PlayerTrack> audioSheetTracks(const PlayerTrackLists& tracks);
QList<PlayerTrack> subtitleSheetTracks(const PlayerTrackLists& tracks);
// Whether a sheet has anything to offer: a track other than "no".
bool hasAudioChoice(const PlayerTrackLists& tracks);
bool hasSubtitleChoice(const PlayerTrackLists& tracks);

// One line of the stream details: the label's key, then the value, which is plain text or the key
// of a text of the interface ("Unbekannt"; "live" names the live label of the interface).
struct StreamDetailRow {
    QString labelKey;
    QString value;
    QString valueKey;

    // "Label: value" in the given language.
    QString text(const AppStrings& strings) const;
};

// The lines of the stream details, one per row.
QString streamDetailsText(const QList<StreamDetailRow>& rows, const AppStrings& strings);

struct StreamDetailsInput {
    bool isLive = false;
    QString primaryUrl;
    int videoWidth = 0;
    int videoHeight = 0;
    std::optional<QString> videoCodec; // of the video track in use
    std::optional<QString> audioCodec; // of the selected audio track
    std::chrono::milliseconds duration{0};
    std::optional<QString> friendlyError; // set while an error is shown
};

QList<StreamDetailRow> streamDetailRows(const StreamDetailsInput& input);

} // namespace solvanta
