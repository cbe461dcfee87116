/*
 * Orders the live page's groups and picks its channels, returning positions into a LibraryIndex
 * instead of copies of names or entries. Both functions read the lower-case texts the index
 * already holds, so sorting and searching fold no names again. Nothing is kept between calls, and
 * the positions are meaningful just for the index they were computed from.
 */
#include "features/live_tv/presentation/live_channel_filter.h"

#include "core/text/lower_case.h"

#include <algorithm>
#include <numeric>

namespace solvanta {

namespace {

bool codeUnitLess(const QString& a, const QString& b) {
    // Compares raw 16-bit units, independent of locale. Characters stored as surrogate pairs
    // therefore sort before those from U+E000 to U+FFFF.
    return std::lexicographical_compare(a.utf16(), a.utf16() + a.size(), b.utf16(), b.utf16() + b.size());
}

} // namespace

QString liveCategorySortName(LiveCategorySort sort) {
    switch (sort) {
    case LiveCategorySort::standard:
        return QStringLiteral("standard");
    case LiveCategorySort::nameAsc:
        return QStringLiteral("nameAsc");
    case LiveCategorySort::nameDesc:
        return QStringLiteral("nameDesc");
    }
    return {};
}

QString liveCategorySortLabel(LiveCategorySort sort) {
    switch (sort) {
    case LiveCategorySort::standard:
        return QStringLiteral("Standard");
    case LiveCategorySort::nameAsc:
        return QStringLiteral("A-Z");
    case LiveCategorySort::nameDesc:
        return QStringLiteral("Z-A");
    }
    return {};
}

std::vector<int> orderedLiveGroups(const LibraryIndex& index, LiveCategorySort sort) {
    std::vector<int> groups(std::size_t(index.groups.size()));
    std::iota(groups.begin(), groups.end(), 0);
    const QStringList& lower = index.lowerGroups;
    switch (sort) {
    case LiveCategorySort::standard:
        break;
    case LiveCategorySort::nameAsc:
        std::stable_sort(groups.begin(), groups.end(),
                         [&](int a, int b) { return codeUnitLess(lower[a], lower[b]); });
        break;
    case LiveCategorySort::nameDesc:
        // The arguments are swapped rather than the ascending result reversed, so groups equal in
        // lower case keep their first-occurrence order here too. "News", "news", "Sport" give 2,
        // 0, 1.
        std::stable_sort(groups.begin(), groups.end(),
                         [&](int a, int b) { return codeUnitLess(lower[b], lower[a]); });
        break;
    }
    return groups;
}

std::vector<int> visibleLiveChannels(const LibraryIndex& index, const LibraryMarks& marks,
                                     const std::optional<QString>& category, const QString& search) {
    enum class Filter { all, favorites, history, group };
    Filter filter = Filter::all;
    int group = -1;
    std::vector<int> out;
    if (category) {
        // The two reserved ids are tested first, so they win over a group with the same text.
        if (*category == favoritesCategoryId) {
            filter = Filter::favorites;
        } else if (*category == historyCategoryId) {
            filter = Filter::history;
        } else {
            group = index.groupIndex.value(*category, -1);
            // An unknown group, such as one gone after a catalog change, shows no channels instead
            // of all of them.
            if (group < 0) {
                return out;
            }
            filter = Filter::group;
        }
    }
    const QString query = text::lowerCased(search).trimmed();
    // The marks are read at the same positions as the index, so they must have been built for it.
    // One ascending pass keeps catalog order without a sort.
    for (int i = 0; i < index.size; ++i) {
        switch (filter) {
        case Filter::favorites:
            if (!marks.favorite[i]) {
                continue;
            }
            break;
        case Filter::history:
            if (!marks.watched[i]) {
                continue;
            }
            break;
        case Filter::group:
            if (index.groupOf[i] != group) {
                continue;
            }
            break;
        case Filter::all:
            break;
        }
        if (query.isEmpty() || index.lowerNames.at(i).contains(query)) {
            out.push_back(i);
        }
    }
    return out;
}

} // namespace solvanta
