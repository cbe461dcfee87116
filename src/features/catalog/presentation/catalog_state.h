/*
 * Holds one snapshot of the catalog and derives the next one from it by naming only the fields
 * that differ.
 */
#pragma once

#include "domain/models/iptv_entry.h"
#include "domain/models/iptv_series.h"

#include <QList>
#include <QString>
#include <optional>

namespace solvanta {

// The catalog of the active playlists as screens see it. Immutable: every change makes a new one.
struct CatalogState {
    QList<IptvEntry> entries;
    QList<IptvSeries> series;
    bool loading = false;
    qsizetype processed = 0;
    std::optional<QString> error;

    // An unset field keeps the old value, while a set but empty list replaces the old list with an
    // empty one.
    struct Changes {
        std::optional<QList<IptvEntry>> entries;
        std::optional<QList<IptvSeries>> series;
        std::optional<bool> loading;
        std::optional<qsizetype> processed;
        std::optional<QString> error;
        // An unset `error` already means "keep", so removing the error needs this flag. It is
        // applied last and wins over `error` when both are set.
        bool clearError = false;
    };

    // Takes the changes by value so that their lists can be moved into the copy.
    CatalogState copyWith(Changes changes) const {
        CatalogState next = *this;
        if (changes.entries) {
            next.entries = std::move(*changes.entries);
        }
        if (changes.series) {
            next.series = std::move(*changes.series);
        }
        if (changes.loading) {
            next.loading = *changes.loading;
        }
        if (changes.processed) {
            next.processed = *changes.processed;
        }
        if (changes.error) {
            next.error = std::move(changes.error);
        }
        if (changes.clearError) {
            next.error.reset();
        }
        return next;
    }
};

} // namespace solvanta
