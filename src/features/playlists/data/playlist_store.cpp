/*
 * Keeps the playlists as one JSON array in the application's data directory. Loading parses the
 * text and turns its objects into playlists; saving encodes the whole list again, so there are no
 * partial updates. Neither catches a failure of reading, parsing or writing: it reaches the
 * awaiting caller.
 */
#include "features/playlists/data/playlist_store.h"

#include "core/app_error.h"
#include "core/json/json_reader.h"
#include "core/json/json_writer.h"
#include "core/storage/app_data_directory.h"
#include "core/storage/protected_json_file.h"

#include <QDir>
#include <QFileInfo>

namespace solvanta {

const QString PlaylistStore::fileName = QStringLiteral("playlists.json");

QByteArray PlaylistStore::encode(const QList<Playlist>& playlists) {
    json::Writer writer(2);
    writer.beginArray();
    for (const Playlist& playlist : playlists) {
        writer.value(playlist.toJson());
    }
    writer.endArray();
    return writer.take();
}

QList<Playlist> PlaylistStore::decode(const json::Value& document) {
    // Only a document that is no array yields the demo playlist; an empty array stays an empty
    // list.
    if (!document.isArray()) {
        return {Playlist::demo()};
    }
    QList<Playlist> playlists;
    playlists.reserve(document.array().size());
    for (const json::Value& element : document.array()) {
        // Other elements are dropped: [{...}, 5] gives one playlist, and saving that list loses
        // the 5.
        if (element.isObject()) {
            playlists.append(Playlist::fromJson(element));
        }
    }
    return playlists;
}

QCoro::Task<QList<Playlist>> PlaylistStore::load() {
    const QString path = AppDataDirectory::file(fileName);
    if (!QFileInfo::exists(path)) {
        co_return QList<Playlist>{Playlist::demo()};
    }
    const QString text = co_await ProtectedJsonFile::read(path);
    co_return decode(json::parse(text));
}

QCoro::Task<void> PlaylistStore::save(QList<Playlist> playlists) {
    const QString path = AppDataDirectory::file(fileName);
    const QString directory = QFileInfo(path).absolutePath();
    // mkpath also succeeds when the directory already exists, so repeated saves pass.
    if (!QDir().mkpath(directory)) {
        throw AppError::fileSystem(QStringLiteral("Unable to create the data directory"), directory);
    }
    co_await ProtectedJsonFile::write(path, QString::fromUtf8(encode(playlists)));
}

} // namespace solvanta
