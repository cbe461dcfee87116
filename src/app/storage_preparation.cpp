/*
 * Chains the storage steps so that an exception from one skips the later ones and reaches whoever
 * awaits the task.
 */
#include "app/storage_preparation.h"

#include "core/json/json_reader.h"
#include "core/storage/app_data_directory.h"
#include "core/storage/protected_json_file.h"
#include "features/playlists/data/playlist_store.h"
#include "features/settings/data/app_preferences_store.h"
#include "features/settings/data/portable_backup.h"

#include <QFileInfo>

namespace solvanta {

QCoro::Task<void> prepareStorage() {
    co_await PortableBackup::applyPending();
    co_await ProtectedJsonFile::migrate(AppDataDirectory::base());
    for (const QString& name : {PlaylistStore::fileName, AppPreferencesStore::fileName}) {
        const QString path = AppDataDirectory::file(name);
        // A missing file is skipped and does not fail the preparation; one that exists but cannot
        // be read or parsed does.
        if (QFileInfo::exists(path)) {
            const QString text = co_await ProtectedJsonFile::read(path);
            // Only the proof counts; the value is read again by its store.
            (void)json::parse(text);
        }
    }
}

} // namespace solvanta
