/*
 * Imports one playlist, reads the programme guides for its live channels and prints counts along
 * with what runs now and next on each channel. runGuideCommand hands the parsed options to the run
 * coroutine, which imports the entries, finds the guide addresses, reads the guides and leaves the
 * JSON to report. Printing comes last, so an earlier failure produces only the error line.
 */
#include "cli/guide_command.h"

#include "cli/cli_io.h"
#include "cli/source_options.h"

#include "core/app_error.h"
#include "core/json/json_writer.h"
#include "core/run_to_end.h"
#include "domain/models/playlist.h"
#include "features/catalog/data/m3u_catalog_service.h"
#include "features/guide/data/guide_sources.h"

#include <QDateTime>

#include <optional>

namespace solvanta::cli {

namespace {

struct GuideOptions {
    SourceOptions source;
    // Stays empty while the options are parsed and is filled at the end of parseOptions.
    QString password;
    QString epg;
    // Without --at, this one instant serves the whole report, so the channels are not compared at
    // slightly different times.
    QDateTime at = QDateTime::currentDateTimeUtc();
};

GuideOptions parseOptions(const QStringList& arguments) {
    GuideOptions options;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& option = arguments[i];
        // The loop itself advances by one, so takeValue has to move i onto the value; otherwise
        // the value would be treated as the next option.
        const QString& value = takeValue(arguments, i);
        if (options.source.take(option, value)) {
            continue;
        }
        if (option == u"--epg") {
            options.epg = value;
        } else if (option == u"--at") {
            options.at = QDateTime::fromString(value, Qt::ISODateWithMs);
            // fromString does not throw on text it cannot read but returns an invalid time, so the
            // check is needed.
            if (!options.at.isValid()) {
                refuse(QStringLiteral("--at needs an ISO-8601 time such as 2026-12-16T20:15:00Z"));
            }
        } else if (option == u"--password") {
            refusePasswordArgument();
        } else {
            refuse(QStringLiteral("unknown option %1").arg(option));
        }
    }
    // Checked after the loop because the options may come in any order.
    if (!options.source.complete()) {
        refuse(QStringLiteral("usage: solvanta-cli guide --type m3uUrl|m3uFile|xtream --source SOURCE "
                              "[--username NAME] [--password-file FILE] [--epg ADDRESS] [--at TIME]"));
    }
    // Read only once the command line is accepted, so a usage error is reported first.
    options.password = options.source.readPassword();
    return options;
}

// Writes exactly one value, null or an object, because the caller has already written the key.
void writeProgramme(json::Writer& writer, const std::optional<guide::Programme>& programme) {
    if (!programme) {
        writer.null();
        return;
    }
    writer.beginObject();
    writer.key("title").value(programme->title);
    // Converted to UTC so that times with different offsets print alike: 21:15 at +01:00 becomes
    // 20:15 with a trailing Z.
    writer.key("start").value(programme->start.toUTC().toString(Qt::ISODate));
    writer.key("stop").value(programme->stop.toUTC().toString(Qt::ISODate));
    writer.endObject();
}

QByteArray report(const guide::GuideIndex& index, const QList<IptvEntry>& live, const QDateTime& at) {
    json::Writer writer;
    writer.beginObject();
    writer.key("channels").value(index.channelCount());
    writer.key("matched").value(index.matchedCount());
    writer.key("skipped").value(index.skippedCount());
    writer.key("nowNext").beginArray();
    for (const IptvEntry& entry : live) {
        // A live entry is listed even when no programme is found for it; now and next are then
        // null.
        const guide::GuideIndex::NowNext nowNext = index.nowNext(entry.id(), at);
        writer.beginObject();
        writer.key("id").value(entry.id());
        writer.key("now");
        writeProgramme(writer, nowNext.now);
        writer.key("next");
        writeProgramme(writer, nowNext.next);
        writer.endObject();
    }
    writer.endArray();
    writer.endObject();
    return writer.bytes();
}

// Takes the options by value so that the coroutine frame owns them across each co_await.
QCoro::Task<QByteArray> run(GuideOptions options) {
    Playlist playlist(Playlist::Fields{.id = QStringLiteral("cli"),
                                       .name = QStringLiteral("CLI"),
                                       .type = options.source.type,
                                       .source = options.source.source,
                                       .epgUrl = options.epg,
                                       .username = options.source.username,
                                       .password = options.password});
    const M3uCatalogService::ProgressCallback quiet = [](qsizetype) {
    };
    const CatalogImportResult imported = co_await M3uCatalogService().importPlaylist(playlist, quiet);
    QList<IptvEntry> live;
    for (const IptvEntry& entry : imported.entries) {
        // Movies and series are dropped here, so both the guide reading and the report work on
        // live entries alone.
        if (entry.type() == IptvContentType::live) {
            live.append(entry);
        }
    }
    const guide::GuideReadLimits limits;
    const std::optional<QStringList> header = imported.guideAddresses;
    const QStringList addresses = co_await guide::guideAddresses(playlist, header, limits);
    // The index is read for the same entries and the same instant that report asks about below;
    // keep the two in step.
    const std::shared_ptr<const guide::GuideIndex> index =
        co_await guide::readGuides(addresses, live, options.at, limits);
    co_return report(*index, live, options.at);
}

} // namespace

int runGuideCommand(const QStringList& arguments) {
    QByteArray output;
    try {
        // Parsing is inside the try as well, so an exception about an option ends in the same
        // error form as a failed import.
        output = runToEnd(run(parseOptions(arguments)));
    } catch (...) {
        return fail(std::current_exception());
    }
    printLine(output);
    return 0;
}

} // namespace solvanta::cli
