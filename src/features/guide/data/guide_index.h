#pragma once

#include "features/guide/data/guide_programme.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace solvanta::guide {

// The guide of the catalog's live entries, kept for the whole run and shared read-only between the
// UI thread and workers. Large guides hold hundreds of thousands of programmes, so a programme is a
// fixed-size record of seconds and text offsets into one UTF-8 pool in which equal texts are stored
// once; `Programme` values are made only for the programmes asked for. Entries that show the same
// guide channel share its programmes.
class GuideIndex {
public:
    struct NowNext {
        std::optional<Programme> now;
        std::optional<Programme> next;
    };

    // A programme as stored: UTC seconds since the epoch and offsets into the text pool.
    struct Record {
        qint64 start = 0;
        qint64 stop = 0;
        quint32 title = 0;
        quint32 subTitle = 0;
        quint32 description = 0;
        quint32 category = 0;
        quint32 episode = 0;
    };
    // Where a channel's records lie in the record array, sorted by start.
    struct Span {
        quint32 begin = 0;
        quint32 count = 0;
    };

    // Builds an index from whole programmes per catalog entry id, sorted by start; the counts are
    // those of the reading that produced them.
    static std::shared_ptr<const GuideIndex> fromProgrammes(QHash<QString, QList<Programme>> byEntry,
                                                            int channels = 0, int matched = 0,
                                                            int skipped = 0);

    // The programme running at `at` and the one after it (or the next one when none runs).
    NowNext nowNext(const QString& entryId, const QDateTime& at) const;
    // The entry's programmes overlapping [from, to), by start.
    QList<Programme> programmes(const QString& entryId, const QDateTime& from, const QDateTime& to) const;

    // Live entries of the catalog, those with a guide channel, and programmes skipped as malformed.
    int channelCount() const { return m_channels; }
    int matchedCount() const { return m_matched; }
    int skippedCount() const { return m_skipped; }
    // Programmes held, over all guide channels.
    qsizetype programmeCount() const { return qsizetype(m_records.size()); }

private:
    friend class GuideIndexBuilder;
    friend class GuideIndexCodec;
    GuideIndex() = default;

    Programme materialise(const Record& record) const;
    QString text(quint32 offset) const;
    const Span* spanOf(const QString& entryId) const;

    // Texts as NUL-terminated UTF-8; offset 0 is the empty text.
    QByteArray m_pool;
    std::vector<Record> m_records;
    std::vector<Span> m_spans;
    QHash<QString, quint32> m_spanByEntry;
    int m_channels = 0;
    int m_matched = 0;
    int m_skipped = 0;
};

} // namespace solvanta::guide
