/*
 * Reads XMLTV text, plain or gzipped, as it arrives and keeps the programmes of wanted channels
 * that fall into a time window. feed() sends the bytes, unpacked where needed, to feedXml(), which
 * appends them to m_buffer and calls step() until an element is incomplete; m_pos marks how far
 * the buffer is used up. Whole elements go to readChannel() and readProgramme(), which ask the
 * matcher and fill the builder. endDocument() or abandonDocument() closes one document, after
 * which another may follow into the same matcher and builder. finish() comes last and ties the
 * live entries to their channels.
 */
#include "features/guide/data/xmltv_reader.h"

#include "core/app_error.h"
#include "core/network/http_get.h"
#include "features/guide/data/background_inflater.h"
#include "features/guide/data/guide_channel_matcher.h"
#include "features/guide/data/guide_index_builder.h"
#include "features/guide/data/gzip_inflater.h"
#include "features/guide/data/xmltv_text.h"
#include "features/guide/data/xmltv_time.h"

#include <optional>
#include <utility>

namespace solvanta::guide {

namespace {

// Beyond this much text before the root element the document is taken for something else.
constexpr qsizetype kMaxPrologBytes = 64 * 1024;

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Checking the character behind a name keeps "<tvx" from passing for "<tv" and "</description"
// from closing "<desc".
bool isNameEnd(char c) {
    return isSpace(c) || c == '>' || c == '/';
}

AppError notXmltv() {
    return AppError::format(QStringLiteral("Die Datei ist kein XMLTV-Programmführer."));
}

// The value of each attribute of a start tag (the text between "<name" and ">"), by name.
class Attributes {
public:
    explicit Attributes(QByteArrayView tag)
        : m_tag(tag) {}

    // Scans the tag from its start on each call and returns the raw text between the quotes,
    // entities not decoded. The result is empty when the name is missing or when a value without
    // proper quotes comes first. It points into the tag and lives no longer than that.
    std::optional<QByteArrayView> value(QByteArrayView name) const {
        qsizetype i = 0;
        const qsizetype n = m_tag.size();
        while (i < n) {
            while (i < n && (isSpace(m_tag[i]) || m_tag[i] == '/')) {
                ++i;
            }
            const qsizetype nameStart = i;
            while (i < n && m_tag[i] != '=' && !isSpace(m_tag[i]) && m_tag[i] != '/') {
                ++i;
            }
            const QByteArrayView attribute = m_tag.sliced(nameStart, i - nameStart);
            while (i < n && isSpace(m_tag[i])) {
                ++i;
            }
            // A word without "=" is no attribute with a value; the scan goes on with the next one.
            if (i >= n || m_tag[i] != '=') {
                continue;
            }
            ++i;
            while (i < n && isSpace(m_tag[i])) {
                ++i;
            }
            if (i >= n || (m_tag[i] != '"' && m_tag[i] != '\'')) {
                return std::nullopt;
            }
            const char quote = m_tag[i++];
            const qsizetype valueEnd = m_tag.indexOf(quote, i);
            if (valueEnd < 0) {
                return std::nullopt;
            }
            if (attribute == name) {
                return m_tag.sliced(i, valueEnd - i);
            }
            // Jumping behind the closing quote keeps text such as "id=" inside a value from being
            // taken for an attribute.
            i = valueEnd + 1;
        }
        return std::nullopt;
    }

private:
    QByteArrayView m_tag;
};

// Only text with an "&" needs decoding. Either way the result owns its bytes, so it can serve as a
// key after the buffer has changed.
QByteArray attributeText(QByteArrayView raw) {
    return raw.contains('&') ? xmlText(raw) : raw.trimmed().toByteArray();
}

// One child element of a channel or programme: its start tag's attributes and its raw content.
struct Child {
    // The three are views into the reader's buffer and hold only while the element is being read.
    // `content` stays empty for a self-closed element and for one without a closing tag.
    QByteArrayView name;
    QByteArrayView attributes;
    QByteArrayView content;
};

// Walks the child elements of an element's content, top level and nested alike.
class Children {
public:
    explicit Children(QByteArrayView content)
        : m_content(content) {}

    // Returns the next element and moves behind its closing tag, so what lies inside its content
    // is not returned separately: "<credits><actor>A</actor></credits>" gives one child, credits.
    std::optional<Child> next() {
        while (true) {
            const qsizetype open = m_content.indexOf('<', m_pos);
            if (open < 0 || open + 1 >= m_content.size()) {
                return std::nullopt;
            }
            const char first = m_content[open + 1];
            // Closing tags are stepped over here, among them the parent's own, since callers pass
            // the content with that tag still at its end.
            if (first == '/' || first == '!' || first == '?') {
                m_pos = open + 1;
                continue;
            }
            const qsizetype tagEnd = m_content.indexOf('>', open);
            if (tagEnd < 0) {
                return std::nullopt;
            }
            qsizetype nameEnd = open + 1;
            while (nameEnd < tagEnd && !isNameEnd(m_content[nameEnd])) {
                ++nameEnd;
            }
            Child child{m_content.sliced(open + 1, nameEnd - open - 1),
                        m_content.sliced(nameEnd, tagEnd - nameEnd),
                        {}};
            m_pos = tagEnd + 1;
            if (m_content[tagEnd - 1] == '/') {
                return child;
            }
            // The closing tag: "</" followed by the name and the end of a name.
            qsizetype from = m_pos;
            while (true) {
                const qsizetype closeAt = m_content.indexOf("</", from);
                // Without a closing tag the child comes back with empty content, and m_pos stays
                // right behind its start tag so that the elements after it are still found.
                if (closeAt < 0) {
                    return child;
                }
                const qsizetype after = closeAt + 2 + child.name.size();
                if (after < m_content.size() && m_content.sliced(closeAt + 2).startsWith(child.name) &&
                    isNameEnd(m_content[after])) {
                    child.content = m_content.sliced(m_pos, closeAt - m_pos);
                    m_pos = after;
                    return child;
                }
                from = closeAt + 2;
            }
        }
    }

private:
    QByteArrayView m_content;
    qsizetype m_pos = 0;
};

// "S2 E5" from an xmltv_ns number ("1.4.0/1": zero-based season, episode, part), else nothing.
QByteArray episodeFromXmltvNs(QByteArrayView text) {
    const QList<QByteArray> parts = text.toByteArray().split('.');
    if (parts.size() < 2) {
        return {};
    }
    // Takes the part before "/" and adds one: "4/10" gives 5. An empty or negative part gives
    // nothing, so ".4." becomes "E5" and "1.." becomes "S2".
    auto number = [](const QByteArray& part) -> std::optional<int> {
        bool ok = false;
        const int value =
            part.left(part.indexOf('/') < 0 ? part.size() : part.indexOf('/')).trimmed().toInt(&ok);
        return ok && value >= 0 ? std::optional<int>(value + 1) : std::nullopt;
    };
    const std::optional<int> season = number(parts[0]);
    const std::optional<int> episode = number(parts[1]);
    QByteArray result;
    if (season) {
        result += "S" + QByteArray::number(*season);
    }
    if (episode) {
        result += (result.isEmpty() ? "E" : " E") + QByteArray::number(*episode);
    }
    return result;
}

} // namespace

// The window is fixed once from `now`, so every document read later is measured against the same
// bounds.
XmltvReader::XmltvReader(const QList<IptvEntry>& liveEntries, const QDateTime& now, XmltvReadLimits limits)
    : m_limits(limits)
    , m_keepFrom(now.toSecsSinceEpoch() - limits.keepBeforeSeconds)
    , m_keepUntil(now.toSecsSinceEpoch() + limits.keepAfterSeconds)
    , m_matcher(std::make_unique<GuideChannelMatcher>(liveEntries))
    , m_builder(std::make_unique<GuideIndexBuilder>()) {
}

XmltvReader::~XmltvReader() = default;

// For a guide that is at hand in full. No endDocument() is needed, since finish() closes a
// document that is still open.
std::shared_ptr<const GuideIndex> XmltvReader::read(QByteArrayView bytes, const QList<IptvEntry>& liveEntries,
                                                    const QDateTime& now, XmltvReadLimits limits) {
    XmltvReader reader(liveEntries, now, limits);
    reader.feed(bytes);
    return reader.finish();
}

void XmltvReader::feed(QByteArrayView bytes) {
    if (bytes.isEmpty()) {
        return;
    }
    if (!m_started) {
        // The gzip signature takes two bytes, which may come in two pieces.
        if (m_head.isEmpty() && bytes.size() < 2) {
            m_head = bytes.toByteArray();
            return;
        }
        m_started = true;
        QByteArray head = std::exchange(m_head, {});
        if (!head.isEmpty()) {
            head.append(bytes.data(), bytes.size());
        }
        // At least two bytes are certain here: either the piece has them, or the byte held back is
        // joined with a piece that is not empty.
        const QByteArrayView first = head.isEmpty() ? bytes : QByteArrayView(head);
        if (GzipInflater::looksCompressed(first)) {
            m_inflater = std::make_unique<BackgroundInflater>();
        }
        // The joined copy already contains `bytes`, so it is fed in their place and the call ends.
        // m_started is set by now, so the inner call goes straight to the parsing.
        if (!head.isEmpty()) {
            feed(head);
            return;
        }
    }
    if (m_inflater) {
        m_inflater->push(bytes, [this](QByteArrayView xml) { feedXml(xml); });
    } else {
        feedXml(bytes);
    }
}

void XmltvReader::feedXml(QByteArrayView xml) {
    // Counted before the check for Done, so text behind the root element still counts towards the
    // limit. This is what bounds a small gzip file that unpacks to a huge text.
    m_unpacked += xml.size();
    if (m_unpacked > m_limits.maxUnpackedBytes) {
        throw AppError(AppError::Kind::Format,
                       QStringLiteral("Programmführer zu groß (mehr als %1 MiB entpackt).")
                           .arg(m_limits.maxUnpackedBytes / (1024 * 1024)),
                       {}, kTooLargeCode.toString());
    }
    if (m_stage == Stage::Done) {
        return;
    }
    // Used-up bytes are removed here and not in step(), so the views a step takes of m_buffer stay
    // valid while it runs. What remains is the start of an element still waiting for its end.
    if (m_pos > 0) {
        m_buffer.remove(0, m_pos);
        m_pos = 0;
    }
    m_buffer.append(xml.data(), xml.size());
    while (step()) {
    }
}

// True means that something was consumed and another step may follow; false means that more text
// is needed or the root element has ended.
bool XmltvReader::step() {
    switch (m_stage) {
    case Stage::Prolog:
        return stepProlog();
    case Stage::Root:
        return stepRoot();
    case Stage::Done:
        return false;
    }
    return false;
}

bool XmltvReader::stepProlog() {
    const QByteArrayView rest = QByteArrayView(m_buffer).sliced(m_pos);
    qsizetype i = 0;
    if (m_pos == 0 && rest.startsWith("\xEF\xBB\xBF")) {
        i = 3;
    }
    while (i < rest.size() && isSpace(rest[i])) {
        ++i;
    }
    m_pos += i;
    const QByteArrayView item = rest.sliced(i);
    // Anything but a "<" as the first character that is not white space rules out XML, so a web
    // page of plain text or a JSON answer fails at once rather than after the whole download is
    // buffered.
    if (m_pos > kMaxPrologBytes || (!item.isEmpty() && item[0] != '<')) {
        throw notXmltv();
    }
    // Four characters tell "<!--" and "<tv" with the character after it apart, and nine are needed
    // for "<!DOCTYPE". With fewer, an item cut by the end of a piece would be refused as not
    // XMLTV.
    if (item.size() < 4 || (item.startsWith("<!") && !item.startsWith("<!--") && item.size() < 9)) {
        return false;
    }
    auto skipTo = [&](QByteArrayView end) {
        const qsizetype at = item.indexOf(end);
        // m_pos stays at the start of the item, so the search is repeated from there once more
        // text has come.
        if (at < 0) {
            return false;
        }
        m_pos += at + end.size();
        return true;
    };
    if (item.startsWith("<?")) {
        return skipTo("?>");
    }
    if (item.startsWith("<!--")) {
        return skipTo("-->");
    }
    if (item.startsWith("<!DOCTYPE")) {
        // An internal subset in brackets may hold ">" itself.
        int depth = 0;
        // In "<!DOCTYPE tv [<!ELEMENT tv ANY>]>" the first ">" is met at depth 1 and passed over;
        // the one behind "]" is at depth 0 and ends the declaration.
        for (qsizetype k = 9; k < item.size(); ++k) {
            if (item[k] == '[') {
                ++depth;
            } else if (item[k] == ']') {
                --depth;
            } else if (item[k] == '>' && depth <= 0) {
                m_pos += k + 1;
                return true;
            }
        }
        return false;
    }
    if (item.startsWith("<tv") && isNameEnd(item[3])) {
        const qsizetype end = item.indexOf('>');
        if (end < 0) {
            return false;
        }
        m_pos += end + 1;
        // A self-closed "<tv/>" is a complete guide without programmes, so it goes straight to
        // Done and is not reported as truncated.
        m_stage = item[end - 1] == '/' ? Stage::Done : Stage::Root;
        return true;
    }
    throw notXmltv();
}

bool XmltvReader::stepRoot() {
    const QByteArrayView buffer(m_buffer);
    const qsizetype open = buffer.indexOf('<', m_pos);
    if (open < 0) {
        // Text between elements carries nothing of use and is dropped, so it does not pile up in
        // the buffer.
        m_pos = buffer.size();
        return false;
    }
    m_pos = open;
    const QByteArrayView item = buffer.sliced(open);
    // Has to come before the wait for 12 characters: "</tv>" has only five and may be the last
    // thing in the document, so it would otherwise never be seen and the guide would count as
    // truncated.
    if (item.size() >= 5 && item.startsWith("</tv") && isNameEnd(item[4])) {
        m_stage = Stage::Done;
        m_pos = buffer.size();
        return false;
    }
    if (item.size() < 12) {
        return false;
    }
    // Comments are handled before other "<!" items because they may hold a ">" of their own, and a
    // commented-out programme must not be read.
    if (item.startsWith("<!--")) {
        const qsizetype end = item.indexOf("-->");
        if (end < 0) {
            return false;
        }
        m_pos += end + 3;
        return true;
    }
    if (item[1] == '/' || item[1] == '!' || item[1] == '?') {
        const qsizetype end = item.indexOf('>');
        if (end < 0) {
            return false;
        }
        m_pos += end + 1;
        return true;
    }
    qsizetype nameEnd = 1;
    while (nameEnd < item.size() && !isNameEnd(item[nameEnd])) {
        ++nameEnd;
    }
    if (nameEnd >= item.size()) {
        return false;
    }
    const QByteArrayView name = item.sliced(1, nameEnd - 1);
    const qsizetype tagEnd = item.indexOf('>', nameEnd);
    if (tagEnd < 0) {
        return false;
    }
    qsizetype elementEnd = tagEnd + 1;
    // A self-closed element ends with its start tag. Looking for a closing tag would run on into
    // the next element of that name and swallow it.
    if (item[tagEnd - 1] != '/') {
        // `other` owns the text that `close` points to, so it has to be declared outside the inner
        // block. For programmes the literal serves, which saves building a string for each of
        // them.
        QByteArray other;
        QByteArrayView close = "</programme>";
        if (name != "programme") {
            other = "</" + name.toByteArray() + ">";
            close = other;
        }
        const qsizetype closeAt = item.indexOf(close, tagEnd + 1);
        // The element is not complete yet. m_pos still points at its "<", so it is tried again as
        // a whole with the next piece and never read twice.
        if (closeAt < 0) {
            return false;
        }
        elementEnd = closeAt + close.size();
    }
    const QByteArrayView element = item.first(elementEnd);
    if (name == "programme") {
        readProgramme(element);
    } else if (name == "channel") {
        readChannel(element);
    }
    m_pos += elementEnd;
    return true;
}

// Gives a channel its slot in the builder on first use. m_slots is kept from one document to the
// next, so the same id in two guides leads to the same slot.
quint32 XmltvReader::slotOf(const QByteArray& channelId) {
    auto it = m_slots.find(channelId);
    if (it == m_slots.end()) {
        it = m_slots.insert(channelId, m_builder->addChannel());
    }
    return it.value();
}

void XmltvReader::readChannel(QByteArrayView element) {
    const qsizetype tagEnd = element.indexOf('>');
    // The 8 is the length of "<channel"; what remains up to the ">" are the attributes.
    const std::optional<QByteArrayView> id = Attributes(element.sliced(8, tagEnd - 8)).value("id");
    if (!id) {
        return;
    }
    QStringList names;
    Children children(element.sliced(tagEnd + 1));
    while (const std::optional<Child> child = children.next()) {
        if (child->name == "display-name") {
            names.append(QString::fromUtf8(xmlText(child->content)));
        }
    }
    const QByteArray channelId = attributeText(*id);
    if (m_matcher->declare(channelId, names)) {
        slotOf(channelId);
    }
}

void XmltvReader::readProgramme(QByteArrayView element) {
    const qsizetype tagEnd = element.indexOf('>');
    // The 10 is the length of "<programme". stepRoot() passes only whole elements, so a ">" is
    // certain to be found.
    const Attributes attributes(element.sliced(10, tagEnd - 10));
    const std::optional<QByteArrayView> channelValue = attributes.value("channel");
    const std::optional<QByteArrayView> startValue = attributes.value("start");
    const std::optional<qint64> start = startValue ? parseXmltvTime(startValue->trimmed()) : std::nullopt;
    const QByteArrayView content = element.sliced(tagEnd + 1);
    const QByteArray channelId = channelValue ? attributeText(*channelValue) : QByteArray();
    // Without a channel and a readable start the entry cannot be placed, so it is counted as
    // skipped whichever channel it was meant for.
    if (!start || channelId.isEmpty()) {
        ++m_skipped;
        return;
    }
    if (!m_matcher->wanted(channelId)) {
        // For channels nobody asked for, a plain search for a title replaces the costly reading of
        // the children; it only keeps the count of unusable entries going.
        if (!content.contains("<title")) {
            ++m_skipped;
        }
        return;
    }
    m_matcher->seen(channelId);
    const std::optional<QByteArrayView> stopValue = attributes.value("stop");
    // A stop that cannot be read is treated like a missing one and does not cost the programme.
    const std::optional<qint64> stop = stopValue ? parseXmltvTime(stopValue->trimmed()) : std::nullopt;

    QByteArray title;
    QByteArray subTitle;
    QByteArray description;
    QByteArray category;
    QByteArray episode;
    bool onscreenEpisode = false;
    Children children(content);
    while (const std::optional<Child> child = children.next()) {
        if (child->name == "title") {
            // The first text that is not empty wins, here and for the fields below, so the same
            // element repeated in further languages changes nothing.
            if (title.isEmpty()) {
                title = xmlText(child->content);
            }
        } else if (child->name == "sub-title") {
            if (subTitle.isEmpty()) {
                subTitle = xmlText(child->content);
            }
        } else if (child->name == "desc") {
            if (description.isEmpty()) {
                description = cutText(xmlText(child->content), m_limits.descriptionLength);
            }
        } else if (child->name == "category") {
            if (category.isEmpty()) {
                category = xmlText(child->content);
            }
        } else if (child->name == "episode-num" && !onscreenEpisode) {
            const std::optional<QByteArrayView> system = Attributes(child->attributes).value("system");
            const QByteArray text = xmlText(child->content);
            // An "onscreen" number is preferred wherever it stands. If "1.4." in xmltv_ns comes
            // first, the episode is "S2 E5" until an onscreen text replaces it; after that no
            // other number is looked at.
            if (system && *system == "onscreen" && !text.isEmpty()) {
                episode = text;
                onscreenEpisode = true;
            } else if (episode.isEmpty()) {
                episode = system && *system == "xmltv_ns" ? episodeFromXmltvNs(text) : text;
            }
        }
    }
    if (title.isEmpty()) {
        ++m_skipped;
        return;
    }
    // Keeps what overlaps the window: a start exactly at its end and a stop exactly at its
    // beginning are both outside. A programme without a stop cannot be judged by its end and
    // passes here however old it is. Leaving one out is no defect, so m_skipped is not raised.
    if (*start >= m_keepUntil || (stop && *stop <= m_keepFrom)) {
        return;
    }
    GuideIndex::Record record;
    record.start = *start;
    // Zero stands for a stop that is not known.
    record.stop = stop.value_or(0);
    record.title = m_builder->intern(title);
    record.subTitle = m_builder->intern(subTitle);
    record.description = m_builder->intern(description);
    record.category = m_builder->intern(category);
    record.episode = m_builder->intern(episode);
    m_builder->add(slotOf(channelId), record);
}

void XmltvReader::endDocument() {
    m_documentEnded = true;
    if (!m_head.isEmpty()) {
        m_started = true;
        // The whole document was a single byte, held back while waiting for the second byte of a
        // gzip signature; it is now parsed as text.
        feedXml(std::exchange(m_head, {}));
    }
    // Has to run before the stage and buffer are taken below, because the inflater may still
    // deliver text that feedXml() needs to parse.
    const bool inflated = !m_inflater || m_inflater->finish([this](QByteArrayView xml) { feedXml(xml); });
    // All state of the document is moved out or reset before anything below can throw, so the
    // reader is ready for another document even after notXmltv().
    const Stage stage = std::exchange(m_stage, Stage::Prolog);
    const QByteArray rest = std::exchange(m_buffer, {}).sliced(m_pos);
    m_pos = 0;
    m_started = false;
    m_inflater.reset();
    m_unpacked = 0;
    if (stage == Stage::Prolog) {
        throw notXmltv();
    }
    // The root element was never closed or the gzip data broke off. What was read up to there is
    // kept, and a programme left unfinished in the buffer counts as one skipped.
    if (stage == Stage::Root || !inflated) {
        m_truncated = true;
        if (rest.contains("<programme")) {
            ++m_skipped;
        }
    }
}

// Drops the open document without judging it, for use after an error. Slots, programmes already
// added and the skipped count stay. Setting m_documentEnded keeps a later finish() from closing a
// document that is no longer there.
void XmltvReader::abandonDocument() {
    m_head.clear();
    m_stage = Stage::Prolog;
    m_buffer = {};
    m_pos = 0;
    m_started = false;
    m_inflater.reset();
    m_unpacked = 0;
    m_documentEnded = true;
}

std::shared_ptr<const GuideIndex> XmltvReader::finish() {
    // Closes a document that is still open. If no document was ever fed or ended, endDocument()
    // throws, as an empty input is no guide.
    if (m_started || !m_head.isEmpty() || m_stage != Stage::Prolog || !m_documentEnded) {
        endDocument();
    }
    // Asked for only after the last document, when the matcher has seen every channel. A channel
    // without a slot gets an empty one here, so each assigned entry maps to something.
    const QList<GuideChannelMatcher::Assignment> assignments = m_matcher->assignments();
    for (const GuideChannelMatcher::Assignment& assignment : assignments) {
        m_builder->mapEntry(assignment.entryId, slotOf(assignment.channelId));
    }
    return m_builder->finish(m_keepFrom, m_matcher->channelCount(), int(assignments.size()), m_skipped);
}

} // namespace solvanta::guide
