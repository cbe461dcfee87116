#include "features/settings/data/backup_payload.h"

#include "core/storage/atomic_file_writer.h"
#include "features/playlists/data/playlist_store.h"
#include "features/settings/data/app_preferences_store.h"

namespace solvanta {

QCoro::Task<json::Value> BackupPayload::current() {
    co_await AtomicFileWriter::flush();
    const QList<Playlist> playlists = co_await PlaylistStore::load();
    const AppPreferences preferences = co_await AppPreferencesStore::load();
    json::Value::Array list;
    list.reserve(static_cast<size_t>(playlists.size()));
    for (const Playlist& playlist : playlists) {
        list.push_back(playlist.toJson());
    }
    json::Value::Object payload;
    payload.emplace_back(QStringLiteral("version"), 1);
    payload.emplace_back(QStringLiteral("playlists"), json::Value(std::move(list)));
    payload.emplace_back(QStringLiteral("preferences"), preferences.toJson());
    co_return json::Value(std::move(payload));
}

} // namespace solvanta
