/*
 * Prepares the process and hands the remaining words to the function of the command named first,
 * whose return value becomes the exit status. A missing or unknown command prints the usage to
 * standard error and returns 2, so standard output carries nothing but a command's own output.
 */
#include "cli/cli_commands.h"
#include "cli/guide_command.h"
#include "cli/import_command.h"
#include "cli/interrupt_cleanup.h"
#include "cli/test_command.h"

#include <QCoreApplication>
#include <QTextStream>

#include <clocale>

namespace {

const char* usage =
    "usage: solvanta-cli <command> [options]\n"
    "commands:\n"
    "  import --type m3uUrl|m3uFile|xtream --source SOURCE [--username NAME] [--password-file FILE|-]\n"
    "         [--id ID] [--name NAME]   import a playlist, print its catalog (JSON array)\n"
    "  test --type m3uUrl|m3uFile|xtream --source SOURCE [--username NAME] [--password-file FILE|-]\n"
    "         test a playlist source, print the result (JSON object)\n"
    "  guide --type m3uUrl|m3uFile|xtream --source SOURCE [--username NAME] [--password-file FILE|-]\n"
    "         [--epg ADDRESS] [--at TIME]   read the playlist's programme guide, print now and next\n"
    "         of every live channel (JSON object)\n"
    "  group-series [FILE]   group catalog entries (JSON array; standard input without FILE)\n"
    "  backup export --password-file FILE --in PAYLOAD.json --out BACKUP.svbackup\n"
    "                        encrypt a backup payload into a portable backup file\n"
    "  backup decrypt --password-file FILE --in BACKUP.svbackup\n"
    "                        print the validated payload of a portable backup as JSON\n"
    "                        (the password is read from FILE, \"-\" for standard input)\n";

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    // On Unix, constructing QCoreApplication adopts the user's locale, so this must come after it.
    // Otherwise C functions could write 1.5 as 1,5, which is not a JSON number.
    std::setlocale(LC_NUMERIC, "C");
    // Needs the application object, which becomes the parent of the signal notifier, and comes
    // before any command can start a download.
    solvanta::cli::endDownloadsOnInterrupt();
    QStringList args = QCoreApplication::arguments().mid(1);
    if (args.isEmpty()) {
        QTextStream(stderr) << usage;
        return 2;
    }
    // takeFirst also removes the command's name, so each command receives only its own options.
    const QString command = args.takeFirst();
    if (command == QLatin1String("import")) {
        return solvanta::cli::runImportCommand(args);
    }
    if (command == QLatin1String("test")) {
        return solvanta::cli::runTestCommand(args);
    }
    if (command == QLatin1String("guide")) {
        return solvanta::cli::runGuideCommand(args);
    }
    if (command == QLatin1String("group-series")) {
        return runGroupSeries(args);
    }
    if (command == QLatin1String("backup")) {
        return runBackup(args);
    }
    QTextStream(stderr) << "error: unknown command " << command << "\n" << usage;
    return 2;
}
