/*
 * Keeps the fields of a catalog entry in one shared, constant heap block that has room only for
 * the values present, and converts entries to and from JSON. Data::create measures a Fields value,
 * allocates once and moves the values in behind a fixed header; the destructor relies on the same
 * layout and presence bits. toJson and writeJson produce the same keys, which fromJson reads back,
 * so a change to one of the three concerns the others.
 */
#include "domain/models/iptv_entry.h"

#include "core/app_error.h"
#include "core/json/json_fields.h"
#include "core/json/json_writer.h"

namespace solvanta {

QString iptvContentTypeName(IptvContentType type) {
    switch (type) {
    case IptvContentType::movie:
        return QStringLiteral("movie");
    case IptvContentType::series:
        return QStringLiteral("series");
    // Live leaves the switch and shares the last return with any value outside the enumeration.
    case IptvContentType::live:
        break;
    }
    return QStringLiteral("live");
}

// Compares case-sensitively; any other text, also an empty one, gives live, so an unknown type
// does not fail the entry.
IptvContentType iptvContentTypeFromName(QStringView name) {
    if (name == u"movie") {
        return IptvContentType::movie;
    }
    if (name == u"series") {
        return IptvContentType::series;
    }
    return IptvContentType::live;
}

QString iptvNoGroupName() {
    // One shared static text: entries without a group hold no copy of their own.
    return QStringLiteral("Ohne Gruppe");
}

namespace {

// An absent number becomes an empty JSON value instead of 0, which stays a number of its own.
json::Value optionalNumber(const std::optional<int>& n) {
    return n ? json::Value(static_cast<qint64>(*n)) : json::Value();
}

} // namespace

const QString IptvEntry::Data::s_absentText;
const QStringList IptvEntry::Data::s_absentList;

// Works in two passes over the same order: the first sums the size and sets a bit per value
// present, the second constructs those values one after another. With only id, name, url and year
// given, present is 7, set is 1, and the block is the header plus three texts and one int. The
// values are moved out of `f`.
IptvEntry::Data* IptvEntry::Data::create(Fields&& f) {
    // The layout has no padding, so these conditions carry it: the header holds Data and ends
    // where a text may start, the list needs no stricter alignment than a text, and an int may
    // follow the texts.
    static_assert(sizeof(Data) <= kHeaderSize && kHeaderSize % alignof(QString) == 0);
    static_assert(alignof(QStringList) <= alignof(QString) && sizeof(QString) % alignof(int) == 0);
    QString* const texts[TextCount] = {&f.id,    &f.name,     &f.url,    &f.group, &f.logoUrl,
                                       &f.tvgId, &f.seriesId, &f.tmdbId, &f.imdbId};
    const std::optional<int>* const numbers[NumberCount] = {&f.year, &f.seasonNumber, &f.episodeNumber};
    quint16 present = 0;
    size_t size = kHeaderSize;
    for (int i = 0; i < TextCount; ++i) {
        // Only null texts are left out; a text that is empty but not null takes a slot, so the
        // difference survives storing.
        if (!texts[i]->isNull()) {
            present |= quint16(1u << i);
            size += sizeof(QString);
        }
    }
    const bool alternates = !f.alternateUrls.isEmpty();
    if (alternates) {
        present |= quint16(kAlternatesBit);
        size += sizeof(QStringList);
    }
    quint8 set = 0;
    for (int i = 0; i < NumberCount; ++i) {
        if (numbers[i]->has_value()) {
            set |= quint8(1u << i);
            size += sizeof(int);
        }
    }
    // Raw memory, because the block is larger than Data whenever a value is present; Data's own
    // operator delete is its counterpart.
    char* const memory = static_cast<char*>(::operator new(size));
    Data* const d = new (memory) Data(f.type, present, set);
    char* out = memory + kHeaderSize;
    for (int i = 0; i < TextCount; ++i) {
        // `out` advances only past values present, in the order texts, list, numbers. A change of
        // this order has to be made in the size pass and the destructor too.
        if ((present & (1u << i)) != 0) {
            new (out) QString(std::move(*texts[i]));
            out += sizeof(QString);
        }
    }
    if (alternates) {
        new (out) QStringList(std::move(f.alternateUrls));
        out += sizeof(QStringList);
    }
    for (int i = 0; i < NumberCount; ++i) {
        if ((set & (1u << i)) != 0) {
            new (out) int(**numbers[i]);
            out += sizeof(int);
        }
    }
    return d;
}

// The values behind the header were constructed by hand, so they are destroyed by hand as well;
// the ints need no destruction.
IptvEntry::Data::~Data() {
    QString* const t = const_cast<QString*>(texts());
    for (int i = 0, n = textCount(); i < n; ++i) {
        t[i].~QString();
    }
    // Without the bit no list was constructed, and there is nothing that may be destroyed.
    if ((m_present & kAlternatesBit) != 0) {
        const_cast<QStringList*>(alternatesSlot())->~QStringList();
    }
}

// A default delete could pass sizeof(Data) as the size, which is not that of the block; this frees
// it by its address alone.
void IptvEntry::Data::operator delete(void* p) noexcept {
    ::operator delete(p);
}

IptvEntry::IptvEntry()
    : m_d([] {
        // One shared set of default fields: default entries (list slots, placeholders) allocate nothing.
        static const QExplicitlySharedDataPointer<const Data> empty(Data::create(Fields{}));
        return empty;
    }()) {
}

IptvEntry::IptvEntry(Fields fields)
    : m_d(Data::create(std::move(fields))) {
}

// Unpacks the constant block into a value that can be changed and given to the constructor again.
// A field missing here would be lost on that way; operator== and the JSON methods list the same
// fields.
IptvEntry::Fields IptvEntry::fields() const {
    Fields f;
    f.id = id();
    f.name = name();
    f.url = url();
    f.group = group();
    f.type = type();
    f.logoUrl = logoUrl();
    f.tvgId = tvgId();
    f.seriesId = seriesId();
    f.tmdbId = tmdbId();
    f.imdbId = imdbId();
    f.year = year();
    f.seasonNumber = seasonNumber();
    f.episodeNumber = episodeNumber();
    f.alternateUrls = alternateUrls();
    return f;
}

bool IptvEntry::operator==(const IptvEntry& other) const {
    // Entries that share a block are equal without looking at a field. Others are compared by
    // value, where Qt takes a null text and an empty one as equal.
    if (m_d == other.m_d) {
        return true;
    }
    return id() == other.id() && name() == other.name() && url() == other.url() && group() == other.group() &&
           type() == other.type() && logoUrl() == other.logoUrl() && tvgId() == other.tvgId() &&
           seriesId() == other.seriesId() && tmdbId() == other.tmdbId() && imdbId() == other.imdbId() &&
           year() == other.year() && seasonNumber() == other.seasonNumber() &&
           episodeNumber() == other.episodeNumber() && alternateUrls() == other.alternateUrls();
}

// Builds the whole object in memory, with a copy of the alternate addresses; writeJson hands the
// same content to a writer piece by piece.
json::Value IptvEntry::toJson() const {
    json::Value::Array urls;
    urls.reserve(alternateUrls().size());
    for (const QString& u : alternateUrls()) {
        urls.emplace_back(u);
    }
    return json::Value(json::Value::Object{
        {QStringLiteral("id"), id()},
        {QStringLiteral("name"), name()},
        {QStringLiteral("url"), url()},
        {QStringLiteral("group"), group()},
        {QStringLiteral("type"), iptvContentTypeName(type())},
        {QStringLiteral("logoUrl"), logoUrl()},
        {QStringLiteral("tvgId"), tvgId()},
        {QStringLiteral("seriesId"), seriesId()},
        {QStringLiteral("tmdbId"), tmdbId()},
        {QStringLiteral("imdbId"), imdbId()},
        {QStringLiteral("year"), optionalNumber(year())},
        {QStringLiteral("seasonNumber"), optionalNumber(seasonNumber())},
        {QStringLiteral("episodeNumber"), optionalNumber(episodeNumber())},
        {QStringLiteral("alternateUrls"), json::Value(std::move(urls))},
    });
}

void IptvEntry::writeJson(json::Writer& w) const {
    // The key is written in both cases, so an absent number appears as null and not as a missing
    // key.
    const auto number = [&w](QStringView key, const std::optional<int>& n) {
        w.key(key);
        if (n) {
            w.value(static_cast<qint64>(*n));
        } else {
            w.null();
        }
    };
    w.beginObject();
    w.key(u"id").value(id());
    w.key(u"name").value(name());
    w.key(u"url").value(url());
    w.key(u"group").value(group());
    w.key(u"type").value(iptvContentTypeName(type()));
    w.key(u"logoUrl").value(logoUrl());
    w.key(u"tvgId").value(tvgId());
    w.key(u"seriesId").value(seriesId());
    w.key(u"tmdbId").value(tmdbId());
    w.key(u"imdbId").value(imdbId());
    number(u"year", year());
    number(u"seasonNumber", seasonNumber());
    number(u"episodeNumber", episodeNumber());
    // An entry without alternates still writes an empty array.
    w.key(u"alternateUrls").beginArray();
    for (const QString& u : alternateUrls()) {
        w.value(u);
    }
    w.endArray();
    w.endObject();
}

IptvEntry IptvEntry::fromJson(const json::Value& value) {
    // Checked before the reader is set up, so that a value of another kind fails with a message of
    // its own.
    if (!value.isObject()) {
        throw AppError::format(QStringLiteral("Invalid catalog entry: not an object"));
    }
    const json::FieldReader fields(value, "catalog entry");
    Fields f;
    f.id = fields.requiredText("id");
    f.name = fields.requiredText("name");
    f.url = fields.requiredText("url");
    // The shared name serves as the fallback, so entries without a group need no text of their
    // own.
    f.group = fields.text("group", iptvNoGroupName());
    f.type = iptvContentTypeFromName(fields.text("type"));
    f.logoUrl = fields.text("logoUrl");
    f.tvgId = fields.text("tvgId");
    f.seriesId = fields.text("seriesId");
    f.tmdbId = fields.text("tmdbId");
    f.imdbId = fields.text("imdbId");
    f.year = fields.integer("year", "is out of range");
    f.seasonNumber = fields.integer("seasonNumber", "is out of range");
    f.episodeNumber = fields.integer("episodeNumber", "is out of range");
    f.alternateUrls = fields.textList("alternateUrls");
    // Moves the collected fields on into Data::create, which packs them.
    return IptvEntry(std::move(f));
}

} // namespace solvanta
