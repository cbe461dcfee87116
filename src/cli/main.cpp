#include "cli/backup_command.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    const QString command = arguments.value(0);
    if (command == QLatin1String("backup")) {
        return solvanta::cli::runBackupCommand(arguments.mid(1));
    }
    QTextStream(stderr) << "usage: solvanta-cli <command> ...\n";
    return 2;
}
