/*
 * Turns the command's words into ImportOptions, builds a Playlist from them, lets the catalog
 * service import it through runToEnd and writes the entries to standard output as a JSON array.
 * Parsing and importing share one try block, so a refused option and a failed import both end in
 * fail(). Printing starts only once the import has succeeded, so a failure leaves no half-written
 * array behind.
 */
#include "cli/import_command.h"

#include "cli/cli_io.h"
#include "cli/source_options.h"

#include "core/app_error.h"
#include "core/json/json_writer.h"
#include "core/run_to_end.h"
#include "domain/models/playlist.h"
#include "features/catalog/data/m3u_catalog_service.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>
#include <optional>

namespace solvanta::cli {

namespace {

// The id and name carry defaults because only --type and --source are required.
struct ImportOptions {
    SourceOptions source;
    QString password;
    QString id = QStringLiteral("cli");
    QString name = QStringLiteral("CLI");
};

// takeValue moves i onto the value, so each round uses up two words while `option` still refers to
// the first. The shared source options are tried before the ones particular to this command.
ImportOptions parseOptions(const QStringList& arguments) {
    ImportOptions options;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& option = arguments[i];
        const QString& value = takeValue(arguments, i);
        if (options.source.take(option, value)) {
            continue;
        }
        if (option == u"--id") {
            options.id = value;
        } else if (option == u"--name") {
            options.name = value;
        } else if (option == u"--password") {
            refusePasswordArgument();
        } else {
            refuse(QStringLiteral("unknown option %1").arg(option));
        }
    }
    // Checked before the password is read, so an incomplete command line neither opens the file
    // nor waits on standard input.
    if (!options.source.complete()) {
        refuse(QStringLiteral("usage: solvanta-cli import --type m3uUrl|m3uFile|xtream --source SOURCE "
                              "[--username NAME] [--password-file FILE] [--id ID] [--name NAME]"));
    }
    options.password = options.source.readPassword();
    return options;
}

// Streams the catalog entry by entry, so the output never exists twice in memory.
void printCatalog(const QList<IptvEntry>& entries) {
    std::fputc('[', stdout);
    // The comma goes before each entry but the first: no entries give [], two give [a,b].
    bool first = true;
    for (const IptvEntry& entry : entries) {
        if (!first) {
            std::fputc(',', stdout);
        }
        first = false;
        json::Writer writer;
        entry.writeJson(writer);
        const QByteArray& bytes = writer.bytes();
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    }
    std::fputs("]\n", stdout);
    std::fflush(stdout);
}

} // namespace

int runImportCommand(const QStringList& arguments) {
    std::optional<CatalogImportResult> result;
    try {
        const ImportOptions options = parseOptions(arguments);
        Playlist playlist(Playlist::Fields{.id = options.id,
                                           .name = options.name,
                                           .type = options.source.type,
                                           .source = options.source.source,
                                           .username = options.source.username,
                                           .password = options.password});
        auto progress = [](qsizetype count) {
            // The width of qsizetype depends on the platform, so the count is cast to match %lld.
            std::fprintf(stderr, "progress: %lld\n", static_cast<long long>(count));
            std::fflush(stderr);
        };
        result = runToEnd(M3uCatalogService().importPlaylist(std::move(playlist), progress));
    } catch (...) {
        return fail(errorMessage(std::current_exception()));
    }
    // The catch block returns, so result holds a value here.
    printCatalog(result->entries);
    return 0;
}

} // namespace solvanta::cli
