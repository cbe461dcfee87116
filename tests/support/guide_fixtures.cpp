/*
 * Makes input for guide tests: XMLTV text of a chosen size, catalog entries that can be matched to
 * it by tvg-id, and gzip data of one or several members. The generated text depends on the
 * arguments alone, so a test can work out in advance which programme runs at which time.
 */
#include "support/guide_fixtures.h"

#include <zlib.h>

#include <stdexcept>

namespace solvanta::test {

namespace {

// Compresses in a single deflate call, which works because deflateBound gives room for the worst
// case; a result other than Z_STREAM_END therefore counts as an error.
QByteArray gzipMember(const QByteArray& bytes) {
    z_stream stream{};
    // Adding 16 to the window bits makes zlib write a gzip header and trailer instead of its own.
    if (deflateInit2(&stream, Z_BEST_SPEED, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
        throw std::runtime_error("deflateInit2 failed");
    }
    QByteArray out(qsizetype(deflateBound(&stream, uLong(bytes.size()))) + 64, Qt::Uninitialized);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.constData()));
    stream.avail_in = uInt(bytes.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = uInt(out.size());
    const int result = deflate(&stream, Z_FINISH);
    out.resize(qsizetype(stream.total_out));
    deflateEnd(&stream);
    if (result != Z_STREAM_END) {
        throw std::runtime_error("deflate failed");
    }
    return out;
}

} // namespace

QByteArray gzipped(const QByteArray& bytes, int members) {
    QByteArray out;
    // The added 1 keeps a remainder from needing one more member: 10 bytes in 3 members give
    // pieces of 4, 4 and 2. The number of members must not be 0.
    const qsizetype piece = bytes.size() / members + 1;
    for (qsizetype at = 0; at < bytes.size(); at += piece) {
        out += gzipMember(bytes.mid(at, piece));
    }
    return out;
}

IptvEntry liveEntry(const QString& id, const QString& name, const QString& tvgId) {
    IptvEntry::Fields fields;
    fields.id = id;
    fields.name = name;
    fields.url = QStringLiteral("http://127.0.0.1/") + id;
    fields.tvgId = tvgId;
    return IptvEntry(std::move(fields));
}

QByteArray generatedXmltv(int channels, const QDateTime& from, int days) {
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<tv generator-info-name=\"test\">\n";
    for (int c = 1; c <= channels; ++c) {
        xml += "  <channel id=\"ch" + QByteArray::number(c) + "\"><display-name>Channel " +
               QByteArray::number(c) + "</display-name></channel>\n";
    }
    const qint64 first = from.toSecsSinceEpoch();
    // A day has 48 half hours, so 2 days give 96 programmes a channel, the last one starting 47.5
    // hours after the first day began to count at `from`.
    const int perChannel = days * 48;
    for (int c = 1; c <= channels; ++c) {
        for (int n = 0; n < perChannel; ++n) {
            // Times are made in UTC to agree with the fixed "+0000" in the text, whatever time
            // zone `from` has.
            const QDateTime start = QDateTime::fromSecsSinceEpoch(first + qint64(n) * 1800, Qt::UTC);
            const QDateTime stop = start.addSecs(1800);
            xml += "  <programme start=\"" + start.toString(u"yyyyMMddHHmmss").toLatin1() +
                   " +0000\" stop=\"" + stop.toString(u"yyyyMMddHHmmss").toLatin1() +
                   " +0000\" channel=\"ch" + QByteArray::number(c) + "\">\n    <title lang=\"de\">Show " +
                   QByteArray::number(c) + "-" + QByteArray::number(n) +
                   "</title>\n    <desc lang=\"de\">Episode " + QByteArray::number(n % 40) +
                   " of a long running series about channel " + QByteArray::number(c % 50) +
                   ", told in many parts &amp; with guests.</desc>\n    <category>Series</category>\n"
                   "  </programme>\n";
        }
    }
    xml += "</tv>\n";
    return xml;
}

} // namespace solvanta::test
