/*
 * Loads and saves the preferences record as sealed JSON and picks the language a first start
 * begins with. load reads the file if there is one; otherwise it fills a new record, takes its
 * language from defaultLanguage and hands it to save before returning it. defaultLanguage tries
 * the installer file first and the system locale second. Both candidates pass through
 * supportedLanguageCode, so the stored default is a code that method accepts.
 */
#include "features/settings/data/app_preferences_store.h"

#include "core/app_error.h"
#include "core/json/json_reader.h"
#include "core/json/json_writer.h"
#include "core/storage/app_data_directory.h"
#include "core/storage/protected_json_file.h"
#include "core/text/lower_case.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>

namespace solvanta {

namespace {

// The installer's language, or nothing when the file is missing, unreadable, no JSON object or
// names no supported language.
std::optional<QString> installedLanguage(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    try {
        const json::Value config = json::parse(file.readAll());
        const json::Value* language = config.isObject() ? config.find(u"defaultLanguage") : nullptr;
        if (!language || language->isNull()) {
            return std::nullopt;
        }
        // A value of another type is judged by its JSON text: the number 5 becomes "5", which is
        // no supported code, so the caller moves on to the system locale instead of failing.
        const QString text =
            language->isString() ? language->toString() : QString::fromUtf8(json::write(*language));
        return AppPreferencesStore::supportedLanguageCode(text);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

} // namespace

const QString AppPreferencesStore::fileName = QStringLiteral("preferences.json");

std::optional<QString> AppPreferencesStore::supportedLanguageCode(const QString& text) {
    const QString lower = solvanta::text::lowerCased(text);
    // Only the part before the first separator counts: "de_AT" is lowered to "de_at", cut is 2 and
    // "de" remains. "english" has no separator, is compared whole and is refused.
    const qsizetype cut = lower.indexOf(QRegularExpression(QStringLiteral("[-_]")));
    const QString code = cut < 0 ? lower : lower.left(cut);
    if (code == QLatin1String("de") || code == QLatin1String("en") || code == QLatin1String("ar")) {
        return code;
    }
    return std::nullopt;
}

QString AppPreferencesStore::installConfigFile() {
    // applicationDirPath needs the QCoreApplication object to exist already.
    return QDir(QCoreApplication::applicationDirPath())
        .filePath(QStringLiteral("config/install_config.json"));
}

QString AppPreferencesStore::defaultLanguage(const QString& installConfigFile,
                                             const QString& systemLocaleName) {
    if (auto installed = installedLanguage(installConfigFile)) {
        return *installed;
    }
    if (auto system = supportedLanguageCode(systemLocaleName)) {
        return *system;
    }
    return QStringLiteral("en");
}

QCoro::Task<AppPreferences> AppPreferencesStore::load() {
    const QString path = AppDataDirectory::file(fileName);
    if (QFileInfo::exists(path)) {
        const QString text = co_await ProtectedJsonFile::read(path);
        const json::Value value = json::parse(text);
        co_return value.isObject() ? AppPreferences::fromJson(value) : AppPreferences();
    }
    AppPreferences::Fields fields;
    fields.appLanguage = defaultLanguage(installConfigFile(), QLocale::system().name());
    AppPreferences preferences(std::move(fields));
    // Awaited before the return, so a failed write reaches the caller, and later starts find this
    // language even if the system locale has changed.
    co_await save(preferences);
    co_return preferences;
}

QCoro::Task<void> AppPreferencesStore::save(AppPreferences preferences) {
    const QString path = AppDataDirectory::file(fileName);
    const QString directory = QFileInfo(path).absolutePath();
    // mkpath also succeeds for a folder that already exists, so it can run on each save.
    if (!QDir().mkpath(directory)) {
        throw AppError::fileSystem(QStringLiteral("Unable to create the data directory"), directory);
    }
    co_await ProtectedJsonFile::write(path, QString::fromUtf8(json::write(preferences.toJson())));
}

} // namespace solvanta
