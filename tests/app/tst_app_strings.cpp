/*
 * Tests the app's texts in German, English and Arabic, from picking a language to the finished
 * string. Codes and locale names are turned into an AppLanguage, AppStrings looks texts up in a
 * TextCatalog and fills their placeholders, and AppStringsScope holds the current language and
 * signals its changes. German is the base throughout: unknown languages become German, and texts
 * missing elsewhere are taken from it. The built-in catalog is also checked for gaps, key by key.
 */
#include "app/app_language.h"
#include "app/app_strings.h"
#include "app/app_strings_scope.h"
#include "app/text_catalog.h"

#include <QRegularExpression>
#include <QSet>
#include <QSignalSpy>
#include <QTest>

using namespace solvanta;

namespace {

// Collects the names with their braces, so "{n} von {n}" gives just "{n}". As a set it ignores
// order and repetition, both of which a translation may change.
QSet<QString> placeholdersOf(QStringView text) {
    static const QRegularExpression placeholder(QStringLiteral("\\{[A-Za-z]+\\}"));
    QSet<QString> names;
    for (const QRegularExpressionMatch& match : placeholder.globalMatch(text)) {
        names.insert(match.captured());
    }
    return names;
}

// One character of the Arabic block (U+0600 to U+06FF) is enough, so texts that mix in Latin names
// or digits pass. The block holds Arabic punctuation too, not only letters.
bool hasArabicLetter(QStringView text) {
    return std::any_of(text.begin(), text.end(),
                       [](QChar c) { return c.unicode() >= 0x0600 && c.unicode() <= 0x06FF; });
}

// Tells keys such as "typeLabel" from keys that are themselves the German text. A small first
// letter and nothing but letters make an identifier; "Abbrechen" and "Erneut versuchen" both fail
// that.
bool isIdentifierKey(QStringView key) {
    static const QRegularExpression identifier(QStringLiteral("^[a-z][A-Za-z]*$"));
    return identifier.match(key).hasMatch() && key != u"OK";
}

} // namespace

class AppStringsTest : public QObject {
    Q_OBJECT
private slots:
    // The scope is shared by the whole process, so each case ends by going back to German, the
    // language scopeNotifiesOnlyRealChanges expects at its start.
    void cleanup() { AppStringsScope::instance().setLanguage(AppLanguage::de); }

    // Codes must match exactly: capitals, blanks or a region all lead to German. Locale names,
    // tested next, are read more loosely.
    void fromCode_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("expected");
        QTest::newRow("de") << "de" << int(AppLanguage::de);
        QTest::newRow("en") << "en" << int(AppLanguage::en);
        QTest::newRow("ar") << "ar" << int(AppLanguage::ar);
        QTest::newRow("capitals") << "EN" << int(AppLanguage::de);
        QTest::newRow("empty") << "" << int(AppLanguage::de);
        QTest::newRow("french") << "fr" << int(AppLanguage::de);
        QTest::newRow("blank around") << " ar" << int(AppLanguage::de);
        QTest::newRow("with region") << "ar_EG" << int(AppLanguage::de);
    }
    void fromCode() {
        QFETCH(QString, code);
        QFETCH(int, expected);
        QCOMPARE(AppLanguage::fromCode(code).index(), expected);
    }

    // Only the part before "_" or "-" decides, so "ar_EG" and "ar-SA" are both Arabic. Unsupported
    // languages, "C" and an empty name give German.
    void fromLocaleName_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<int>("expected");
        QTest::newRow("arabic egypt") << "ar_EG" << int(AppLanguage::ar);
        QTest::newRow("arabic saudi dash") << "ar-SA" << int(AppLanguage::ar);
        QTest::newRow("english us") << "en_US" << int(AppLanguage::en);
        QTest::newRow("plain german") << "de" << int(AppLanguage::de);
        QTest::newRow("french") << "fr_FR" << int(AppLanguage::de);
        QTest::newRow("posix C") << "C" << int(AppLanguage::de);
        QTest::newRow("empty") << "" << int(AppLanguage::de);
    }
    void fromLocaleName() {
        QFETCH(QString, locale);
        QFETCH(int, expected);
        QCOMPARE(AppLanguage::fromLocaleName(locale).index(), expected);
    }

    void languageCodesAndNames() {
        QCOMPARE(AppLanguage(AppLanguage::ar).code(), QStringLiteral("ar"));
        QCOMPARE(AppLanguage(AppLanguage::ar).displayName(), QStringLiteral("العربية"));
        QCOMPARE(AppLanguage(AppLanguage::de).displayName(), QStringLiteral("Deutsch"));
        // Every code must lead back to its own language, and Arabic alone is written from right to
        // left.
        for (const AppLanguage language : AppLanguage::all()) {
            QCOMPARE(AppLanguage::fromCode(language.code()), language);
            QCOMPARE(language.isRightToLeft(), language == AppLanguage::ar);
        }
    }

    // The language travels as an int and is cast back in the test.
    void placeholders_data() {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("key");
        QTest::addColumn<TextValues>("values");
        QTest::addColumn<QString>("expected");
        QTest::newRow("both values") << int(AppLanguage::en) << "seasonEpisode"
                                     << TextValues{{"season", "2"}, {"episode", "5"}}
                                     << "Season 2 · Episode 5";
        // A placeholder without a value stays visible in the text; it is not replaced by nothing.
        QTest::newRow("missing value stays") << int(AppLanguage::en) << "seasonEpisode"
                                             << TextValues{{"season", "2"}} << "Season 2 · Episode {episode}";
        QTest::newRow("arabic keeps numbers in place")
            << int(AppLanguage::ar) << "resumeAt" << TextValues{{"time", "12:05"}}
            << "استئناف التشغيل عند 12:05؟";
        QTest::newRow("three values")
            << int(AppLanguage::de) << "playlistSummary"
            << TextValues{{"type", "Xtream API"}, {"count", "10"}, {"date", "07.03.2025"}}
            << "Xtream API · 10 Inhalte · aktualisiert 07.03.2025";
        QTest::newRow("unused value ignored") << int(AppLanguage::en) << "trackNumber"
                                              << TextValues{{"count", "9"}, {"number", "3"}} << "Track 3";
        // A key that is not in the catalog is used as the text itself, and its placeholders are
        // still filled, at every place they occur.
        QTest::newRow("unknown key filled")
            << int(AppLanguage::ar) << "{n} von {n}" << TextValues{{"n", "4"}} << "4 von 4";
        // Values are put in one after the other, so a later one also fills what an earlier one
        // brought in: "Season {number}" becomes "Season {x}", then "Season 7".
        QTest::newRow("values filled in order") << int(AppLanguage::en) << "seasonNumber"
                                                << TextValues{{"number", "{x}"}, {"x", "7"}} << "Season 7";
    }
    void placeholders() {
        QFETCH(int, language);
        QFETCH(QString, key);
        QFETCH(TextValues, values);
        QFETCH(QString, expected);
        QCOMPARE(AppStrings(static_cast<AppLanguage::Value>(language)).text(key, values), expected);
    }

    // Lets ready-made messages and names go through text() unchanged in every language, without an
    // entry in the catalog.
    void unknownKeyIsItsOwnText() {
        for (const AppLanguage language : AppLanguage::all()) {
            QCOMPARE(AppStrings(language).text(u"Keine Verbindung zum Server"),
                     QStringLiteral("Keine Verbindung zum Server"));
            QCOMPARE(AppStrings(language).text(u"Xtream API"), QStringLiteral("Xtream API"));
        }
    }

    void keyedAndNamedTextsFollowTheLanguage() {
        QCOMPARE(AppStrings(AppLanguage::en).text(u"typeLabel"), QStringLiteral("Type"));
        QCOMPARE(AppStrings(AppLanguage::en).text(u"errorLabel"), QStringLiteral("Error"));
        QCOMPARE(AppStrings(AppLanguage::de).text(u"typeLabel"), QStringLiteral("Typ"));
        QCOMPARE(AppStrings(AppLanguage::de).text(u"errorLabel"), QStringLiteral("Fehler"));
        // Here the key is the German text: Arabic and English translate it, and German gives it
        // back as it is.
        QCOMPARE(AppStrings(AppLanguage::ar).text(u"Erneut versuchen"), QStringLiteral("المحاولة مجدداً"));
        QCOMPARE(AppStrings(AppLanguage::en).text(u"Erneut versuchen"), QStringLiteral("Try again"));
        QCOMPARE(AppStrings(AppLanguage::de).text(u"Erneut versuchen"), QStringLiteral("Erneut versuchen"));
        QCOMPARE(AppStrings(AppLanguage::ar).settings(), QStringLiteral("الإعدادات"));
        QCOMPARE(AppStrings(AppLanguage::en).contents(), QStringLiteral("items"));
        QCOMPARE(AppStrings().appTitle(), QStringLiteral("Solvanta"));
        // Two blank lines separate three paragraphs.
        QCOMPARE(AppStrings(AppLanguage::en).legalNoticeBody().split(QStringLiteral("\n\n")).size(), 3);
    }

    // Uses a small catalog of its own with known gaps. The lookup goes from the language to German
    // and then to the key itself.
    void germanFillsWhatAnotherLanguageLacks() {
        using enum NamedText;
        const NamedTextEntry germanNamed[] = {{settings, u"Einstellungen"}, {search, u"Suchen"}};
        const KeyedTextEntry germanKeyed[] = {{u"backupSaved", u"Backup gespeichert."}, {u"Aus", u"Aus"}};
        const NamedTextEntry englishNamed[] = {{settings, u"Settings"}};
        const KeyedTextEntry englishKeyed[] = {{u"Aus", u"Off"}};
        // The tables stand in the order German, English, Arabic. The Arabic one is empty, so all
        // its texts must come from elsewhere.
        const TextCatalog catalog({LanguageTextTable{germanNamed, germanKeyed},
                                   LanguageTextTable{englishNamed, englishKeyed}, LanguageTextTable{}});

        const AppStrings english(AppLanguage::en, catalog);
        QCOMPARE(english.settings(), QStringLiteral("Settings"));
        // English has no entry for `search`, so the German one is used.
        QCOMPARE(english.search(), QStringLiteral("Suchen"));
        QCOMPARE(english.text(u"Aus"), QStringLiteral("Off"));
        QCOMPARE(english.text(u"backupSaved"), QStringLiteral("Backup gespeichert."));
        const AppStrings arabic(AppLanguage::ar, catalog);
        QCOMPARE(arabic.text(u"Aus"), QStringLiteral("Aus"));
        QCOMPARE(arabic.settings(), QStringLiteral("Einstellungen"));
        // Missing in German as well, so the key comes back.
        QCOMPARE(arabic.text(u"nowhere"), QStringLiteral("nowhere"));
    }

    void everyTextExistsInEveryLanguage() {
        const TextCatalog& catalog = TextCatalog::builtIn();
        const QList<QStringView> germanKeys = catalog.keys(AppLanguage::de);
        const QSet<QStringView> german(germanKeys.begin(), germanKeys.end());
        // The number of distinct German keys. It has to be changed here whenever a key is added or
        // removed.
        QCOMPARE(german.size(), 151);

        qsizetype identifierKeys = 0;
        for (const QStringView key : germanKeys) {
            if (isIdentifierKey(key)) {
                ++identifierKeys;
            } else {
                // A key that is no identifier must be exactly its German text. With 45 identifiers
                // among 151 keys, that holds for the other 106.
                QCOMPARE(*catalog.keyed(AppLanguage::de, key), key);
            }
        }
        QCOMPARE(identifierKeys, 45);

        for (const AppLanguage language : AppLanguage::all()) {
            // Checked separately, because the set built below would hide a key that is entered
            // twice.
            QCOMPARE(catalog.duplicateCount(language), 0);
            const QList<QStringView> keys = catalog.keys(language);
            // Equal sets rule out both missing keys and additional ones that German does not know.
            QCOMPARE(QSet<QStringView>(keys.begin(), keys.end()), german);
            for (const QStringView key : keys) {
                const QStringView text = *catalog.keyed(language, key);
                QVERIFY2(!text.isEmpty(), qPrintable(key.toString()));
                // A translation with a misspelt or forgotten placeholder would leave a value out
                // or show the braces to the user.
                QVERIFY2(placeholdersOf(text) == placeholdersOf(*catalog.keyed(AppLanguage::de, key)),
                         qPrintable(key.toString()));
                // Catches entries that were copied into the Arabic table without being translated.
                if (language == AppLanguage::ar) {
                    QVERIFY2(hasArabicLetter(text), qPrintable(key.toString()));
                }
            }
            // Casts every index to a NamedText, so the enum's values must run from 0 without gaps.
            // The app's title is exempt from the Arabic check.
            for (std::size_t i = 0; i < namedTextCount; ++i) {
                const auto name = static_cast<NamedText>(i);
                QVERIFY2(catalog.hasNamed(language, name), namedTextName(name));
                QVERIFY2(!catalog.named(language, name).isEmpty(), namedTextName(name));
                if (language == AppLanguage::ar && name != NamedText::appTitle) {
                    QVERIFY2(hasArabicLetter(catalog.named(language, name)), namedTextName(name));
                }
            }
        }
    }

    // Setting the current language again must not signal: German to German leaves the count at 0,
    // Arabic raises it to 1, and Arabic once more keeps it there.
    void scopeNotifiesOnlyRealChanges() {
        AppStringsScope& scope = AppStringsScope::instance();
        QCOMPARE(scope.language(), AppLanguage::de);
        QSignalSpy changed(&scope, &AppStringsScope::languageChanged);
        scope.setLanguage(AppLanguage::de);
        QCOMPARE(changed.count(), 0);
        scope.setLanguage(AppLanguage::ar);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(scope.strings().text(u"Abbrechen"), QStringLiteral("إلغاء"));
        QVERIFY(scope.strings().isRightToLeft());
        scope.setLanguage(AppLanguage::ar);
        QCOMPARE(changed.count(), 1);
    }
};

// No window or page is created here, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(AppStringsTest)
#include "tst_app_strings.moc"
