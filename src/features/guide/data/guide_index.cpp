/*
 * Answers time queries on programmes packed into one array of records. An entry id leads through
 * spanOf() to a slice of that array, a binary search finds the place in time, and materialise()
 * turns only the records found into Programme values. The searches depend on
 * GuideIndexBuilder::finish(), which leaves each slice sorted by start and free of overlaps.
 */
#include "features/guide/data/guide_index.h"

#include "features/guide/data/guide_index_builder.h"

#include <algorithm>
#include <limits>

namespace solvanta::guide {

std::shared_ptr<const GuideIndex> GuideIndex::fromProgrammes(QHash<QString, QList<Programme>> byEntry,
                                                             int channels, int matched, int skipped) {
    GuideIndexBuilder builder;
    for (auto it = byEntry.cbegin(); it != byEntry.cend(); ++it) {
        // Each entry gets a channel of its own here, so entries with equal programmes do not share
        // a span.
        const quint32 channel = builder.addChannel();
        builder.mapEntry(it.key(), channel);
        for (const Programme& programme : it.value()) {
            Record record;
            record.start = programme.start.toSecsSinceEpoch();
            // An invalid stop becomes 0, which finish() replaces with the start of the next
            // programme; without a next one it drops the record.
            record.stop = programme.stop.isValid() ? programme.stop.toSecsSinceEpoch() : 0;
            record.title = builder.intern(programme.title.toUtf8());
            record.subTitle = builder.intern(programme.subTitle.toUtf8());
            record.description = builder.intern(programme.description.toUtf8());
            record.category = builder.intern(programme.category.toUtf8());
            record.episode = builder.intern(programme.episode.toUtf8());
            builder.add(channel, record);
        }
    }
    // The lowest possible limit keeps old programmes as well; overlaps are still cut.
    return builder.finish(std::numeric_limits<qint64>::min(), channels, matched, skipped);
}

QString GuideIndex::text(quint32 offset) const {
    // fromUtf8() reads up to the NUL that ends each pooled text.
    return offset == 0 ? QString() : QString::fromUtf8(m_pool.constData() + offset);
}

Programme GuideIndex::materialise(const Record& record) const {
    return Programme{QDateTime::fromSecsSinceEpoch(record.start, Qt::UTC),
                     QDateTime::fromSecsSinceEpoch(record.stop, Qt::UTC),
                     text(record.title),
                     text(record.subTitle),
                     text(record.description),
                     text(record.category),
                     text(record.episode)};
}

const GuideIndex::Span* GuideIndex::spanOf(const QString& entryId) const {
    const auto it = m_spanByEntry.constFind(entryId);
    return it == m_spanByEntry.cend() ? nullptr : &m_spans[it.value()];
}

GuideIndex::NowNext GuideIndex::nowNext(const QString& entryId, const QDateTime& at) const {
    NowNext result;
    const Span* span = spanOf(entryId);
    if (!span || !at.isValid()) {
        return result;
    }
    const qint64 second = at.toSecsSinceEpoch();
    const auto begin = m_records.cbegin() + span->begin;
    const auto end = begin + span->count;
    // The first programme starting after `at`; the one before it runs at `at` if it has not ended.
    auto after = std::upper_bound(begin, end, second,
                                  [](qint64 value, const Record& record) { return value < record.start; });
    // A stop is exclusive: with programmes 100–200 and 200–300, second 200 gives the second one as
    // now and no next. In a gap the earlier programme has already ended, so only next is set.
    if (after != begin && std::prev(after)->stop > second) {
        result.now = materialise(*std::prev(after));
    }
    if (after != end) {
        result.next = materialise(*after);
    }
    return result;
}

QList<Programme> GuideIndex::programmes(const QString& entryId, const QDateTime& from,
                                        const QDateTime& to) const {
    QList<Programme> result;
    const Span* span = spanOf(entryId);
    if (!span || !from.isValid() || !to.isValid() || to <= from) {
        return result;
    }
    const qint64 first = from.toSecsSinceEpoch();
    const qint64 last = to.toSecsSinceEpoch();
    const auto begin = m_records.cbegin() + span->begin;
    const auto end = begin + span->count;
    // Programmes do not overlap, so their stops ascend with their starts.
    auto it = std::upper_bound(begin, end, first,
                               [](qint64 value, const Record& record) { return value < record.stop; });
    // For the range 200 to 300 over programmes 100–200, 200–300 and 300–400, the search skips the
    // first, whose stop is not above 200, and the loop ends at the third, whose start is not below
    // 300.
    for (; it != end && it->start < last; ++it) {
        result.append(materialise(*it));
    }
    return result;
}

} // namespace solvanta::guide
