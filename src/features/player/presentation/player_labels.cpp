/*
 * Turns track lists and stream facts into the text of the track sheets and the stream details. The
 * work has two stages: audioTrackLabel, subtitleTrackLabel and streamDetailRows first choose plain
 * values or text keys without knowing a language, and the text methods later resolve those keys
 * through AppStrings. Finished rows can therefore be shown in another language without being
 * rebuilt. Nothing here keeps state between calls; each result depends on its arguments.
 */
#include "features/player/presentation/player_labels.h"

#include <QUrl>

#include <algorithm>

namespace solvanta {

namespace {

const QString separator = QStringLiteral(" · ");

// An empty text counts as absent, so a track with an empty language still falls through to its
// title.
bool present(const std::optional<QString>& text) {
    return text && !text->isEmpty();
}

// The name of a track: its language, else its title, else "Spur {number}" with its id.
TrackLabel namedLabel(const PlayerTrack& track) {
    TrackLabel label;
    if (present(track.language)) {
        label.name = *track.language;
    } else if (present(track.title)) {
        label.name = *track.title;
    } else {
        // The wording stays a key until TrackLabel::text runs; the track id travels along as the
        // value for its placeholder.
        label.nameKey = QStringLiteral("trackNumber");
        label.number = track.id;
    }
    return label;
}

bool isNone(const PlayerTrack& track) {
    return track.id == QLatin1String("no");
}

bool isAutomatic(const PlayerTrack& track) {
    return track.id == QLatin1String("auto");
}

} // namespace

QString formatPlayerTime(std::chrono::milliseconds time) {
    // Negative times count as zero, and the division drops the rest of a second: 59,999 ms gives
    // 59 and shows as "00:59".
    const qint64 totalSeconds = std::max<qint64>(time.count(), 0) / 1000;
    const qint64 hours = totalSeconds / 3600;
    // Whole minutes less those already in the hours. For 3,661,000 ms there are 3661 seconds: 1
    // hour, 61 - 60 = 1 minute and 3661 - 61 * 60 = 1 second, shown as "1:01:01".
    const qint64 minutes = totalSeconds / 60 - hours * 60;
    const qint64 seconds = totalSeconds - (totalSeconds / 60) * 60;
    const auto twoDigits = [](qint64 value) {
        return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
    };
    if (hours == 0) {
        return twoDigits(minutes) + QLatin1Char(':') + twoDigits(seconds);
    }
    return QString::number(hours) + QLatin1Char(':') + twoDigits(minutes) + QLatin1Char(':') +
           twoDigits(seconds);
}

QString TrackLabel::text(const AppStrings& strings) const {
    QStringList parts;
    parts << (nameKey.isEmpty() ? name : strings.text(nameKey, {{QStringLiteral("number"), number}}));
    parts << details;
    // Empty parts go before joining, so a missing name or detail leaves no stray separator. In Qt
    // a null string equals an empty one, so both kinds are removed.
    parts.removeAll(QString());
    return parts.join(separator);
}

QVariantMap TrackSheetRow::toVariant(const AppStrings& strings) const {
    return {{QStringLiteral("id"), id},
            {QStringLiteral("selected"), selected},
            {QStringLiteral("label"), label.text(strings)}};
}

TrackLabel audioTrackLabel(const PlayerTrack& track) {
    TrackLabel label = namedLabel(track);
    // A layout named by the player wins over the channel count. Without one, counts other than 6
    // and 2 add no detail, so 8 channels show just the name and the codec.
    if (present(track.channelLayout)) {
        label.details << *track.channelLayout;
    } else if (track.channelCount == 6) {
        label.details << QStringLiteral("5.1");
    } else if (track.channelCount == 2) {
        label.details << QStringLiteral("Stereo");
    }
    if (present(track.codec)) {
        label.details << *track.codec;
    }
    return label;
}

TrackLabel subtitleTrackLabel(const PlayerTrack& track) {
    if (isNone(track)) {
        TrackLabel off;
        off.nameKey = QStringLiteral("Aus");
        return off;
    }
    TrackLabel label = namedLabel(track);
    if (present(track.codec)) {
        label.details << *track.codec;
    }
    // The id is added even when a language is known, which keeps two subtitle tracks with the same
    // language and codec apart.
    label.details << QStringLiteral("ID ") + track.id;
    return label;
}

QList<PlayerTrack> audioSheetTracks(const PlayerTrackLists& tracks) {
    QList<PlayerTrack> rows;
    for (const PlayerTrack& track : tracks.audio) {
        if (!isNone(track)) {
            rows << track;
        }
    }
    return rows;
}

QList<PlayerTrack> subtitleSheetTracks(const PlayerTrackLists& tracks) {
    // The off row is put in by hand, so it is offered even when the player lists no "no" track;
    // the loop skips that id to keep it from appearing twice.
    QList<PlayerTrack> rows{PlayerTrack::none()};
    for (const PlayerTrack& track : tracks.subtitle) {
        if (!isNone(track) && !isAutomatic(track)) {
            rows << track;
        }
    }
    return rows;
}

// True exactly when audioSheetTracks would return at least one row; "auto" alone is enough.
bool hasAudioChoice(const PlayerTrackLists& tracks) {
    return std::any_of(tracks.audio.cbegin(), tracks.audio.cend(),
                       [](const PlayerTrack& t) { return !isNone(t); });
}

bool hasSubtitleChoice(const PlayerTrackLists& tracks) {
    return std::any_of(tracks.subtitle.cbegin(), tracks.subtitle.cend(),
                       [](const PlayerTrack& t) { return !isNone(t); });
}

QString StreamDetailRow::text(const AppStrings& strings) const {
    QString shown = value;
    // A valueKey takes precedence over value. The live label has its own accessor in AppStrings,
    // so "live" is not looked up as an ordinary key.
    if (valueKey == QLatin1String("live")) {
        shown = strings.live();
    } else if (!valueKey.isEmpty()) {
        shown = strings.text(valueKey);
    }
    return strings.text(labelKey) + QStringLiteral(": ") + shown;
}

QString streamDetailsText(const QList<StreamDetailRow>& rows, const AppStrings& strings) {
    QStringList lines;
    for (const StreamDetailRow& row : rows) {
        lines << row.text(strings);
    }
    return lines.join(QLatin1Char('\n'));
}

QList<StreamDetailRow> streamDetailRows(const StreamDetailsInput& input) {
    const QString unknownKey = QStringLiteral("Unbekannt");
    // The two helpers fill either value or valueKey and leave the other empty, which is what
    // StreamDetailRow::text relies on to tell them apart.
    const auto plain = [](const char* label, QString value) {
        return StreamDetailRow{QString::fromLatin1(label), std::move(value), {}};
    };
    const auto keyed = [](const char* label, QString key) {
        return StreamDetailRow{QString::fromLatin1(label), {}, std::move(key)};
    };
    QList<StreamDetailRow> rows;
    rows << (input.isLive ? keyed("typeLabel", QStringLiteral("live"))
                          : plain("typeLabel", QStringLiteral("VOD")));
    // Only the scheme and the host are shown, never the path or the account in the address.
    const QUrl url(input.primaryUrl, QUrl::TolerantMode);
    const bool parsed = url.isValid() && !input.primaryUrl.isEmpty();
    rows << (parsed ? plain("protocolLabel", url.scheme()) : keyed("protocolLabel", unknownKey));
    rows << (parsed ? plain("hostLabel", url.host()) : keyed("hostLabel", unknownKey));
    // A side that is zero or negative is not known yet: 1920 by 0 reads "1920 × ?".
    const auto side = [](int pixels) {
        return pixels > 0 ? QString::number(pixels) : QStringLiteral("?");
    };
    rows << plain("resolutionLabel",
                  side(input.videoWidth) + QStringLiteral(" × ") + side(input.videoHeight));
    rows << (present(input.videoCodec) ? plain("videoCodecLabel", *input.videoCodec)
                                       : keyed("videoCodecLabel", unknownKey));
    rows << (present(input.audioCodec) ? plain("audioCodecLabel", *input.audioCodec)
                                       : keyed("audioCodecLabel", unknownKey));
    rows << plain("durationLabel", formatPlayerTime(input.duration));
    // The error is passed as a text key, so it follows the interface language; without an error
    // the list ends at the duration.
    if (input.friendlyError) {
        rows << keyed("errorLabel", *input.friendlyError);
    }
    return rows;
}

} // namespace solvanta
