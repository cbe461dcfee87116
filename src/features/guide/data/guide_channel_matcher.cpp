/*
 * Pairs live catalog entries with guide channels through two lookups, the exact tvg-id first and
 * the folded name second. The constructor indexes the entries, declare() and seen() record which
 * of the channels they may show the guide has, and wanted() answers from what is known so far.
 * assignments() combines these tables, so its answer is final only once the whole guide has been
 * read.
 */
#include "features/guide/data/guide_channel_matcher.h"

#include "core/text/lower_case.h"

namespace solvanta::guide {

GuideChannelMatcher::GuideChannelMatcher(const QList<IptvEntry>& liveEntries) {
    m_entries.reserve(liveEntries.size());
    for (const IptvEntry& entry : liveEntries) {
        Entry matched{entry.id(), entry.tvgId().trimmed().toUtf8(), text::searchFolded(entry.name())};
        if (!matched.tvgId.isEmpty()) {
            m_tvgIds.insert(matched.tvgId, true);
        }
        if (!matched.foldedName.isEmpty()) {
            m_names.insert(matched.foldedName, true);
        }
        m_entries.append(std::move(matched));
    }
}

bool GuideChannelMatcher::declare(const QByteArray& channelId, const QStringList& displayNames) {
    if (channelId.isEmpty()) {
        return false;
    }
    bool wanted = false;
    if (m_tvgIds.contains(channelId)) {
        m_existingIds.insert(channelId, true);
        wanted = true;
    }
    for (const QString& name : displayNames) {
        const QString folded = text::searchFolded(name);
        if (!folded.isEmpty() && m_names.contains(folded)) {
            // The first channel to bring a name keeps it. If A and then B declare "News", entries
            // of that name go to A, yet B is marked as wanted too.
            if (!m_channelByName.contains(folded)) {
                m_channelByName.insert(folded, channelId);
            }
            m_wantedByName.insert(channelId, true);
            wanted = true;
        }
    }
    return wanted;
}

bool GuideChannelMatcher::wanted(const QByteArray& channelId) const {
    // A tvg-id counts even before its channel is declared, a name only afterwards.
    return m_tvgIds.contains(channelId) || m_wantedByName.contains(channelId);
}

void GuideChannelMatcher::seen(const QByteArray& channelId) {
    if (m_tvgIds.contains(channelId) && !m_existingIds.contains(channelId)) {
        m_existingIds.insert(channelId, true);
    }
}

QList<GuideChannelMatcher::Assignment> GuideChannelMatcher::assignments() const {
    QList<Assignment> result;
    for (const Entry& entry : m_entries) {
        // A tvg-id that the guide has not shown falls through to the name. An empty folded name
        // finds nothing, as declare() stores no empty names.
        if (!entry.tvgId.isEmpty() && m_existingIds.contains(entry.tvgId)) {
            result.append({entry.id, entry.tvgId});
            continue;
        }
        const auto byName = m_channelByName.constFind(entry.foldedName);
        if (byName != m_channelByName.cend()) {
            result.append({entry.id, byName.value()});
        }
    }
    return result;
}

} // namespace solvanta::guide
