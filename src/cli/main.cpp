#include "cli/cli_commands.h"

#include <QCoreApplication>
#include <QTextStream>

#include <clocale>

namespace {

const char* usage =
    "usage: solvanta-cli <command> [options]\n"
    "commands:\n"
    "  group-series [FILE]   group catalog entries (JSON array; standard input without FILE)\n";

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    QStringList args = QCoreApplication::arguments().mid(1);
    if (args.isEmpty()) {
        QTextStream(stderr) << usage;
        return 2;
    }
    const QString command = args.takeFirst();
    if (command == QLatin1String("group-series")) {
        return runGroupSeries(args);
    }
    QTextStream(stderr) << "error: unknown command " << command << "\n" << usage;
    return 2;
}
