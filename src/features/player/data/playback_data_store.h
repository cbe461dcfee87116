#pragma once

#include "domain/models/playback_data.h"

#include <QList>
#include <QSet>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace solvanta {

// The records of one folder, and the file name stems (see `fileKey`) of the files that are there but
// could not be read: whoever saves must not write over those, whose content is unknown.
template <typename Record> struct StoredRecords {
    QList<Record> records;
    QSet<QString> unreadableKeys;
};

// Resume positions, channel usage and the last live channel as plain JSON files below the folder
// "playback" of the data directory: "progress/<key>.json", "channels/<key>.json" and
// "last_live.json". Holds no state; writes go through the atomic file writer.
class PlaybackDataStore {
public:
    // An empty folder means the "playback" folder of the data directory at the time of each call.
    explicit PlaybackDataStore(QString playbackDirectory = {});

    QString directory() const;

    // Records of every readable "*.json" file of the folder in listing order; broken files are
    // skipped (those that could not be read at all are named), a missing folder gives an empty
    // list, a folder that cannot be listed fails.
    QCoro::Task<StoredRecords<PlaybackProgress>> loadProgress() const;
    QCoro::Task<StoredRecords<ChannelUsage>> loadUsage() const;
    // None when the file is missing or holds no JSON object; an unreadable or broken file fails.
    QCoro::Task<std::optional<LastLiveSelection>> loadLastLive() const;

    QCoro::Task<void> saveProgress(PlaybackProgress progress) const;
    QCoro::Task<void> saveUsage(ChannelUsage usage) const;
    QCoro::Task<void> saveLastLive(LastLiveSelection selection) const;

    QString progressFile(const QString& mediaId) const;
    QString usageFile(const QString& channelId) const;
    QString lastLiveFile() const;

    // The file name stem of a record: FNV-1a over the id's UTF-8 bytes with the top bit cleared
    // after every step, in lower-case hexadecimal ("abc" gives "671fa2190541574b"). The empty id
    // keeps the negative start value and gets a minus sign.
    static QString fileKey(const QString& id);

private:
    QString m_directory;
};

} // namespace solvanta
