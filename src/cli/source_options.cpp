/*
 * Holds the option parsing that several commands share. A command's loop fetches a value with
 * takeValue, offers the pair to take() and handles the option itself when that returns false.
 * Errors leave as AppError through refuse(), so the caller needs a try block around its parsing.
 */
#include "cli/source_options.h"

#include "cli/cli_io.h"
#include "core/app_error.h"

#include <QHash>

namespace solvanta::cli {

bool SourceOptions::take(const QString& option, const QString& value) {
    static const QHash<QString, PlaylistType> types{{QStringLiteral("m3uUrl"), PlaylistType::m3uUrl},
                                                    {QStringLiteral("m3uFile"), PlaylistType::m3uFile},
                                                    {QStringLiteral("xtream"), PlaylistType::xtream}};
    if (option == u"--type") {
        if (!types.contains(value)) {
            refuse(QStringLiteral("unknown playlist type %1 (m3uUrl, m3uFile or xtream)").arg(value));
        }
        // hasType is kept apart because type already starts as m3uUrl, which would hide a missing
        // --type. A repeated option overwrites the earlier value.
        type = types.value(value);
        hasType = true;
    } else if (option == u"--source") {
        source = value;
        hasSource = true;
    } else if (option == u"--username") {
        username = value;
    } else if (option == u"--password-file") {
        passwordFile = value;
    } else {
        return false;
    }
    return true;
}

QString SourceOptions::readPassword() const {
    return passwordFile ? readPasswordFile(*passwordFile) : QString();
}

void refuse(const QString& message) {
    throw AppError(AppError::Kind::Other, message);
}

// With "--type xtream" and index 0 this returns "xtream" and leaves index at 1, so the caller's
// own ++i reaches the next option.
const QString& takeValue(const QStringList& arguments, qsizetype& index) {
    if (index + 1 >= arguments.size()) {
        refuse(QStringLiteral("missing value for %1").arg(arguments[index]));
    }
    return arguments[++index];
}

void refusePasswordArgument() {
    refuse(QStringLiteral("passwords are not taken from arguments; use --password-file FILE or -"));
}

} // namespace solvanta::cli
