#pragma once

#include "app/app_language.h"
#include "app/named_text.h"

#include <QHash>
#include <QList>
#include <QStringView>

#include <array>
#include <optional>
#include <span>

namespace solvanta {

// One language's texts as written in its table: the named texts and the keyed texts. Keys are either
// identifiers ("backupTitle") or the German text itself ("Abbrechen").
struct NamedTextEntry {
    NamedText name;
    QStringView text;
};
struct KeyedTextEntry {
    QStringView key;
    QStringView text;
};
struct LanguageTextTable {
    std::span<const NamedTextEntry> named;
    std::span<const KeyedTextEntry> keyed;
};

// The built-in tables, one per language (text_table_de.cpp, text_table_en.cpp, text_table_ar.cpp).
LanguageTextTable germanTextTable();
LanguageTextTable englishTextTable();
LanguageTextTable arabicTextTable();

// The three language tables indexed for lookup. A text missing in a language falls back to the German
// text; a key missing in German too is reported as absent (AppStrings then shows the key itself).
class TextCatalog {
public:
    explicit TextCatalog(const std::array<LanguageTextTable, AppLanguage::count>& tables);

    // The tables of the program, built once on first use.
    static const TextCatalog& builtIn();

    QStringView named(AppLanguage language, NamedText name) const;
    std::optional<QStringView> keyed(AppLanguage language, QStringView key) const;

    // What one language's table itself holds, without fallback (for completeness checks).
    bool hasNamed(AppLanguage language, NamedText name) const;
    QList<QStringView> keys(AppLanguage language) const;
    // Entries of the table that repeat an earlier key or name; the first one is kept.
    qsizetype duplicateCount(AppLanguage language) const;

private:
    struct Language {
        std::array<QStringView, namedTextCount> named{};
        std::array<bool, namedTextCount> hasNamed{};
        QHash<QStringView, QStringView> keyed;
        qsizetype duplicates = 0;
    };
    std::array<Language, AppLanguage::count> m_languages;
};

} // namespace solvanta
