#pragma once

#include "domain/models/iptv_entry.h"

#include <QList>
#include <QStringList>

namespace solvanta {

// What importing one playlist produced: the entries in source order and their number.
struct CatalogImportResult {
    QList<IptvEntry> entries;
    qsizetype count = 0;
    // The programme guide addresses an M3U header line names ("url-tvg", "x-tvg-url"), in order.
    QStringList guideAddresses;
};

} // namespace solvanta
