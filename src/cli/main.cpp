#include "cli/import_command.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments().mid(1);
    const QString command = arguments.value(0);
    if (command == u"import") {
        return solvanta::cli::runImportCommand(arguments.mid(1));
    }
    QTextStream(stderr) << "usage: solvanta-cli <command> ...\n  commands: import\n";
    return 2;
}
