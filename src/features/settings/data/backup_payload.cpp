/*
 * Gathers the stored playlists and preferences into one backup payload. The flush must come before
 * both loads, or they could miss queued changes; without a preferences file, loading also creates
 * one.
 */
#include "features/settings/data/backup_payload.h"

#include "core/storage/atomic_file_writer.h"
#include "features/playlists/data/playlist_store.h"
#include "features/settings/data/app_preferences_store.h"
#include "features/settings/data/portable_backup.h"

namespace solvanta {

QCoro::Task<json::Value> BackupPayload::current() {
    co_await AtomicFileWriter::flush();
    const QList<Playlist> playlists = co_await PlaylistStore::load();
    const AppPreferences preferences = co_await AppPreferencesStore::load();
    co_return PortableBackup::payloadOf(playlists, preferences);
}

} // namespace solvanta
