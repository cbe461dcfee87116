#include "cli/import_command.h"

#include "cli/cli_io.h"

#include "core/app_error.h"
#include "core/json/json_writer.h"
#include "domain/models/playlist.h"
#include "features/catalog/data/m3u_catalog_service.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QHash>

#include <cstdio>
#include <exception>
#include <optional>

namespace solvanta::cli {

namespace {

struct ImportOptions {
    PlaylistType type = PlaylistType::m3uUrl;
    QString source;
    QString username;
    QString password;
    QString id = QStringLiteral("cli");
    QString name = QStringLiteral("CLI");
};

[[noreturn]] void refuse(const QString& message) {
    throw AppError(AppError::Kind::Other, message);
}

ImportOptions parseOptions(const QStringList& arguments) {
    static const QHash<QString, PlaylistType> types{{QStringLiteral("m3uUrl"), PlaylistType::m3uUrl},
                                                    {QStringLiteral("m3uFile"), PlaylistType::m3uFile},
                                                    {QStringLiteral("xtream"), PlaylistType::xtream}};
    ImportOptions options;
    bool hasType = false;
    bool hasSource = false;
    std::optional<QString> passwordFile;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& option = arguments[i];
        if (i + 1 >= arguments.size()) {
            refuse(QStringLiteral("missing value for %1").arg(option));
        }
        const QString& value = arguments[++i];
        if (option == u"--type") {
            if (!types.contains(value)) {
                refuse(QStringLiteral("unknown playlist type %1 (m3uUrl, m3uFile or xtream)").arg(value));
            }
            options.type = types.value(value);
            hasType = true;
        } else if (option == u"--source") {
            options.source = value;
            hasSource = true;
        } else if (option == u"--username") {
            options.username = value;
        } else if (option == u"--password-file") {
            passwordFile = value;
        } else if (option == u"--id") {
            options.id = value;
        } else if (option == u"--name") {
            options.name = value;
        } else if (option == u"--password") {
            refuse(QStringLiteral("passwords are not taken from arguments; use --password-file FILE or -"));
        } else {
            refuse(QStringLiteral("unknown option %1").arg(option));
        }
    }
    if (!hasType || !hasSource) {
        refuse(QStringLiteral("usage: solvanta-cli import --type m3uUrl|m3uFile|xtream --source SOURCE "
                              "[--username NAME] [--password-file FILE] [--id ID] [--name NAME]"));
    }
    if (passwordFile) {
        options.password = readPasswordFile(*passwordFile);
    }
    return options;
}

// Streams the catalog entry by entry, so the output never exists twice in memory.
void printCatalog(const QList<IptvEntry>& entries) {
    std::fputc('[', stdout);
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

void printError(const QString& message) {
    std::fputs(("error: " + message + u'\n').toUtf8().constData(), stderr);
    std::fflush(stderr);
}

} // namespace

int runImportCommand(const QStringList& arguments) {
    std::optional<CatalogImportResult> result;
    std::exception_ptr failure;
    bool done = false;
    try {
        const ImportOptions options = parseOptions(arguments);
        Playlist playlist(Playlist::Fields{.id = options.id,
                                           .name = options.name,
                                           .type = options.type,
                                           .source = options.source,
                                           .username = options.username,
                                           .password = options.password});
        auto progress = [](qsizetype count) {
            std::fprintf(stderr, "progress: %lld\n", static_cast<long long>(count));
            std::fflush(stderr);
        };
        QEventLoop loop;
        auto run = [&](Playlist p) -> QCoro::Task<void> {
            try {
                result = co_await M3uCatalogService().importPlaylist(std::move(p), progress);
            } catch (...) {
                failure = std::current_exception();
            }
            done = true;
            loop.quit();
        };
        auto task = run(std::move(playlist));
        if (!done) {
            loop.exec();
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        printError(errorMessage(failure));
        return 1;
    }
    printCatalog(result->entries);
    return 0;
}

} // namespace solvanta::cli
