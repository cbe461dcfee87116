/*
 * Carries out the two backup commands: export turns a JSON payload into a password-protected
 * backup file, and decrypt opens one and prints its payload. runBackup picks the command from the
 * first argument and passes on the rest, which readOptions checks before a file is opened.
 * Failures travel as exceptions to runBackup, which turns them into a message and an exit status.
 */
#include "cli/cli_commands.h"
#include "cli/cli_io.h"

#include "core/app_error.h"
#include "core/json/json_reader.h"
#include "core/json/json_writer.h"
#include "core/run_to_end.h"
#include "core/utf8.h"
#include "features/settings/data/backup_envelope.h"
#include "features/settings/data/portable_backup.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QHash>
#include <QTextStream>

#include <qcoro/qcorotask.h>

#include <cstdio>
#include <exception>

namespace solvanta::cli {
namespace {

const char* const usage =
    "usage: solvanta-cli backup export --password-file FILE --in PAYLOAD.json --out BACKUP.svbackup\n"
    "       solvanta-cli backup decrypt --password-file FILE --in BACKUP.svbackup\n"
    "FILE may be \"-\" for standard input.";

// A wrong command line is a failure like any other.
[[noreturn]] void usageError(const QString& problem) {
    throw AppError(AppError::Kind::Other, problem + QLatin1Char('\n') + QLatin1String(usage));
}

// Reads "--name value" pairs; only the names given are accepted, each at most once, all required.
QHash<QString, QString> readOptions(const QStringList& arguments, const QStringList& names) {
    QHash<QString, QString> options;
    // Steps by two, so i stands on a name in each round. With "--in a.json --out", the second
    // round has i = 2, and 3 >= 3 reports that --out needs a value.
    for (qsizetype i = 0; i < arguments.size(); i += 2) {
        const QString& name = arguments[i];
        // The names are listed without dashes, so mid(2) removes them. Without the prefix test,
        // "xxin" would pass as "in".
        if (!name.startsWith(QLatin1String("--")) || !names.contains(name.mid(2))) {
            usageError(QStringLiteral("unknown argument \"%1\"").arg(name));
        }
        if (i + 1 >= arguments.size()) {
            usageError(QStringLiteral("%1 needs a value").arg(name));
        }
        if (options.contains(name.mid(2))) {
            usageError(QStringLiteral("%1 given twice").arg(name));
        }
        // The value is taken as it stands, even when it begins with dashes: "--in --out" sets in
        // to "--out".
        options.insert(name.mid(2), arguments[i + 1]);
    }
    for (const QString& name : names) {
        if (!options.contains(name)) {
            usageError(QStringLiteral("--%1 is missing").arg(name));
        }
    }
    return options;
}

void exportBackup(const QStringList& arguments) {
    const auto options = readOptions(
        arguments, {QStringLiteral("password-file"), QStringLiteral("in"), QStringLiteral("out")});
    const QString password = readPasswordFile(options.value(QStringLiteral("password-file")));
    // A larger payload cannot become a backup; reading it whole would only cost memory.
    const QByteArray payloadText =
        readFile(options.value(QStringLiteral("in")), 64 * 1024 * 1024, QStringLiteral("Backup too large"));
    // The payload is parsed before exportTo is called, so text that is not JSON fails before the
    // export begins.
    runToEnd(
        PortableBackup::exportTo(options.value(QStringLiteral("out")), json::parse(payloadText), password));
}

void decryptBackup(const QStringList& arguments) {
    const auto options = readOptions(arguments, {QStringLiteral("password-file"), QStringLiteral("in")});
    const QString password = readPasswordFile(options.value(QStringLiteral("password-file")));
    // The same bound the restore applies to the file before reading it as text.
    const QByteArray text = readFile(options.value(QStringLiteral("in")), BackupEnvelope::maxTextLength,
                                     QStringLiteral("Backup too large"));
    // Bytes that are not valid UTF-8 throw here, before the decryption is started.
    const json::Value payload = runToEnd(PortableBackup::decrypt(utf8::decodeStrict(text), password));
    QByteArray out = json::write(payload);
    out.append('\n');
    std::fwrite(out.constData(), 1, static_cast<size_t>(out.size()), stdout);
    std::fflush(stdout);
    // The printed text is the decrypted payload, so its buffer is cleared once written; clearing
    // it before fwrite would print zeros.
    BackupEnvelope::wipe(out);
}

} // namespace
} // namespace solvanta::cli

int runBackup(const QStringList& arguments) {
    using namespace solvanta;
    using namespace solvanta::cli;
    try {
        // value(0) gives an empty string for an empty list, which is reported below as a missing
        // command.
        const QString command = arguments.value(0);
        if (command == QLatin1String("export")) {
            exportBackup(arguments.mid(1));
        } else if (command == QLatin1String("decrypt")) {
            decryptBackup(arguments.mid(1));
        } else {
            usageError(command.isEmpty() ? QStringLiteral("missing command")
                                         : QStringLiteral("unknown command \"%1\"").arg(command));
        }
        return 0;
    } catch (...) {
        return fail(std::current_exception());
    }
}
