#include "domain/models/iptv_entry.h"

#include "core/app_error.h"
#include "core/json/json_writer.h"

#include <limits>

namespace solvanta {

QString iptvContentTypeName(IptvContentType type) {
    switch (type) {
    case IptvContentType::movie:
        return QStringLiteral("movie");
    case IptvContentType::series:
        return QStringLiteral("series");
    case IptvContentType::live:
        break;
    }
    return QStringLiteral("live");
}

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

json::Value optionalNumber(const std::optional<int>& n) {
    return n ? json::Value(static_cast<qint64>(*n)) : json::Value();
}

[[noreturn]] void invalid(const char* key, const char* what) {
    throw AppError::format(QStringLiteral("Invalid catalog entry: \"%1\" %2")
                               .arg(QString::fromLatin1(key), QString::fromLatin1(what)));
}

QString requiredText(const json::Value& object, const char* key) {
    const json::Value* v = object.find(QString::fromLatin1(key));
    if (v == nullptr || !v->isString()) {
        invalid(key, "must be a string");
    }
    return v->toString();
}

QString optionalText(const json::Value& object, const char* key, const QString& fallback = {}) {
    const json::Value* v = object.find(QString::fromLatin1(key));
    if (v == nullptr || v->isNull()) {
        return fallback;
    }
    if (!v->isString()) {
        invalid(key, "must be a string");
    }
    return v->toString();
}

std::optional<int> optionalInteger(const json::Value& object, const char* key) {
    const json::Value* v = object.find(QString::fromLatin1(key));
    if (v == nullptr || v->isNull()) {
        return std::nullopt;
    }
    if (!v->isInt()) {
        invalid(key, "must be an integer");
    }
    const qint64 n = v->toInt();
    if (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max()) {
        invalid(key, "is out of range");
    }
    return static_cast<int>(n);
}

} // namespace

IptvEntry::IptvEntry()
    : m_d([] {
        // One shared set of default fields: default entries (list slots, placeholders) allocate nothing.
        static const QExplicitlySharedDataPointer<const Data> empty(new Data(Fields{}));
        return empty;
    }()) {
}

IptvEntry::IptvEntry(Fields fields)
    : m_d(new Data(std::move(fields))) {
}

json::Value IptvEntry::toJson() const {
    json::Value::Array urls;
    urls.reserve(m_d->f.alternateUrls.size());
    for (const QString& u : m_d->f.alternateUrls) {
        urls.emplace_back(u);
    }
    return json::Value(json::Value::Object{
        {QStringLiteral("id"), m_d->f.id},
        {QStringLiteral("name"), m_d->f.name},
        {QStringLiteral("url"), m_d->f.url},
        {QStringLiteral("group"), m_d->f.group},
        {QStringLiteral("type"), iptvContentTypeName(m_d->f.type)},
        {QStringLiteral("logoUrl"), m_d->f.logoUrl},
        {QStringLiteral("tvgId"), m_d->f.tvgId},
        {QStringLiteral("seriesId"), m_d->f.seriesId},
        {QStringLiteral("tmdbId"), m_d->f.tmdbId},
        {QStringLiteral("imdbId"), m_d->f.imdbId},
        {QStringLiteral("year"), optionalNumber(m_d->f.year)},
        {QStringLiteral("seasonNumber"), optionalNumber(m_d->f.seasonNumber)},
        {QStringLiteral("episodeNumber"), optionalNumber(m_d->f.episodeNumber)},
        {QStringLiteral("alternateUrls"), json::Value(std::move(urls))},
    });
}

void IptvEntry::writeJson(json::Writer& w) const {
    const auto number = [&w](QStringView key, const std::optional<int>& n) {
        w.key(key);
        if (n) {
            w.value(static_cast<qint64>(*n));
        } else {
            w.null();
        }
    };
    w.beginObject();
    w.key(u"id").value(m_d->f.id);
    w.key(u"name").value(m_d->f.name);
    w.key(u"url").value(m_d->f.url);
    w.key(u"group").value(m_d->f.group);
    w.key(u"type").value(iptvContentTypeName(m_d->f.type));
    w.key(u"logoUrl").value(m_d->f.logoUrl);
    w.key(u"tvgId").value(m_d->f.tvgId);
    w.key(u"seriesId").value(m_d->f.seriesId);
    w.key(u"tmdbId").value(m_d->f.tmdbId);
    w.key(u"imdbId").value(m_d->f.imdbId);
    number(u"year", m_d->f.year);
    number(u"seasonNumber", m_d->f.seasonNumber);
    number(u"episodeNumber", m_d->f.episodeNumber);
    w.key(u"alternateUrls").beginArray();
    for (const QString& u : m_d->f.alternateUrls) {
        w.value(u);
    }
    w.endArray();
    w.endObject();
}

IptvEntry IptvEntry::fromJson(const json::Value& value) {
    if (!value.isObject()) {
        throw AppError::format(QStringLiteral("Invalid catalog entry: not an object"));
    }
    Fields f;
    f.id = requiredText(value, "id");
    f.name = requiredText(value, "name");
    f.url = requiredText(value, "url");
    f.group = optionalText(value, "group", iptvNoGroupName());
    f.type = iptvContentTypeFromName(optionalText(value, "type"));
    f.logoUrl = optionalText(value, "logoUrl");
    f.tvgId = optionalText(value, "tvgId");
    f.seriesId = optionalText(value, "seriesId");
    f.tmdbId = optionalText(value, "tmdbId");
    f.imdbId = optionalText(value, "imdbId");
    f.year = optionalInteger(value, "year");
    f.seasonNumber = optionalInteger(value, "seasonNumber");
    f.episodeNumber = optionalInteger(value, "episodeNumber");
    if (const json::Value* urls = value.find(u"alternateUrls"); urls != nullptr && !urls->isNull()) {
        if (!urls->isArray()) {
            invalid("alternateUrls", "must be an array");
        }
        for (const json::Value& u : urls->array()) {
            if (const QString* s = u.stringPtr()) {
                f.alternateUrls.append(*s);
            }
        }
    }
    return IptvEntry(std::move(f));
}

} // namespace solvanta
