#pragma once

#include <QString>

namespace solvanta {

// Where the user's files live. Only computes paths; the writer creates missing folders.
// Linux: $APPDATA/VarnoIPTV when APPDATA is set and not empty, else $XDG_DATA_HOME/VarnoIPTV
// (default ~/.local/share). Windows: %APPDATA%\VarnoIPTV, else the working directory's VarnoIPTV.
class AppDataDirectory {
public:
    static QString base();
    static QString childDirectory(const QString& name);
    static QString file(const QString& name);
};

} // namespace solvanta
