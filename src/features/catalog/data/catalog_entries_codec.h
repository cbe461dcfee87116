#pragma once

#include "domain/models/iptv_entry.h"

#include <QByteArray>
#include <QList>

namespace solvanta {

// The catalog cache text: a compact JSON array of catalog entry objects. Both directions are pure
// and meant for a background worker; caches hold 100,000+ entries, so decoding reads the text
// with simdjson directly (same rules as IptvEntry::fromJson) and shares repeated group names.

QByteArray encodeCatalogEntries(const QList<IptvEntry>& entries);
// Elements that are not objects are skipped; a top level that is no array gives an empty list.
// Invalid JSON or an invalid entry throws AppError (format).
QList<IptvEntry> decodeCatalogEntries(const QByteArray& utf8);

} // namespace solvanta
