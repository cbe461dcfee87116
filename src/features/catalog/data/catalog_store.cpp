/*
 * Saves and loads the catalog cache through the entries codec and ProtectedJsonFile. Encoding and
 * decoding run on workers, and the coroutines take their arguments by value because a reference
 * could dangle while they are suspended. A keyed save also refreshes the default file, which load
 * uses when the keyed one does not exist.
 */
#include "features/catalog/data/catalog_store.h"

#include "core/storage/app_data_directory.h"
#include "core/storage/protected_json_file.h"
#include "core/worker.h"
#include "features/catalog/data/catalog_entries_codec.h"

#include <QFileInfo>

namespace solvanta {

namespace {

bool isSafeKeyCharacter(QChar c) {
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'_' ||
           c == u'.' || c == u'-';
}

const QString defaultFileName = QStringLiteral("catalog.json");

} // namespace

// Follows the key character by character: "12|7//é" becomes "12_7_", since "//é" is one run. An
// underscore already in the key is kept and ends a run, so "a/_b" gives "a__b".
QString CatalogStore::safeCacheKey(const QString& cacheKey) {
    QString safe;
    safe.reserve(cacheKey.size());
    bool inRun = false;
    for (QChar c : cacheKey) {
        if (isSafeKeyCharacter(c)) {
            safe += c;
            inRun = false;
        } else if (!inRun) {
            safe += u'_';
            inRun = true;
        }
    }
    return safe;
}

// An empty key is still a key and gives "catalog_.json"; only an unset one names the default file.
QString CatalogStore::fileFor(const std::optional<QString>& cacheKey) {
    return AppDataDirectory::file(cacheKey ? QStringLiteral("catalog_%1.json").arg(safeCacheKey(*cacheKey))
                                           : defaultFileName);
}

QCoro::Task<void> CatalogStore::save(QList<IptvEntry> entries, std::optional<QString> cacheKey) {
    auto encode = [entries = std::move(entries)] {
        return encodeCatalogEntries(entries);
    };
    const QByteArray text = co_await runOnWorker(std::move(encode));
    QStringList files{fileFor(cacheKey)};
    if (cacheKey) {
        files << fileFor(std::nullopt);
    }
    co_await ProtectedJsonFile::writeUtf8(std::move(files), text);
}

QCoro::Task<QList<IptvEntry>> CatalogStore::load(std::optional<QString> cacheKey, bool fallbackToDefault) {
    const QString file = fileFor(cacheKey);
    if (!QFileInfo::exists(file)) {
        if (cacheKey && fallbackToDefault) {
            // Passing no key and no fallback ends the recursion after one step.
            co_return co_await load(std::nullopt, false);
        }
        co_return QList<IptvEntry>();
    }
    const QByteArray text = co_await ProtectedJsonFile::readUtf8(file);
    // Decoding a large cache on the UI thread would freeze the window at every start; the result
    // is the same on a worker.
    auto decode = [text] {
        return decodeCatalogEntries(text);
    };
    co_return co_await runOnWorker(std::move(decode));
}

} // namespace solvanta
