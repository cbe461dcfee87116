#pragma once

#include "features/catalog/presentation/library_index.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace solvanta {

// Orders of the live page's group categories, in this order.
enum class LiveCategorySort { standard, nameAsc, nameDesc };

// "standard", "nameAsc", "nameDesc": the chips' keys end with it.
QString liveCategorySortName(LiveCategorySort sort);
// The chip's label as a key of the keyed texts: "Standard" (translated), "A-Z" and "Z-A" (shown as
// they are in every language).
QString liveCategorySortLabel(LiveCategorySort sort);

// The group positions of the index (see LibraryIndex::groups) in the order the sidebar lists them:
// `standard` keeps the order in which the groups first occur in the channel list, `nameAsc` sorts by
// the lower-case group texts in ascending UTF-16 code units (groups equal in lower case keep their
// first-occurrence order) and `nameDesc` by the reverse of that comparison.
std::vector<int> orderedLiveGroups(const LibraryIndex& index, LiveCategorySort sort);

// The channels that pass the category and the search, in catalog order. The category is none (every
// channel), the favorites id, the history id (channels watched, still in catalog order) or a group
// text matched exactly. The search is lower-cased and trimmed; an empty one passes everything, else
// a channel's lower-case name must contain it.
std::vector<int> visibleLiveChannels(const LibraryIndex& index, const LibraryMarks& marks,
                                     const std::optional<QString>& category, const QString& search);

} // namespace solvanta
