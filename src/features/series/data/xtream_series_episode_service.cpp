/*
 * Turns one series into seasons of playable episodes by asking an Xtream server for them.
 * loadSeasons settles the series id and the account first and sends a single request. The raw
 * answer then goes to a worker, where seasonsFromAnswer walks the seasons and episodeFrom builds
 * the episodes. The small readers in between accept the loose shapes servers send and give an
 * empty text or no number instead of an error, so a bad item costs only itself.
 */
#include "features/series/data/xtream_series_episode_service.h"

#include "core/json/json_reader.h"
#include "core/text/lower_case.h"
#include "core/worker.h"
#include "features/playlists/data/playlist_store.h"
#include "features/sources/xtream_url_builder.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace solvanta {

namespace {

const QString kSeriesKeyPrefix = QStringLiteral("series:");
const QString kDefaultExtension = QStringLiteral("mp4");

// The series id of the server: from a "series:" key, else from an imported entry id such as
// "<playlist>-series-123", else the key itself.
QString seriesId(const IptvSeries& series) {
    if (series.key().startsWith(kSeriesKeyPrefix)) {
        // "series:42" gives "42". A bare "series:" gives an empty text, which loadSeasons takes as
        // having no id.
        return series.key().mid(kSeriesKeyPrefix.size());
    }
    // Built once and reused. The word must start the id or follow a dash, and the digits must end
    // it: "home-series-123" captures "123", while "myseries-12" does not match.
    static const QRegularExpression entryIdPattern(QStringLiteral("(?:^|-)series-([0-9]+)$"));
    for (const QString& entryId : series.entryIds()) {
        const QRegularExpressionMatch match = entryIdPattern.match(entryId);
        if (match.hasMatch()) {
            return match.captured(1);
        }
    }
    return series.key();
}

// The first enabled playlist that reaches an Xtream account: an Xtream playlist as it is, or an
// M3U address that is really an Xtream export, as a derived Xtream playlist.
QCoro::Task<std::optional<Playlist>> activeXtreamPlaylist() {
    const QList<Playlist> playlists = co_await PlaylistStore::load();
    for (const Playlist& playlist : playlists) {
        if (!playlist.enabled()) {
            continue;
        }
        // List order decides, not type: a convertible M3U address placed earlier wins over a real
        // Xtream playlist after it.
        if (playlist.type() == PlaylistType::xtream) {
            co_return playlist;
        }
        if (playlist.type() == PlaylistType::m3uUrl) {
            if (const auto credentials = xtreamCredentialsFromUrl(playlist.source())) {
                // Starting from a copy of the fields keeps everything that is not overwritten
                // below as the user's playlist has it.
                Playlist::Fields fields = playlist.fields();
                fields.type = PlaylistType::xtream;
                fields.source = credentials->baseUrl;
                fields.username = credentials->username;
                fields.password = credentials->password;
                fields.epgUrl.clear();
                co_return Playlist(std::move(fields));
            }
        }
    }
    co_return std::nullopt;
}

// The other usual containers, tried in this order when the stream fails.
QStringList fallbackExtensions(QStringView extension) {
    // Normalized for the comparison only: ".MKV" becomes "mkv" and leaves mp4, ts and m3u8. An
    // extension outside the list, such as "avi", leaves all four.
    QString normalized = text::lowerCased(extension);
    if (normalized.startsWith(u'.')) {
        normalized.remove(0, 1);
    }
    QStringList result;
    for (const char16_t* candidate : {u"mkv", u"mp4", u"ts", u"m3u8"}) {
        if (normalized != QStringView(candidate)) {
            result.append(QString::fromUtf16(candidate));
        }
    }
    return result;
}

// Servers send numbers as integers, reals or texts. Values that do not fit an int give none, so a
// hostile number never overflows.
std::optional<int> asInt(const json::Value& value) {
    if (value.isInt()) {
        const qint64 number = value.toInt();
        // Checked while still 64 bits wide, because the narrowing cast would silently give another
        // number.
        if (number < std::numeric_limits<int>::min() || number > std::numeric_limits<int>::max()) {
            return std::nullopt;
        }
        return static_cast<int>(number);
    }
    if (value.isDouble()) {
        // Truncation towards zero comes before the range check, so 2147483647.9 still fits as
        // 2147483647. NaN and infinities must be turned away too, since casting them to int is
        // undefined.
        const double truncated = std::trunc(value.toDouble());
        if (!std::isfinite(truncated) || truncated < std::numeric_limits<int>::min() ||
            truncated > std::numeric_limits<int>::max()) {
            return std::nullopt;
        }
        return static_cast<int>(truncated);
    }
    if (value.isString()) {
        bool ok = false;
        // Overflow and stray characters both clear ok: " 07 " gives 7, while "3.5" and
        // "99999999999" give none.
        const int number = value.stringPtr()->trimmed().toInt(&ok, 10);
        if (ok) {
            return number;
        }
    }
    return std::nullopt;
}

// Lets the season keys of the answer, which are plain texts, follow the same rules as text
// members.
std::optional<int> asInt(const QString& text) {
    return asInt(json::Value(text));
}

// The trimmed text of a member; empty when it is absent or no text.
QString trimmedText(const json::Value& object, QStringView key) {
    const json::Value* value = object.find(key);
    return value && value->isString() ? value->stringPtr()->trimmed() : QString();
}

// An episode id is sent as a text or a number; anything else counts as absent.
QString episodeIdText(const json::Value& episode) {
    const json::Value* value = episode.find(u"id");
    if (!value) {
        return {};
    }
    if (value->isString()) {
        return value->stringPtr()->trimmed();
    }
    if (value->isInt()) {
        return QString::number(value->toInt());
    }
    if (value->isDouble() && std::isfinite(value->toDouble())) {
        // Seventeen significant digits tell any two doubles apart, and 'g' drops trailing zeros,
        // so 12.0 becomes "12".
        return QString::number(value->toDouble(), 'g', 17);
    }
    return {};
}

// An absent member and an unusable value look the same to the caller, which can then try another
// spelling.
std::optional<int> memberInt(const json::Value& object, QStringView key) {
    const json::Value* value = object.find(key);
    return value ? asInt(*value) : std::nullopt;
}

// Holds references only, so it must not outlive the locals and parameters of seasonsFromAnswer it
// points to.
struct EpisodeContext {
    const IptvSeries& series;
    const QString& seriesId;
    const XtreamStreamUrlBuilder& streams;
};

// Gives none only when the id is missing, as no stream address can be built without it; every
// other member has a fallback.
std::optional<IptvEpisode> episodeFrom(const json::Value& item, int seasonNumber,
                                       const EpisodeContext& context) {
    const QString episodeId = episodeIdText(item);
    if (episodeId.isEmpty()) {
        return std::nullopt;
    }
    std::optional<int> number = memberInt(item, u"episode_num");
    if (!number) {
        number = memberInt(item, u"episodeNumber");
    }
    // Episodes without a usable number all become 1 and then keep the server's order in the stable
    // sort.
    const int episodeNumber = number.value_or(1);

    QString title = trimmedText(item, u"title");
    if (title.isEmpty()) {
        title = context.series.title() + QStringLiteral(" E") + QString::number(episodeNumber);
    }
    QString extension = trimmedText(item, u"container_extension");
    if (extension.isEmpty()) {
        extension = trimmedText(item, u"containerExtension");
    }
    if (extension.isEmpty()) {
        extension = kDefaultExtension;
    }
    const QString direct = trimmedText(item, u"direct_source");
    const QString built = context.streams.url(u"series", episodeId, extension);

    // With a direct source and "mkv", the alternates are the built mkv address, then mp4, ts and
    // m3u8. Without one, the built address is the main one and only the other three follow.
    QStringList alternates;
    if (!direct.isEmpty()) {
        alternates.append(built);
    }
    for (const QString& other : fallbackExtensions(extension)) {
        alternates.append(context.streams.url(u"series", episodeId, other));
    }

    const json::Value* info = item.find(u"info");
    // An "info" object decides alone: if it has no image, the series poster is used, not the
    // episode's own "movie_image".
    const QString image =
        info && info->isObject() ? trimmedText(*info, u"movie_image") : trimmedText(item, u"movie_image");

    IptvEntry::Fields fields;
    fields.id = QStringLiteral("xtream-series-") + context.seriesId + u'-' + episodeId;
    fields.name = title;
    fields.url = direct.isEmpty() ? built : direct;
    fields.group = context.series.group();
    fields.type = IptvContentType::series;
    fields.logoUrl = image.isEmpty() ? context.series.posterUrl() : image;
    fields.seriesId = context.seriesId;
    fields.year = context.series.year();
    fields.seasonNumber = seasonNumber;
    fields.episodeNumber = episodeNumber;
    fields.alternateUrls = std::move(alternates);

    IptvEpisode episode;
    // The id and title must be read from fields before the move into the entry below empties it.
    episode.id = fields.id;
    episode.seasonNumber = seasonNumber;
    episode.episodeNumber = episodeNumber;
    episode.title = fields.name;
    episode.entry = IptvEntry(std::move(fields));
    return episode;
}

// The seasons of a parsed "get_series_info" answer; malformed parts are skipped one by one.
QList<IptvSeason> seasonsFromAnswer(const json::Value& answer, const IptvSeries& series, const QString& id,
                                    const Playlist& playlist) {
    if (!answer.isObject()) {
        return {};
    }
    const json::Value* episodes = answer.find(u"episodes");
    if (!episodes || !episodes->isObject()) {
        return {};
    }
    const XtreamStreamUrlBuilder streams(playlist.source(), playlist.username(), playlist.password());
    const EpisodeContext context{series, id, streams};

    QList<IptvSeason> seasons;
    for (const auto& [key, list] : episodes->object()) {
        // A key that is no number counts as season 1, and its list stays a season of its own.
        const int seasonNumber = asInt(key).value_or(1);
        if (!list.isArray()) {
            continue;
        }
        IptvSeason season;
        season.number = seasonNumber;
        for (const json::Value& item : list.array()) {
            if (!item.isObject()) {
                continue;
            }
            if (auto episode = episodeFrom(item, seasonNumber, context)) {
                season.episodes.append(std::move(*episode));
            }
        }
        // Stable, so episodes that share a number keep the server's order.
        std::stable_sort(
            season.episodes.begin(), season.episodes.end(),
            [](const IptvEpisode& a, const IptvEpisode& b) { return a.episodeNumber < b.episodeNumber; });
        if (!season.episodes.isEmpty()) {
            seasons.append(std::move(season));
        }
    }
    // Compares numbers, not key texts, so season 2 comes before season 10.
    std::stable_sort(seasons.begin(), seasons.end(),
                     [](const IptvSeason& a, const IptvSeason& b) { return a.number < b.number; });
    return seasons;
}

} // namespace

// Takes the series by value: the coroutine frame then owns it across every suspension, whatever
// the caller does with its own.
QCoro::Task<QList<IptvSeason>> XtreamSeriesEpisodeService::loadSeasons(IptvSeries series) const {
    if (!series.seasons().isEmpty()) {
        co_return series.seasons();
    }
    const QString id = seriesId(series);
    if (id.isEmpty()) {
        co_return QList<IptvSeason>();
    }
    // The service may go away while the request runs; the client holds only its limits.
    const XtreamHttpClient client = m_client;
    const std::optional<Playlist> playlist = co_await activeXtreamPlaylist();
    if (!playlist) {
        co_return QList<IptvSeason>();
    }
    QUrl request = xtreamPlayerApiUri(playlist->source(), playlist->username(), playlist->password(),
                                      QStringLiteral("get_series_info"));
    // Extends the query in its encoded form, so escapes already in the user name or password are
    // not decoded into separators.
    request.setQuery(request.query(QUrl::FullyEncoded) + QStringLiteral("&series_id=") + formEncode(id),
                     QUrl::TolerantMode);
    // Checked UTF-8 bytes, parsed as they are on the worker: no decoded copy on this thread.
    const QByteArray answer = co_await client.downloadBytes(request);

    // Captures copies, so the worker reads nothing that belongs to this coroutine.
    auto decode = [answer, series, id, account = *playlist] {
        return seasonsFromAnswer(json::parseTolerant(answer), series, id, account);
    };
    co_return co_await runOnWorker(std::move(decode));
}

} // namespace solvanta
