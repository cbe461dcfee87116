#pragma once

#include "features/settings/data/app_preferences.h"

#include <qcoro/qcorotask.h>

namespace solvanta {

// The preferences in the sealed file "preferences.json" of the data directory.
class AppPreferencesStore {
public:
    static const QString fileName; // "preferences.json"

    // The stored record. A file whose JSON is no object gives the built-in defaults and stays as it
    // is. Without a file, the defaults with the installed default language are saved and returned.
    // Unsealing, reading, syntax and type errors reach the caller.
    static QCoro::Task<AppPreferences> load();
    static QCoro::Task<void> save(AppPreferences preferences);

    // "install_config.json" in the folder "config" beside the running program.
    static QString installConfigFile();
    // The language of a new preferences file: the installer's "defaultLanguage" when the file holds a
    // supported one, else the system locale's, else "en". A broken installer file counts as none.
    static QString defaultLanguage(const QString& installConfigFile, const QString& systemLocaleName);
    // Lower-cased, cut at the first "-" or "_": "de", "en" or "ar", or nothing.
    static std::optional<QString> supportedLanguageCode(const QString& text);
};

} // namespace solvanta
