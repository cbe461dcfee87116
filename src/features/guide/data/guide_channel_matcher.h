#pragma once

#include "domain/models/iptv_entry.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace solvanta::guide {

// Which guide channel each live catalog entry shows: the one whose id equals the entry's tvg-id,
// otherwise the first one declared with a display name equal to the entry's name, both names
// folded as the library search folds them. Guide channels are told one by one as a guide is read;
// only those some entry may show are "wanted", so programmes of the others need not be kept.
class GuideChannelMatcher {
public:
    explicit GuideChannelMatcher(const QList<IptvEntry>& liveEntries);

    // A guide channel with its display names; returns whether some entry may show it.
    bool declare(const QByteArray& channelId, const QStringList& displayNames);
    // Whether programmes of this channel id may be shown by some entry (by tvg-id, or by a name of
    // a channel declared before).
    bool wanted(const QByteArray& channelId) const;
    // Notes that the guide has programmes of the channel, which makes it exist for tvg-id matching.
    void seen(const QByteArray& channelId);

    struct Assignment {
        QString entryId;
        QByteArray channelId;
    };
    // The entries that found a guide channel, in catalog order.
    QList<Assignment> assignments() const;
    int channelCount() const { return int(m_entries.size()); }

private:
    struct Entry {
        QString id;
        QByteArray tvgId;
        QString foldedName;
    };
    QList<Entry> m_entries;
    // Every tvg-id and folded name of an entry.
    QHash<QByteArray, bool> m_tvgIds;
    QHash<QString, bool> m_names;
    // Guide channels that exist and that an entry may show by id, and folded names to the first
    // declared channel bearing them (only names some entry has).
    QHash<QByteArray, bool> m_existingIds;
    QHash<QString, QByteArray> m_channelByName;
    QHash<QByteArray, bool> m_wantedByName;
};

} // namespace solvanta::guide
