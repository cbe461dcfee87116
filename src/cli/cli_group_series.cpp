/*
 * Reads a JSON array of catalog entries, groups them into series and prints these as a JSON array.
 * Entries are converted first, then grouped together, and writeSeries appends each series to one
 * shared writer. Output is printed last, so a failure before that leaves standard output empty.
 */
#include "cli/cli_commands.h"
#include "cli/cli_io.h"
#include "core/app_error.h"
#include "core/json/json_reader.h"
#include "core/json/json_writer.h"
#include "features/series/data/series_grouping_service.h"

using namespace solvanta;

namespace {

void writeSeries(json::Writer& w, const IptvSeries& series) {
    w.beginObject();
    w.key("key").value(series.key());
    w.key("title").value(series.title());
    w.key("group").value(series.group());
    w.key("posterUrl").value(series.posterUrl());
    w.key("year");
    // The key is already written, so a value must follow: a series without a year gets null and
    // does not lose the member.
    if (series.year()) {
        w.value(static_cast<qint64>(*series.year()));
    } else {
        w.null();
    }
    w.key("entryIds").beginArray();
    for (const QString& id : series.entryIds()) {
        w.value(id);
    }
    w.endArray();
    w.key("seasons").beginArray();
    for (const IptvSeason& season : series.seasons()) {
        // Leaves two levels open, the season object and its episodes array; both are closed after
        // the episode loop, the array first.
        w.beginObject().key("number").value(season.number).key("episodes").beginArray();
        for (const IptvEpisode& episode : season.episodes) {
            w.beginObject()
                .key("id")
                .value(episode.id)
                .key("seasonNumber")
                .value(episode.seasonNumber)
                .key("episodeNumber")
                .value(episode.episodeNumber)
                .key("title")
                .value(episode.title)
                .endObject();
        }
        w.endArray().endObject();
    }
    w.endArray();
    w.endObject();
}

} // namespace

int runGroupSeries(const QStringList& args) {
    // The file is optional: without an argument value(0) is empty, which readInput takes as
    // standard input.
    if (args.size() > 1) {
        return cli::fail(QStringLiteral("usage: solvanta-cli group-series [FILE]"));
    }
    try {
        const json::Value value = json::parse(cli::readInput(args.value(0)));
        if (!value.isArray()) {
            throw AppError::format(QStringLiteral("Expected a JSON array of catalog entries"));
        }
        QList<IptvEntry> entries;
        entries.reserve(value.size());
        for (const json::Value& item : value.array()) {
            // An exception for one entry ends the command; bad entries are not skipped.
            entries.append(IptvEntry::fromJson(item));
        }
        const QList<IptvSeries> series = groupSeriesEntries(entries);
        json::Writer writer;
        writer.beginArray();
        for (const IptvSeries& s : series) {
            writeSeries(writer, s);
        }
        writer.endArray();
        cli::printLine(writer.bytes());
        return 0;
    } catch (...) {
        // Uses the overload that adds no path, since readInput already names the file in its
        // message.
        return cli::fail(errorMessage(std::current_exception()));
    }
}
