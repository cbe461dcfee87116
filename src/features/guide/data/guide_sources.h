#pragma once

#include "core/network/http_get.h"
#include "domain/models/iptv_entry.h"
#include "domain/models/playlist.h"
#include "features/guide/data/guide_index.h"
#include "features/guide/data/xmltv_reader.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <memory>

namespace solvanta::guide {

struct GuideReadLimits {
    // One guide download: the compressed (or plain) bytes are capped here, the unpacked text by
    // `xmltv.maxUnpackedBytes`.
    HttpGetLimits download{.connect = std::chrono::milliseconds(8000),
                           .head = std::chrono::milliseconds(20000),
                           .stall = std::chrono::milliseconds(30000),
                           .maxBodyBytes = qint64(320) * 1024 * 1024};
    // A guide's body must have arrived within this time after its response head.
    std::chrono::milliseconds total{std::chrono::minutes(10)};
    // The header line of an M3U address, read to learn its guide addresses.
    HttpGetLimits header{.connect = std::chrono::milliseconds(8000),
                         .head = std::chrono::milliseconds(15000),
                         .stall = std::chrono::milliseconds(15000),
                         .maxBodyBytes = 64 * 1024};
    XmltvReadLimits xmltv;
};

// The guide addresses of a playlist, in this order: its own guide address when it has one; else,
// for an M3U source, those its "#EXTM3U" line names ("url-tvg", "x-tvg-url"; only that first line
// is downloaded or read), or the account's xmltv.php when the address is an Xtream export address;
// else, for an Xtream account, its xmltv.php. `headerAddresses`, when given, are the M3U header's
// addresses already known from an import. None when the playlist names no guide.
QCoro::Task<QStringList> guideAddresses(Playlist playlist, std::optional<QStringList> headerAddresses,
                                        GuideReadLimits limits);

// Reads the guides at `addresses` (web addresses or local files) one after another into one guide
// of the live entries. An address that fails is passed over when another one is read; when all
// fail, the first failure is thrown with the credentials of every address masked. Parsing runs on
// workers; the caller's event loop keeps running.
QCoro::Task<std::shared_ptr<const GuideIndex>> readGuides(QStringList addresses, QList<IptvEntry> liveEntries,
                                                          QDateTime now, GuideReadLimits limits);

} // namespace solvanta::guide
