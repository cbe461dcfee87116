/*
 * Gathers programmes in any order and packs them into an index that can be searched by time.
 * Callers take a number from addChannel(), turn texts into pool offsets with intern(), and pass
 * both to add(); mapEntry() ties catalog entries to the channel numbers. finish() then sorts,
 * trims and groups everything by channel. Texts go straight into the pool of the index being
 * built, while records wait in a pending list until finish().
 */
#include "features/guide/data/guide_index_builder.h"

#include <QHashFunctions>

#include <algorithm>
#include <limits>
#include <stdexcept>

namespace solvanta::guide {

namespace {

size_t textHash(QByteArrayView text) {
    // The seed is fixed because growTable() and intern() must hash a text alike, or a stored text
    // would not be found again.
    return qHash(text, size_t(0x5bd1e995));
}

QByteArrayView pooledText(const QByteArray& pool, quint32 offset) {
    return QByteArrayView(pool.constData() + offset);
}

} // namespace

GuideIndexBuilder::GuideIndexBuilder()
    : m_index(new GuideIndex()) {
    // This NUL takes up offset 0, so 0 can stand for the empty text in records and for a free slot
    // in the table.
    m_index->m_pool.append('\0');
    m_table.assign(1024, 0);
}

quint32 GuideIndexBuilder::addChannel() {
    return m_channelCount++;
}

void GuideIndexBuilder::growTable() {
    std::vector<quint32> table(m_table.size() * 2, 0);
    // The size is a power of two (1024, then doubled), so size - 1 serves as a mask for the slot
    // number.
    const size_t mask = table.size() - 1;
    for (quint32 offset : m_table) {
        if (offset == 0) {
            continue;
        }
        size_t slot = textHash(pooledText(m_index->m_pool, offset)) & mask;
        // The stored texts all differ, so the first free slot will do and no texts are compared.
        while (table[slot] != 0) {
            slot = (slot + 1) & mask;
        }
        table[slot] = offset;
    }
    m_table.swap(table);
}

quint32 GuideIndexBuilder::intern(QByteArrayView utf8) {
    if (utf8.isEmpty()) {
        return 0;
    }
    // A NUL inside would end the pooled text early.
    if (utf8.contains('\0')) {
        utf8 = utf8.first(utf8.indexOf('\0'));
        if (utf8.isEmpty()) {
            return 0;
        }
    }
    // At most half the slots are filled, so a probe always meets a free one. With 1024 slots and
    // 512 texts, 513 * 2 is above 1024 and the table doubles.
    if (size_t(m_interned + 1) * 2 > m_table.size()) {
        growTable();
    }
    const size_t mask = m_table.size() - 1;
    size_t slot = textHash(utf8) & mask;
    while (m_table[slot] != 0) {
        if (pooledText(m_index->m_pool, m_table[slot]) == utf8) {
            return m_table[slot];
        }
        slot = (slot + 1) & mask;
    }
    QByteArray& pool = m_index->m_pool;
    // Records hold 32-bit offsets, so the pool, with the new text and its NUL, must stay within
    // that range.
    if (quint64(pool.size()) + quint64(utf8.size()) + 1 > std::numeric_limits<quint32>::max()) {
        throw std::length_error("guide texts exceed the pool");
    }
    const auto offset = quint32(pool.size());
    pool.append(utf8.data(), utf8.size());
    pool.append('\0');
    m_table[slot] = offset;
    ++m_interned;
    return offset;
}

void GuideIndexBuilder::add(quint32 channel, const GuideIndex::Record& record) {
    // The sequence number keeps the order of adding, which std::sort does not preserve for equal
    // starts.
    m_pending.push_back({record, channel, quint32(m_pending.size())});
}

void GuideIndexBuilder::mapEntry(const QString& entryId, quint32 channel) {
    m_channelByEntry.insert(entryId, channel);
}

std::shared_ptr<const GuideIndex> GuideIndexBuilder::finish(qint64 keepFrom, int channels, int matched,
                                                            int skipped) {
    std::sort(m_pending.begin(), m_pending.end(), [](const Pending& a, const Pending& b) {
        if (a.channel != b.channel) {
            return a.channel < b.channel;
        }
        if (a.record.start != b.record.start) {
            return a.record.start < b.record.start;
        }
        return a.sequence < b.sequence;
    });
    GuideIndex& index = *m_index;
    index.m_records.reserve(m_pending.size());
    std::vector<GuideIndex::Span> spanOfChannel(m_channelCount);
    size_t i = 0;
    while (i < m_pending.size()) {
        const quint32 channel = m_pending[i].channel;
        size_t end = i;
        while (end < m_pending.size() && m_pending[end].channel == channel) {
            ++end;
        }
        GuideIndex::Span span{quint32(index.m_records.size()), 0};
        // As an example, 100–0, 100–150, 200–400 and 300–0 become 100–200 and 200–300. The first
        // takes its stop from the next different start, the second repeats a start, the third is
        // cut at 300, and the last has no stop to take.
        for (size_t k = i; k < end; ++k) {
            GuideIndex::Record record = m_pending[k].record;
            if (k > i && record.start == m_pending[k - 1].record.start) {
                continue;
            }
            size_t following = k + 1;
            while (following < end && m_pending[following].record.start == record.start) {
                ++following;
            }
            if (following < end) {
                const qint64 nextStart = m_pending[following].record.start;
                if (record.stop == 0 || record.stop > nextStart) {
                    record.stop = nextStart;
                }
            } else if (record.stop == 0) {
                continue;
            }
            // An empty or reversed programme is dropped only here, so its start still limits the
            // programme before it.
            if (record.stop <= record.start || record.stop <= keepFrom) {
                continue;
            }
            index.m_records.push_back(record);
            ++span.count;
        }
        spanOfChannel[channel] = span;
        i = end;
    }
    m_pending = {};
    m_table = {};
    index.m_records.shrink_to_fit();
    index.m_pool.squeeze();

    QHash<quint32, quint32> spanSlot;
    for (auto it = m_channelByEntry.cbegin(); it != m_channelByEntry.cend(); ++it) {
        const GuideIndex::Span& span = spanOfChannel[it.value()];
        // Entries of a channel without kept programmes stay out of the map, so spanOf() returns
        // null for them.
        if (span.count == 0) {
            continue;
        }
        auto slot = spanSlot.find(it.value());
        // The first entry of a channel adds its span; later ones reuse the same slot.
        if (slot == spanSlot.end()) {
            slot = spanSlot.insert(it.value(), quint32(index.m_spans.size()));
            index.m_spans.push_back(span);
        }
        index.m_spanByEntry.insert(it.key(), slot.value());
    }
    m_channelByEntry.clear();
    index.m_channels = channels;
    index.m_matched = matched;
    index.m_skipped = skipped;
    std::shared_ptr<const GuideIndex> result = std::move(m_index);
    // The finished index now belongs to the result, so the builder goes on with a fresh one, set
    // up as in the constructor.
    m_index.reset(new GuideIndex());
    m_index->m_pool.append('\0');
    m_table.assign(1024, 0);
    m_interned = 0;
    m_channelCount = 0;
    return result;
}

} // namespace solvanta::guide
