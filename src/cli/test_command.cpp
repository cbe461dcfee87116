#include "cli/test_command.h"

#include "cli/cli_io.h"
#include "core/app_error.h"
#include "core/json/json_writer.h"
#include "features/playlists/data/playlist_source_service.h"

#include <QEventLoop>
#include <QHash>

#include <exception>
#include <optional>

namespace solvanta::cli {

namespace {

struct TestOptions {
    PlaylistType type = PlaylistType::m3uUrl;
    QString source;
    QString username;
    QString password;
};

const char* const usage = "usage: solvanta-cli test --type m3uUrl|m3uFile|xtream --source SOURCE "
                          "[--username NAME] [--password-file FILE]";

[[noreturn]] void refuse(const QString& message) {
    throw AppError(AppError::Kind::Other, message);
}

TestOptions parseOptions(const QStringList& arguments) {
    static const QHash<QString, PlaylistType> types{{QStringLiteral("m3uUrl"), PlaylistType::m3uUrl},
                                                    {QStringLiteral("m3uFile"), PlaylistType::m3uFile},
                                                    {QStringLiteral("xtream"), PlaylistType::xtream}};
    TestOptions options;
    bool hasType = false;
    bool hasSource = false;
    std::optional<QString> passwordFile;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& option = arguments[i];
        if (option == u"--password") {
            refuse(QStringLiteral("passwords are not taken from arguments; use --password-file FILE or -"));
        }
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
        } else {
            refuse(QStringLiteral("unknown option %1\n%2").arg(option, QLatin1String(usage)));
        }
    }
    if (!hasType || !hasSource) {
        refuse(QLatin1String(usage));
    }
    if (passwordFile) {
        options.password = readPasswordFile(*passwordFile);
    }
    return options;
}

} // namespace

int runTestCommand(const QStringList& arguments) {
    std::optional<PlaylistTestResult> result;
    try {
        const TestOptions options = parseOptions(arguments);
        QEventLoop loop;
        bool done = false;
        auto run = [&](TestOptions o) -> QCoro::Task<void> {
            // The test turns every failure into a result; nothing escapes it.
            result = co_await PlaylistSourceService().test(o.type, o.source, o.username, o.password);
            done = true;
            loop.quit();
        };
        auto task = run(options);
        if (!done) {
            loop.exec();
        }
    } catch (const AppError& e) {
        QString message = e.message();
        if (e.kind() == AppError::Kind::FileSystem && !e.detail().isEmpty()) {
            message += QStringLiteral(" (%1)").arg(e.detail());
        }
        return fail(message);
    } catch (...) {
        return fail(errorMessage(std::current_exception()));
    }
    printLine(json::write(result->toJson()));
    return 0;
}

} // namespace solvanta::cli
