#pragma once

#include "features/guide/data/guide_index.h"

#include <QByteArrayView>
#include <QString>

#include <memory>
#include <vector>

namespace solvanta::guide {

// Collects programmes of guide channels in any order and turns them into a `GuideIndex`. Equal
// texts are stored once; a programme's stop may be left at 0 to mean "until the channel's next
// programme". Not thread-safe; one builder per reading.
class GuideIndexBuilder {
public:
    GuideIndexBuilder();

    // A new guide channel; its number is passed to `add` and `mapEntry`.
    quint32 addChannel();
    // The pool offset of the UTF-8 text, storing it when it is new.
    quint32 intern(QByteArrayView utf8);
    void add(quint32 channel, const GuideIndex::Record& record);
    // The catalog entry shows this guide channel.
    void mapEntry(const QString& entryId, quint32 channel);

    qsizetype pendingCount() const { return qsizetype(m_pending.size()); }

    // Sorts each channel's programmes by start, ends a programme without a stop where the next one
    // starts (dropping the last one without a stop), cuts a programme short where the next one
    // starts, keeps the first of programmes with the same start, and drops programmes that end at
    // or before `keepFrom` (seconds). The builder is empty afterwards.
    std::shared_ptr<const GuideIndex> finish(qint64 keepFrom, int channels, int matched, int skipped);

private:
    struct Pending {
        GuideIndex::Record record;
        quint32 channel;
        quint32 sequence;
    };

    void growTable();

    std::shared_ptr<GuideIndex> m_index;
    quint32 m_channelCount = 0;
    std::vector<Pending> m_pending;
    // Open-addressing set of pool offsets, hashed by their text; 0 marks a free slot.
    std::vector<quint32> m_table;
    qsizetype m_interned = 0;
    QHash<QString, quint32> m_channelByEntry;
};

} // namespace solvanta::guide
