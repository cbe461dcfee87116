/*
 * Pins down how AppPreferences reads and writes JSON and how AppPreferencesStore picks a language.
 * The first tests fix the default output, the tolerant reading of odd input, a full write-and-read
 * cycle and the type errors that must throw. The later ones cover the reduction of a locale text
 * to a language code, then the choice between an install config file and the system locale. The
 * tests share no state, so their order does not matter.
 */
#include "core/app_error.h"
#include "core/json/json_reader.h"
#include "core/json/json_writer.h"
#include "features/settings/data/app_preferences.h"
#include "features/settings/data/app_preferences_store.h"
#include "support/temp_data_dir.h"

#include <QTest>

using namespace solvanta;

// Qt Test runs the private slots as tests. A slot ending in _data fills the table for its
// namesake, which then runs once per row.
class AppPreferencesTest : public QObject {
    Q_OBJECT
private slots:
    // Compares exact bytes, so a new, renamed or reordered key changes the expected text here.
    void defaultsAreWrittenInKeyOrder() {
        QCOMPARE(
            json::write(AppPreferences().toJson()),
            QByteArray(
                "{\"favoriteIds\":[],\"historyIds\":[],\"epgUrl\":\"\",\"hardwareAcceleration\":true,"
                "\"defaultVolume\":80.0,\"autoPlay\":true,\"resumeBehavior\":\"ask\","
                "\"autoStartLastLive\":false,\"preferredAudioLanguage\":\"\","
                "\"preferredSubtitleLanguage\":\"\",\"playerAspect\":\"automatic\",\"appLanguage\":\"de\"}"));
    }

    void readingFillsDefaultsAndKeepsWhatIsThere() {
        const AppPreferences p = AppPreferences::fromJson(json::parse(QByteArray(
            "{\"favoriteIds\":[1,\"a\",null,\"b\",\"a\"],\"historyIds\":[\"x\",\"y\",\"x\"],\"epgUrl\":null,"
            "\"defaultVolume\":55,\"resumeBehavior\":\"sometimes\",\"playerAspect\":\"wide\","
            "\"appLanguage\":\"ar\",\"unknown\":{}}")));
        // Elements that are not strings (1 and null) are skipped and the second "a" is dropped,
        // keeping first-seen order.
        QCOMPARE(p.favoriteIds(), (QStringList{"a", "b"}));
        // Unlike favorites, history keeps repeats, so "x" stays at both ends.
        QCOMPARE(p.historyIds(), (QStringList{"x", "y", "x"}));
        // An explicit null reads like a missing key. QString compares null and empty as equal, so
        // this does not tell them apart.
        QCOMPARE(p.epgUrl(), QString());
        QVERIFY(p.hardwareAcceleration());
        QVERIFY(p.autoPlay());
        QVERIFY(!p.autoStartLastLive());
        // The unknown word "sometimes" falls back to the default instead of throwing.
        QCOMPARE(p.resumeBehavior(), ResumeBehavior::ask);
        QCOMPARE(p.playerAspect(), QStringLiteral("wide"));
        QCOMPARE(p.appLanguage(), QStringLiteral("ar"));
        // An integer volume reads as a real and is written back with a fraction.
        QCOMPARE(p.defaultVolume(), 55.0);
        QVERIFY(json::write(p.toJson()).contains("\"defaultVolume\":55.0,"));
    }

    void roundTrip() {
        // Each value set here differs from its default, so a field lost in writing or reading
        // would come back as the default and break the equality. Designated initializers must
        // follow the member declaration order.
        const AppPreferences p =
            AppPreferences().copyWith({.favoriteIds = QStringList{"f1", "f2"},
                                       .historyIds = QStringList{"h1"},
                                       .hardwareAcceleration = false,
                                       .defaultVolume = 12.5,
                                       .autoPlay = false,
                                       .resumeBehavior = ResumeBehavior::fromStart,
                                       .autoStartLastLive = true,
                                       .preferredAudioLanguage = QStringLiteral("deu"),
                                       .preferredSubtitleLanguage = QStringLiteral("eng"),
                                       .appLanguage = QStringLiteral("en")});
        QVERIFY(AppPreferences::fromJson(json::parse(json::write(p.toJson()))) == p);
    }

    // Each row is well-formed JSON with one value of the wrong type. Null and unknown words are
    // tolerated, but a wrong type must raise AppError, even where a conversion looks easy, as with
    // "80" or 1.
    void wrongTypesFail_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("favorites object") << QByteArray("{\"favoriteIds\":{}}");
        QTest::newRow("history text") << QByteArray("{\"historyIds\":\"a\"}");
        QTest::newRow("volume text") << QByteArray("{\"defaultVolume\":\"80\"}");
        QTest::newRow("autoplay number") << QByteArray("{\"autoPlay\":1}");
        QTest::newRow("language number") << QByteArray("{\"appLanguage\":7}");
        QTest::newRow("aspect bool") << QByteArray("{\"playerAspect\":true}");
    }
    void wrongTypesFail() {
        QFETCH(QByteArray, text);
        QVERIFY_THROWS_EXCEPTION(AppError, AppPreferences::fromJson(json::parse(text)));
    }

    void supportedLanguageCode_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("code");
        // Case is ignored and the region after the separator is cut off: "AR-EG" becomes "ar".
        QTest::newRow("arabic upper with region") << "AR-EG"
                                                  << "ar";
        QTest::newRow("posix locale") << "de_AT.UTF-8"
                                      << "de";
        QTest::newRow("plain") << "en"
                               << "en";
        QTest::newRow("french") << "fr_FR"
                                << "";
        QTest::newRow("C locale") << "C"
                                  << "";
        QTest::newRow("empty") << ""
                               << "";
    }
    void supportedLanguageCode() {
        QFETCH(QString, text);
        QFETCH(QString, code);
        // An empty code in the table stands for no result, since value_or turns a missing value
        // into an empty string.
        QCOMPARE(AppPreferencesStore::supportedLanguageCode(text).value_or(QString()), code);
    }

    void installedLanguageDecidesFirst_data() {
        QTest::addColumn<QByteArray>("config"); // empty: no file
        QTest::addColumn<QString>("systemLocale");
        QTest::addColumn<QString>("expected");
        QTest::newRow("installer arabic") << QByteArray("{\"defaultLanguage\":\"AR-SA\"}") << "de_DE"
                                          << "ar";
        // "fr" is not supported, so the installer's choice is passed over and "de_DE" yields "de".
        QTest::newRow("installer french, system german")
            << QByteArray("{\"defaultLanguage\":\"fr\"}") << "de_DE"
            << "de";
        // With neither source usable the result is "en", although a default AppPreferences carries
        // "de".
        QTest::newRow("broken json, french system") << QByteArray("{\"defaultLanguage\":") << "fr_FR"
                                                    << "en";
        QTest::newRow("no file, arabic system") << QByteArray() << "ar_EG"
                                                << "ar";
        QTest::newRow("null language") << QByteArray("{\"defaultLanguage\":null}") << "en_US"
                                       << "en";
        // Valid JSON whose top level is not an object counts as no choice, so "ar" is ignored and
        // the system's "de" wins.
        QTest::newRow("array at top") << QByteArray("[\"ar\"]") << "de"
                                      << "de";
    }
    void installedLanguageDecidesFirst() {
        QFETCH(QByteArray, config);
        QFETCH(QString, systemLocale);
        QFETCH(QString, expected);
        test::TempDataDir dir;
        const QString file = dir.root() + QStringLiteral("/program/config/install_config.json");
        // An empty config leaves the path pointing at a file that was never written, which is how
        // the missing-file row works.
        if (!config.isEmpty()) {
            test::TempDataDir::writeFile(file, config);
        }
        QCOMPARE(AppPreferencesStore::defaultLanguage(file, systemLocale), expected);
    }
};

// Runs without a GUI application object. The moc include below is needed because the Q_OBJECT
// class is defined in this source file.
QTEST_GUILESS_MAIN(AppPreferencesTest)
#include "tst_app_preferences.moc"
