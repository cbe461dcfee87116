#pragma once

#include "domain/models/iptv_entry.h"

#include <QList>
#include <QString>
#include <optional>

#include <qcoro/qcorotask.h>

namespace solvanta {

// The last imported catalog on disk, sealed: "catalog.json" holds the most recent one, and
// "catalog_<key>.json" the one of each set of active playlists.
class CatalogStore {
public:
    // The key with every run of characters other than A-Z, a-z, 0-9, "_", "." and "-" made one "_".
    static QString safeCacheKey(const QString& cacheKey);
    static QString fileFor(const std::optional<QString>& cacheKey);

    // Encodes on a worker; writes the keyed file and then "catalog.json".
    static QCoro::Task<void> save(QList<IptvEntry> entries, std::optional<QString> cacheKey);
    // Unseals and decodes on workers. A missing keyed file falls back to "catalog.json" only when
    // asked to; a file whose top level is no array gives no entries.
    static QCoro::Task<QList<IptvEntry>> load(std::optional<QString> cacheKey, bool fallbackToDefault = true);
};

} // namespace solvanta
