/*
 * Writes a guide index as one compressed byte image and rebuilds it from such bytes. The image
 * holds a header with the counts, then records, spans, the entry map and the pool, and decode()
 * must read the fields in the order and byte order in which encode() writes them. Offsets in the
 * records can be checked only at the end, because the pool comes last.
 */
#include "features/guide/data/guide_index_codec.h"

#include "core/app_error.h"

#include <QDataStream>
#include <QIODevice>

namespace solvanta::guide {

namespace {

constexpr quint32 kMagic = 0x53474931; // "SGI1"

AppError damaged() {
    return AppError::format(QStringLiteral("Der gespeicherte Programmführer ist beschädigt."));
}

} // namespace

QByteArray GuideIndexCodec::encode(const GuideIndex& index) {
    QByteArray image;
    QDataStream out(&image, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    out << kMagic << qint32(index.m_channels) << qint32(index.m_matched) << qint32(index.m_skipped);
    out << quint32(index.m_records.size());
    // A record takes 36 bytes, two 8-byte times and five 4-byte offsets; the size check in
    // decode() counts on this.
    for (const GuideIndex::Record& r : index.m_records) {
        out << r.start << r.stop << r.title << r.subTitle << r.description << r.category << r.episode;
    }
    out << quint32(index.m_spans.size());
    for (const GuideIndex::Span& span : index.m_spans) {
        out << span.begin << span.count;
    }
    out << quint32(index.m_spanByEntry.size());
    for (auto it = index.m_spanByEntry.cbegin(); it != index.m_spanByEntry.cend(); ++it) {
        out << it.key().toUtf8() << it.value();
    }
    out << index.m_pool;
    return qCompress(image, 3);
}

std::shared_ptr<const GuideIndex> GuideIndexCodec::decode(QByteArrayView bytes) {
    const QByteArray image = qUncompress(reinterpret_cast<const uchar*>(bytes.data()), bytes.size());
    // An encoded image holds at least its header, so an empty result means that the bytes could
    // not be unpacked.
    if (image.isEmpty()) {
        throw damaged();
    }
    QDataStream in(image);
    in.setByteOrder(QDataStream::LittleEndian);
    std::shared_ptr<GuideIndex> index(new GuideIndex());
    quint32 magic = 0;
    qint32 channels = 0;
    qint32 matched = 0;
    qint32 skipped = 0;
    quint32 count = 0;
    in >> magic >> channels >> matched >> skipped >> count;
    // Each stored record takes 36 bytes; a count beyond the image is damage, not a reason to allocate.
    if (in.status() != QDataStream::Ok || magic != kMagic || qint64(count) * 36 > image.size()) {
        throw damaged();
    }
    index->m_channels = channels;
    index->m_matched = matched;
    index->m_skipped = skipped;
    index->m_records.resize(count);
    for (GuideIndex::Record& r : index->m_records) {
        in >> r.start >> r.stop >> r.title >> r.subTitle >> r.description >> r.category >> r.episode;
    }
    in >> count;
    // A failed read in the loop above leaves the stream status set, so one check here covers all
    // records. A span takes 8 bytes, two 32-bit numbers.
    if (in.status() != QDataStream::Ok || qint64(count) * 8 > image.size()) {
        throw damaged();
    }
    index->m_spans.resize(count);
    for (GuideIndex::Span& span : index->m_spans) {
        in >> span.begin >> span.count;
        // The sum is taken in 64 bits: begin 4294967295 plus count 1 would wrap to 0 in 32 bits
        // and pass.
        if (quint64(span.begin) + span.count > index->m_records.size()) {
            throw damaged();
        }
    }
    in >> count;
    // An entry takes at least 8 bytes even with an empty id: a 4-byte length and the 4-byte span
    // number.
    if (in.status() != QDataStream::Ok || qint64(count) * 8 > image.size()) {
        throw damaged();
    }
    for (quint32 i = 0; i < count; ++i) {
        QByteArray entryId;
        quint32 span = 0;
        in >> entryId >> span;
        // spanOf() uses this number as an index without a check of its own.
        if (span >= index->m_spans.size()) {
            throw damaged();
        }
        index->m_spanByEntry.insert(QString::fromUtf8(entryId), span);
    }
    in >> index->m_pool;
    if (in.status() != QDataStream::Ok || !in.atEnd() || index->m_pool.isEmpty() ||
        index->m_pool.front() != '\0' || index->m_pool.back() != '\0') {
        throw damaged();
    }
    const auto poolSize = quint64(index->m_pool.size());
    for (const GuideIndex::Record& r : index->m_records) {
        for (const quint32 offset : {r.title, r.subTitle, r.description, r.category, r.episode}) {
            // The pool is known to end with a NUL by now, so a text that starts inside it also
            // ends inside it.
            if (offset >= poolSize) {
                throw damaged();
            }
        }
    }
    return index;
}

} // namespace solvanta::guide
