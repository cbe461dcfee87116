#pragma once

#include "domain/models/playlist.h"

#include <QList>

#include <qcoro/qcorotask.h>

namespace solvanta {

// The user's playlists in the sealed file "playlists.json" of the data directory. Holds no state:
// every load reads the file again.
class PlaylistStore {
public:
    static const QString fileName; // "playlists.json"

    // A missing file, or one whose top level is no array, gives the list with only the demo
    // playlist; an empty array gives an empty list. Array elements that are no objects are
    // skipped. Unsealing, reading, syntax and record errors reach the caller.
    static QCoro::Task<QList<Playlist>> load();
    // Replaces the whole file with the list, two-space indented and sealed.
    static QCoro::Task<void> save(QList<Playlist> playlists);

    // The file's text before sealing, and the list read from a parsed file (shared with the
    // start-up check and the restore, which hold the same form).
    static QByteArray encode(const QList<Playlist>& playlists);
    static QList<Playlist> decode(const json::Value& document);
};

} // namespace solvanta
