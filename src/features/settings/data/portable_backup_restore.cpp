// The validation of a backup payload and the replay of a staged restore at start-up.
#include "core/app_error.h"
#include "core/json/json_reader.h"
#include "core/json/json_writer.h"
#include "core/storage/app_data_directory.h"
#include "core/storage/directory_sync.h"
#include "core/storage/protected_json_file.h"
#include "domain/models/playlist.h"
#include "features/playlists/data/playlist_store.h"
#include "features/settings/data/app_preferences.h"
#include "features/settings/data/app_preferences_store.h"
#include "features/settings/data/portable_backup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

#include <cmath>

namespace solvanta {

namespace {

const QString journalName = QStringLiteral("pending_restore.json");
constexpr qsizetype maxPlaylists = 1000;

// Raises a format error; because it never returns, the checks in validate need no else branch.
[[noreturn]] void fail(const char* message) {
    throw AppError::format(QString::fromLatin1(message));
}

bool isOne(const json::Value* version) {
    return version && ((version->isInt() && version->toInt() == 1) ||
                       (version->isDouble() && version->toDouble() == 1.0));
}

bool isKnownTypeName(const json::Value& type) {
    const QString* name = type.stringPtr();
    return name && (*name == QLatin1String("m3uUrl") || *name == QLatin1String("m3uFile") ||
                    *name == QLatin1String("xtream"));
}

// Decimal digits, "-", decimal digits: the identifier also names the recovery folder.
bool isRestoreId(const QString& id) {
    // Only digits and one hyphen can match, so the identifier cannot bring a path separator or
    // ".." into the folder name. "17-4" leads to "recovery-17-4"; "17" and "17-4/x" are refused.
    static const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(QStringLiteral("[0-9]+-[0-9]+")));
    return pattern.match(id).hasMatch();
}

// The catalog caches: "catalog.json" and "catalog_" + anything + ".json" (no line breaks).
bool isCatalogCacheName(const QString& name) {
    // The whole name has to match, with case respected: "catalog.json" and "catalog_a.json" do,
    // "catalogs.json" and "Catalog.json" do not.
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(
        QStringLiteral("catalog(?:_[^\\n\\r\\x{2028}\\x{2029}]*)?\\.json")));
    return pattern.match(name).hasMatch();
}

void deleteCatalogCaches(const QString& directory) {
    const QFileInfoList entries =
        QDir(directory).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
        // Links are never followed: a link of such a name is no regular file of the directory.
        if (entry.isSymLink() || !entry.isFile() || !isCatalogCacheName(entry.fileName())) {
            continue;
        }
        QFile file(entry.absoluteFilePath());
        // The first file that cannot be removed ends the replay with an error while the journal
        // still exists, so the next start tries again.
        if (!file.remove()) {
            throw AppError::fileSystem(file.errorString(), entry.absoluteFilePath());
        }
    }
}

// The text a restored data file gets: the playlist file is indented like every playlist save.
QString encodedTarget(const QString& key, const json::Value& value) {
    // Passing through decode and encode gives the file the store's own layout; preferences are
    // written as the JSON writer yields them.
    if (key == QLatin1String("playlists")) {
        return QString::fromUtf8(PlaylistStore::encode(PlaylistStore::decode(value)));
    }
    return QString::fromUtf8(json::write(value));
}

} // namespace

// Checks the payload and returns a rebuilt one rather than the input. Decoding into Playlist and
// AppPreferences and encoding again through payloadOf leaves just three top-level members, so
// extras such as "restoreId" drop out. One bad playlist refuses the whole payload.
json::Value PortableBackup::validate(const json::Value& payload) {
    if (!payload.isObject() || !isOne(payload.find(u"version")) || !payload["playlists"].isArray() ||
        !payload["preferences"].isObject()) {
        fail("Invalid backup");
    }
    const json::Value::Array& elements = payload["playlists"].array();
    // Exactly 1000 playlists pass and 1001 fail, before any of them is decoded.
    if (static_cast<qsizetype>(elements.size()) > maxPlaylists) {
        fail("Too many playlists");
    }

    QList<Playlist> playlists;
    playlists.reserve(static_cast<qsizetype>(elements.size()));
    QSet<QString> ids;
    for (const json::Value& element : elements) {
        if (!element.isObject() || !isKnownTypeName(element["type"])) {
            fail("Invalid playlist");
        }
        Playlist playlist = Playlist::fromJson(element);
        // Identifiers must be unique within the payload: the second playlist with an identifier
        // already in ids fails, wherever it stands in the list.
        if (playlist.id().isEmpty() || playlist.source().isEmpty() || ids.contains(playlist.id())) {
            fail("Invalid playlist identifier");
        }
        ids.insert(playlist.id());
        playlists.append(std::move(playlist));
    }

    const AppPreferences preferences = AppPreferences::fromJson(payload["preferences"]);
    const double volume = preferences.defaultVolume();
    // isfinite is needed for NaN, which would pass both range comparisons. The language must
    // already be in its short form: "de" equals its own code and passes, while "de-AT" is reduced
    // to "de", differs from the input and is refused.
    if (!std::isfinite(volume) || volume < 0 || volume > 100 ||
        !AppPreferencesStore::supportedLanguageCode(preferences.appLanguage()) ||
        *AppPreferencesStore::supportedLanguageCode(preferences.appLanguage()) != preferences.appLanguage()) {
        fail("Invalid preferences");
    }

    // Exactly one playlist stays active: the first enabled one, else the first of all.
    qsizetype active = -1;
    for (qsizetype i = 0; i < playlists.size() && active < 0; ++i) {
        if (playlists[i].enabled()) {
            active = i;
        }
    }
    if (active < 0 && !playlists.isEmpty()) {
        active = 0;
    }
    for (qsizetype i = 0; i < playlists.size(); ++i) {
        // With enabled flags off, on, on, active is 1 and the result is off, on, off. With none
        // enabled the first playlist is switched on; an empty list leaves active at -1 and nothing
        // to change.
        playlists[i] = playlists[i].copyWith({.enabled = i == active});
    }
    return payloadOf(playlists, preferences);
}

// Used for fresh backups and by validate, so both produce the same members in the same order. It
// checks nothing itself.
json::Value PortableBackup::payloadOf(const QList<Playlist>& playlists, const AppPreferences& preferences) {
    json::Value::Array list;
    list.reserve(static_cast<size_t>(playlists.size()));
    for (const Playlist& playlist : playlists) {
        list.push_back(playlist.toJson());
    }
    return json::Value::Object{
        {QStringLiteral("version"), 1},
        {QStringLiteral("playlists"), std::move(list)},
        {QStringLiteral("preferences"), preferences.toJson()},
    };
}

// The order makes the replay repeatable: recovery copies first, then the new files, then the
// caches, and the journal last. If it stops after the playlists are written, the next run finds
// their recovery copy, leaves it alone, writes the playlists again and goes on to the preferences.
QCoro::Task<void> PortableBackup::applyPending() {
    const QString journal = AppDataDirectory::file(journalName);
    if (!QFileInfo::exists(journal)) {
        co_return;
    }
    const QString text = co_await ProtectedJsonFile::read(journal);
    const json::Value staged = json::parse(text);
    const json::Value payload = validate(staged);
    // Read from the staged JSON because validate has already dropped this member from payload.
    const json::Value* restoreId = staged.find(u"restoreId");
    if (!restoreId || !restoreId->isString() || !isRestoreId(restoreId->toString())) {
        fail("Invalid restore journal");
    }
    // The folder name comes from the journal, so each attempt at the same restore finds the copies
    // of the earlier ones.
    const QString recoveryFolder =
        AppDataDirectory::childDirectory(QStringLiteral("recovery-") + restoreId->toString());

    for (const QString& key : {QStringLiteral("playlists"), QStringLiteral("preferences")}) {
        const QString name = key + QStringLiteral(".json");
        const QString target = AppDataDirectory::file(name);
        const QString recovery = QDir(recoveryFolder).filePath(name);
        // The copy is made once: a replay that failed half-way must not replace the original
        // with an already restored file.
        if (QFileInfo::exists(target) && !QFileInfo::exists(recovery)) {
            const QString original = co_await ProtectedJsonFile::read(target);
            co_await ProtectedJsonFile::write(recovery, original);
            // The copy's folder may be new: its entry must be on disk before the original is replaced.
            syncDirectory(AppDataDirectory::base());
        }
        // Runs even when there was no old file; then there is simply nothing to copy first.
        co_await ProtectedJsonFile::write(target, encodedTarget(key, payload[key]));
    }

    deleteCatalogCaches(AppDataDirectory::base());
    QFile journalFile(journal);
    if (!journalFile.remove()) {
        throw AppError::fileSystem(journalFile.errorString(), journal);
    }
    // Puts the removal itself on disk; otherwise a power loss could bring the journal back and the
    // restore would run again over newer changes.
    syncDirectory(AppDataDirectory::base());
}

} // namespace solvanta
