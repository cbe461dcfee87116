#pragma once

#include "domain/models/playlist.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace solvanta::cli {

// The options that name a playlist source, which every command that opens one accepts:
// --type, --source, --username and --password-file.
struct SourceOptions {
    PlaylistType type = PlaylistType::m3uUrl;
    QString source;
    QString username;
    std::optional<QString> passwordFile;
    bool hasType = false;
    bool hasSource = false;

    // Takes one option with its value; false when the option is none of these. An unknown
    // playlist type is refused.
    bool take(const QString& option, const QString& value);
    // Both --type and --source were given.
    bool complete() const { return hasType && hasSource; }
    // The password from --password-file, or empty text without one.
    QString readPassword() const;
};

// A wrong command line: throws AppError (other) with the message.
[[noreturn]] void refuse(const QString& message);
// The value after the option at `index`, which then points at the value; refused when missing.
const QString& takeValue(const QStringList& arguments, qsizetype& index);
// Refuses "--password VALUE": a password in an argument would show in the process list.
[[noreturn]] void refusePasswordArgument();

} // namespace solvanta::cli
