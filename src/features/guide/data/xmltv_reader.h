#pragma once

#include "domain/models/iptv_entry.h"
#include "features/guide/data/guide_index.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QList>
#include <QString>

#include <memory>

namespace solvanta::guide {

class GuideChannelMatcher;
class GuideIndexBuilder;
class BackgroundInflater;

struct XmltvReadLimits {
    // Unpacked XML beyond this fails the reading (a small gzip file can unpack to gigabytes).
    qint64 maxUnpackedBytes = qint64(2) * 1024 * 1024 * 1024;
    // Descriptions are cut to this many characters.
    qsizetype descriptionLength = 300;
    // Programmes are kept from this long before "now" to this long after it.
    qint64 keepBeforeSeconds = 6 * 3600;
    qint64 keepAfterSeconds = 7 * 24 * 3600;
};

// Reads an XMLTV guide, plain or gzip-compressed (told by its first bytes), piece by piece as it
// arrives, without building a document: only the programmes of guide channels that some live
// entry shows (see GuideChannelMatcher) and only those inside the time window around `now` are
// kept. Guides declare their channels before the programmes; a programme whose channel is matched
// only by a display name is kept only when that channel came first.
//
// A programme whose start is no XMLTV time, or that has no channel or no title, is skipped and
// counted. A text that does not begin as an XMLTV document (a root element other than "tv") fails
// with a clear message. A guide cut short keeps every programme read completely: guides are large
// and the part before the cut is sound; `truncated()` tells it afterwards.
class XmltvReader {
public:
    XmltvReader(const QList<IptvEntry>& liveEntries, const QDateTime& now, XmltvReadLimits limits = {});
    ~XmltvReader();
    XmltvReader(const XmltvReader&) = delete;
    XmltvReader& operator=(const XmltvReader&) = delete;

    // Throws AppError (format) for damaged gzip data, a text that is not XMLTV, or too much text.
    void feed(QByteArrayView bytes);
    // Ends the current document so that another guide's bytes may follow; their programmes join
    // this one's. Throws AppError (format) when no XMLTV document began.
    void endDocument();
    // Drops the rest of a document whose reading failed, keeping what earlier ones gave.
    void abandonDocument();
    // Ends the last document and builds the index.
    std::shared_ptr<const GuideIndex> finish();

    bool truncated() const { return m_truncated; }

    // The whole guide at once.
    static std::shared_ptr<const GuideIndex> read(QByteArrayView bytes, const QList<IptvEntry>& liveEntries,
                                                  const QDateTime& now, XmltvReadLimits limits = {});

private:
    enum class Stage { Prolog, Root, Done };

    void feedXml(QByteArrayView xml);
    // Consumes every complete item of the buffer; false when more bytes are needed.
    bool step();
    bool stepProlog();
    bool stepRoot();
    void readChannel(QByteArrayView element);
    void readProgramme(QByteArrayView element);
    quint32 slotOf(const QByteArray& channelId);

    XmltvReadLimits m_limits;
    qint64 m_keepFrom = 0;
    qint64 m_keepUntil = 0;
    std::unique_ptr<GuideChannelMatcher> m_matcher;
    std::unique_ptr<GuideIndexBuilder> m_builder;
    std::unique_ptr<BackgroundInflater> m_inflater;
    bool m_started = false;
    // The first byte, while it alone has come.
    QByteArray m_head;
    Stage m_stage = Stage::Prolog;
    QByteArray m_buffer;
    qsizetype m_pos = 0;
    qint64 m_unpacked = 0;
    int m_skipped = 0;
    bool m_truncated = false;
    // Some document was ended; finish() then need not end an empty one.
    bool m_documentEnded = false;
    QHash<QByteArray, quint32> m_slots;
};

} // namespace solvanta::guide
