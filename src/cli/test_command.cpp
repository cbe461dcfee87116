/*
 * Parses the options, runs the playlist source test to its end and prints the result as one JSON
 * line. A source that fails its test is still a printed result with status 0; the catch block
 * serves errors thrown around it, such as a refused option.
 */
#include "cli/test_command.h"

#include "cli/cli_io.h"
#include "cli/source_options.h"
#include "core/app_error.h"
#include "core/json/json_writer.h"
#include "core/run_to_end.h"
#include "features/playlists/data/playlist_source_service.h"

#include <exception>
#include <optional>

namespace solvanta::cli {

namespace {

struct TestOptions {
    SourceOptions source;
    QString password;
};

const char* const usage = "usage: solvanta-cli test --type m3uUrl|m3uFile|xtream --source SOURCE "
                          "[--username NAME] [--password-file FILE]";

TestOptions parseOptions(const QStringList& arguments) {
    TestOptions options;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& option = arguments[i];
        // Tested before takeValue, so a trailing --password without a value gets this refusal too,
        // not the one about a missing value.
        if (option == u"--password") {
            refusePasswordArgument();
        }
        const QString& value = takeValue(arguments, i);
        if (!options.source.take(option, value)) {
            refuse(QStringLiteral("unknown option %1\n%2").arg(option, QLatin1String(usage)));
        }
    }
    if (!options.source.complete()) {
        refuse(QLatin1String(usage));
    }
    // Read last, once the command line is known to be complete, because the password may come from
    // standard input.
    options.password = options.source.readPassword();
    return options;
}

} // namespace

int runTestCommand(const QStringList& arguments) {
    // Declared outside the try block so that it can be printed after it; the catch block returns,
    // so it is set by then.
    std::optional<PlaylistTestResult> result;
    try {
        const TestOptions options = parseOptions(arguments);
        // The test turns every failure into a result; nothing escapes it.
        result = runToEnd(PlaylistSourceService().test(options.source.type, options.source.source,
                                                       options.source.username, options.password));
    } catch (...) {
        return fail(std::current_exception());
    }
    printLine(json::write(result->toJson()));
    return 0;
}

} // namespace solvanta::cli
