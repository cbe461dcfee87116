/*
 * Turns a list of entries or series into an index of positions, then answers filter, search, sort
 * and count queries from that index alone. LibraryIndexCache keeps one index per kind of list and
 * rebuilds it when a different list is passed in. LibraryMarks translates preference ids into
 * per-item flags, and visibleItems() combines index, marks and query into item positions. Marks,
 * index and resulting positions belong together: they are only meaningful for the list the index
 * was built from.
 */
#include "features/catalog/presentation/library_index.h"

#include "core/text/lower_case.h"

#include <algorithm>
#include <numeric>

namespace solvanta {

namespace {

// Compares raw UTF-16 values without any locale, so "Z" (90) sorts before "a" (97).
bool codeUnitLess(const QString& a, const QString& b) {
    return std::lexicographical_compare(a.utf16(), a.utf16() + a.size(), b.utf16(), b.utf16() + b.size());
}

// Fills the per-item fields shared by both kinds of library.
template <typename Item, typename Name, typename Group>
LibraryIndex indexOf(const QList<Item>& items, Name name, Group group) {
    // Items are numbered by their place in the list and groups by first appearance. For items in
    // groups News, Kids, News, groups becomes [News, Kids] and groupOf becomes [0, 1, 0].
    LibraryIndex index;
    index.size = items.size();
    std::vector<QString> lowerNames;
    lowerNames.reserve(size_t(items.size()));
    qsizetype characters = 0;
    index.groupOf.reserve(items.size());
    for (const Item& item : items) {
        lowerNames.push_back(text::lowerCased(name(item)));
        characters += lowerNames.back().size();
        const QString& g = group(item);
        auto it = index.groupIndex.constFind(g);
        if (it == index.groupIndex.constEnd()) {
            it = index.groupIndex.insert(g, int(index.groups.size()));
            index.groups << g;
            // groups and lowerGroups grow together, so one group number is valid in both.
            index.lowerGroups << text::lowerCased(g);
        }
        index.groupOf.push_back(*it);
    }
    index.byName.resize(items.size());
    std::iota(index.byName.begin(), index.byName.end(), 0);
    // Sorts positions rather than items, and by the original names, not the lowered ones. Names
    // "b", "A", "a" give byName [1, 2, 0]. Equal names keep their list order because the sort is
    // stable.
    std::stable_sort(index.byName.begin(), index.byName.end(),
                     [&](int a, int b) { return codeUnitLess(name(items[a]), name(items[b])); });
    index.lowerNames.reserve(items.size(), characters);
    for (const QString& lower : lowerNames) {
        index.lowerNames.append(lower);
    }
    // The second buffer repeats the names in byName order, so position p here is the name of item
    // byName[p], not of item p.
    index.lowerNamesByName.reserve(items.size(), characters);
    for (int i : index.byName) {
        index.lowerNamesByName.append(lowerNames[size_t(i)]);
    }
    return index;
}

// The cached index of `list`, or a new one built outside the lock (two callers may both build it;
// the index is the same).
template <typename Item, typename Build>
std::shared_ptr<const LibraryIndex> cachedIndex(std::mutex& mutex, QList<Item>& cachedList,
                                                std::shared_ptr<const LibraryIndex>& cachedIndexOfList,
                                                const QList<Item>& list, Build build) {
    {
        const std::lock_guard lock(mutex);
        // A hit needs the same shared buffer, which is checked without comparing items; an equal
        // list with its own buffer is indexed again. The cached copy keeps its buffer alive, so
        // another list cannot reuse that address while it is cached.
        if (cachedIndexOfList && cachedList.isSharedWith(list) && cachedList.size() == list.size()) {
            return cachedIndexOfList;
        }
    }
    auto index = std::make_shared<const LibraryIndex>(build(list));
    const std::lock_guard lock(mutex);
    // List and index are replaced under one lock, so a reader cannot pair one list with another's
    // index. When builds for different lists overlap, the last to finish keeps the slot, and
    // asking for the other list simply builds again. Indexes already handed out live on through
    // their shared_ptr.
    cachedList = list;
    cachedIndexOfList = index;
    return index;
}

} // namespace

std::shared_ptr<const LibraryIndex> LibraryIndexCache::of(const QList<IptvEntry>& entries) {
    return cachedIndex(m_mutex, m_contents.entries, m_contents.entriesIndex, entries,
                       &LibraryIndex::ofEntries);
}

std::shared_ptr<const LibraryIndex> LibraryIndexCache::of(const QList<IptvSeries>& series) {
    return cachedIndex(m_mutex, m_contents.series, m_contents.seriesIndex, series, &LibraryIndex::ofSeries);
}

std::shared_ptr<const LibraryIndex> LibraryIndexCache::ofLive(const QList<IptvEntry>& channels) {
    return cachedIndex(m_mutex, m_contents.live, m_contents.liveIndex, channels, &LibraryIndex::ofEntries);
}

LibraryIndexCache::Contents LibraryIndexCache::take() {
    const std::lock_guard lock(m_mutex);
    // Leaves empty contents behind; with the index pointers null, the next request for each kind
    // builds afresh.
    return std::exchange(m_contents, {});
}

LibraryIndex LibraryIndex::ofEntries(const QList<IptvEntry>& entries) {
    LibraryIndex index = indexOf(
        entries, [](const IptvEntry& e) -> const QString& { return e.name(); },
        [](const IptvEntry& e) -> const QString& { return e.group(); });
    index.itemOfId.reserve(entries.size());
    for (qsizetype i = 0; i < entries.size(); ++i) {
        // If an id occurs twice, the later position replaces the earlier one.
        index.itemOfId.insert(entries[i].id(), int(i));
    }
    return index;
}

LibraryIndex LibraryIndex::ofSeries(const QList<IptvSeries>& series) {
    LibraryIndex index = indexOf(
        series, [](const IptvSeries& s) -> const QString& { return s.title(); },
        [](const IptvSeries& s) -> const QString& { return s.group(); });
    for (qsizetype i = 0; i < series.size(); ++i) {
        // Several ids lead to one item here: if series 0 holds a and b and series 1 holds c, the
        // map is a to 0, b to 0, c to 1.
        for (const QString& id : series[i].entryIds()) {
            index.itemOfId.insert(id, int(i));
        }
    }
    return index;
}

LibraryMarks LibraryMarks::of(const LibraryIndex& index, const QStringList& favoriteIds,
                              const QStringList& historyIds) {
    LibraryMarks marks;
    marks.favorite.assign(index.size, 0);
    marks.watched.assign(index.size, 0);
    // The preference lists are short, the catalog long: look each id up rather than each item.
    const auto mark = [&](const QStringList& ids, std::vector<char>& flags, qsizetype& count) {
        for (const QString& id : ids) {
            const auto it = index.itemOfId.constFind(id);
            // Ids that are not in this list are skipped. The flag test makes the count one of
            // items, not ids: two favorite episodes of one series add 1.
            if (it != index.itemOfId.constEnd() && !flags[*it]) {
                flags[*it] = 1;
                ++count;
            }
        }
    };
    mark(favoriteIds, marks.favorite, marks.favoriteCount);
    mark(historyIds, marks.watched, marks.watchedCount);
    return marks;
}

std::vector<GroupCount> groupCounts(const LibraryIndex& index) {
    std::vector<qsizetype> counts(index.groups.size(), 0);
    for (int g : index.groupOf) {
        ++counts[g];
    }
    std::vector<GroupCount> out;
    out.reserve(counts.size());
    for (qsizetype g = 0; g < index.groups.size(); ++g) {
        out.push_back({index.groups[g], counts[g]});
    }
    // Groups of equal size stay in order of first appearance: counts 2, 5, 2 come out as groups 1,
    // 0, 2.
    std::stable_sort(out.begin(), out.end(),
                     [](const GroupCount& a, const GroupCount& b) { return a.count > b.count; });
    return out;
}

std::vector<int> visibleItems(const LibraryIndex& index, const LibraryMarks& marks,
                              const LibraryQuery& query) {
    enum class Filter { all, favorites, history, group, nothing };
    Filter filter = Filter::all;
    int group = -1;
    if (query.category) {
        if (*query.category == favoritesCategoryId) {
            filter = Filter::favorites;
        } else if (*query.category == historyCategoryId) {
            filter = Filter::history;
        } else {
            // A category that this list has no group for shows nothing, rather than falling back
            // to everything.
            group = index.groupIndex.value(*query.category, -1);
            filter = group < 0 ? Filter::nothing : Filter::group;
        }
    }
    std::vector<int> out;
    if (filter == Filter::nothing) {
        return out;
    }
    const QString search = text::searchFolded(query.search);
    // A group that contains the search passes all its items; the others test each name.
    std::vector<char> groupMatches(index.groups.size(), 1);
    if (!search.isEmpty()) {
        for (qsizetype g = 0; g < index.groups.size(); ++g) {
            groupMatches[g] = index.lowerGroups[g].contains(search);
        }
    }
    const auto passes = [&](int i, QStringView lowerName) {
        switch (filter) {
        case Filter::favorites:
            if (!marks.favorite[i]) {
                return false;
            }
            break;
        case Filter::history:
            if (!marks.watched[i]) {
                return false;
            }
            break;
        case Filter::group:
            if (index.groupOf[i] != group) {
                return false;
            }
            break;
        case Filter::all:
        case Filter::nothing:
            break;
        }
        // The search applies within the chosen category. Searching "act" keeps each item of a
        // group "Action" whatever its name, and elsewhere only items whose own name contains
        // "act".
        return search.isEmpty() || groupMatches[index.groupOf[i]] || lowerName.contains(search);
    };
    switch (query.sort) {
    case MediaSort::standard:
        for (int i = 0; i < index.size; ++i) {
            if (passes(i, index.lowerNames.at(i))) {
                out.push_back(i);
            }
        }
        break;
    case MediaSort::nameAsc:
        for (qsizetype p = 0; p < index.size; ++p) {
            const int i = index.byName[size_t(p)];
            // The name is read by sort position p but the flags by item i; swapping the two would
            // test another item's name.
            if (passes(i, index.lowerNamesByName.at(p))) {
                out.push_back(i);
            }
        }
        break;
    case MediaSort::nameDesc:
        // Descending order walks the ascending one backwards, so byName [1, 2, 0] yields 0, 2, 1,
        // and items with equal names appear in reverse list order.
        for (qsizetype p = index.size - 1; p >= 0; --p) {
            const int i = index.byName[size_t(p)];
            if (passes(i, index.lowerNamesByName.at(p))) {
                out.push_back(i);
            }
        }
        break;
    }
    return out;
}

} // namespace solvanta
