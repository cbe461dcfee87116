#pragma once

#include "domain/models/iptv_entry.h"

#include <QList>

namespace solvanta {

// What importing one playlist produced: the entries in source order and their number.
struct CatalogImportResult {
    QList<IptvEntry> entries;
    qsizetype count = 0;
};

} // namespace solvanta
