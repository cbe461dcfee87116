#pragma once

#include "domain/models/iptv_entry.h"
#include "domain/models/iptv_series.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace solvanta {

// Sort orders of a library grid, in this order.
enum class MediaSort { standard, nameAsc, nameDesc };

// The pseudo-category ids of the library and live sidebars.
inline const QString favoritesCategoryId = QStringLiteral("__favorites__");
inline const QString historyCategoryId = QStringLiteral("__history__");

// Folded names one after another in one buffer: a search reads them in the order it visits them,
// instead of following a pointer per name to wherever each one was allocated.
class FoldedNames {
public:
    void reserve(qsizetype names, qsizetype characters) {
        m_text.reserve(characters);
        m_start.reserve(size_t(names) + 1);
    }
    void append(QStringView name) {
        m_text.append(name);
        m_start.push_back(m_text.size());
    }
    QStringView at(qsizetype i) const {
        return QStringView(m_text).sliced(m_start[size_t(i)], m_start[size_t(i) + 1] - m_start[size_t(i)]);
    }
    qsizetype size() const { return qsizetype(m_start.size()) - 1; }

private:
    QString m_text;
    std::vector<qsizetype> m_start{0};
};

// What a library needs of its items to filter, count and sort them quickly, built once per list
// (on a worker: lower-casing and sorting 100,000 names takes a while). Items are the movie
// entries or the grouped series, by their position in that list.
struct LibraryIndex {
    qsizetype size = 0;
    // Lower-cased names by item, and the same in the order of `byName`.
    FoldedNames lowerNames;
    FoldedNames lowerNamesByName;
    // Each item's group as a position in `groups` (distinct names, in order of first appearance).
    std::vector<int> groupOf;
    QStringList groups;
    QStringList lowerGroups;
    QHash<QString, int> groupIndex;
    // Items by name, ascending in UTF-16 code units, case-sensitive.
    std::vector<int> byName;
    // Entry id to item: the movie itself, or the series holding the entry.
    QHash<QString, int> itemOfId;

    static LibraryIndex ofEntries(const QList<IptvEntry>& entries);
    static LibraryIndex ofSeries(const QList<IptvSeries>& series);
};

// The indexes of the catalog's current movie, series and live lists, each built on first use and
// kept while its list stays the same, so opening a library again does not index the catalog again.
// Workers ask for an index while the UI thread may replace the lists.
class LibraryIndexCache {
public:
    std::shared_ptr<const LibraryIndex> of(const QList<IptvEntry>& entries);
    std::shared_ptr<const LibraryIndex> of(const QList<IptvSeries>& series);
    // The live channels have a slot of their own, so that the live page and a library do not
    // evict each other's index.
    std::shared_ptr<const LibraryIndex> ofLive(const QList<IptvEntry>& channels);

    // What the cache held, for the caller to free where freeing 100,000 names cannot hold the UI
    // thread.
    struct Contents {
        QList<IptvEntry> entries;
        std::shared_ptr<const LibraryIndex> entriesIndex;
        QList<IptvSeries> series;
        std::shared_ptr<const LibraryIndex> seriesIndex;
        QList<IptvEntry> live;
        std::shared_ptr<const LibraryIndex> liveIndex;
    };
    Contents take();

private:
    std::mutex m_mutex;
    Contents m_contents;
};

// Which items are favorites and which were watched, from the preference lists.
struct LibraryMarks {
    std::vector<char> favorite;
    std::vector<char> watched;
    qsizetype favoriteCount = 0;
    qsizetype watchedCount = 0;

    static LibraryMarks of(const LibraryIndex& index, const QStringList& favoriteIds,
                           const QStringList& historyIds);
};

// Item counts per group, largest first.
struct GroupCount {
    QString group;
    qsizetype count = 0;
};
std::vector<GroupCount> groupCounts(const LibraryIndex& index);

// What the grid shows.
struct LibraryQuery {
    // None: everything; else the favorites, the history or a group name.
    std::optional<QString> category;
    // The committed search text as typed; it is lower-cased and trimmed here.
    QString search;
    MediaSort sort = MediaSort::standard;
};

// The items that pass the category and the search, in the query's order.
std::vector<int> visibleItems(const LibraryIndex& index, const LibraryMarks& marks,
                              const LibraryQuery& query);

} // namespace solvanta
