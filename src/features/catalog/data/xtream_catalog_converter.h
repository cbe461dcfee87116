#pragma once

#include "features/catalog/data/catalog_import_result.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

// The pure side of the Xtream catalog import: turning the player API's JSON answers into catalog
// entries. Everything works on plain values and keeps no shared state, so the catalog service runs
// it on background workers with copies of the downloaded texts.
namespace solvanta {

enum class XtreamListKind { live, movie, series };

// One element of a stream list, its fields read by the Xtream text rule: a missing or null value is
// "", any other value is taken in its text form (a number as its decimal text) and trimmed.
struct XtreamListItem {
    QString id;         // "stream_id" (live, movie) or "series_id" (series)
    QString name;       // "name"
    QString extension;  // "container_extension" (live, movie)
    QString categoryId; // "category_id"
    QString logo;       // "stream_icon" (live, movie) or "cover" (series)
    QString tvgId;      // "epg_channel_id" (live)
    QString tmdbId;     // "tmdb" (movie, series)
    QString year;       // "year" (movie, series)
};

// A decoded list answer: its object elements in order. Elements that are no objects are left out,
// and so are series without a "series_id", since neither counts as an entry.
struct XtreamList {
    XtreamListKind kind = XtreamListKind::live;
    QList<XtreamListItem> items;
};

// Category id -> category name, both by the text rule.
using XtreamCategoryMap = QHash<QString, QString>;

// What the entries' ids and stream addresses are made of.
struct XtreamAccount {
    QString playlistId;
    QString server; // the playlist's source: the server address as the user gave it
    QString username;
    QString password;
};

// Decodes the answer of "get_live_streams", "get_vod_streams" or "get_series". Valid JSON that is no
// array gives an empty list. Invalid JSON (including malformed UTF-8) throws AppError (format).
XtreamList decodeXtreamList(const QByteArray& utf8Json, XtreamListKind kind);
XtreamList decodeXtreamList(const QString& json, XtreamListKind kind);

// Decodes a category answer: every object element maps "category_id" to "category_name"; a later
// element with the same id replaces an earlier one. No array gives the empty map; invalid JSON throws
// AppError (format).
XtreamCategoryMap decodeXtreamCategories(const QByteArray& utf8Json);
XtreamCategoryMap decodeXtreamCategories(const QString& json);

// Builds the catalog from the three decoded lists, walked in the order live, movies, series with one
// running counter over all of them (it numbers entries without an id or a name). `onProgress`, when
// given, receives the counter after every 1000th entry and once at the end. Throws AppError (format)
// when the server address of `account` is malformed.
CatalogImportResult buildXtreamCatalog(const XtreamAccount& account, const XtreamList& live,
                                       const XtreamList& movies, const XtreamList& series,
                                       const XtreamCategoryMap& liveCategories,
                                       const XtreamCategoryMap& movieCategories,
                                       const XtreamCategoryMap& seriesCategories,
                                       const std::function<void(qint64)>& onProgress = {});

} // namespace solvanta

Q_DECLARE_TYPEINFO(solvanta::XtreamListItem, Q_RELOCATABLE_TYPE);
