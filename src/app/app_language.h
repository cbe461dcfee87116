#pragma once

#include <QString>
#include <QStringView>

#include <array>

namespace solvanta {

// One of the three interface languages. The value's index is the column of every text table, so the
// order de, en, ar is fixed. German is the fallback wherever a language or a text is missing.
//
// Use it like an enumeration: `AppLanguage::ar`, `switch (language)`, `language == AppLanguage::en`.
class AppLanguage {
public:
    enum Value : int { de = 0, en = 1, ar = 2 };

    static constexpr int count = 3;

    constexpr AppLanguage() = default;
    constexpr AppLanguage(Value value) // NOLINT(google-explicit-constructor): behaves like the enum
        : m_value(value) {}

    // The language whose code equals `code` exactly (case-sensitive); any other text gives German.
    static AppLanguage fromCode(QStringView code);

    // The language of a locale name such as "ar_EG", "en-US" or "fr": the part before the first "-"
    // or "_" goes through fromCode, so unknown locales give German.
    static AppLanguage fromLocaleName(QStringView localeName);

    // All languages in index order.
    static constexpr std::array<AppLanguage, count> all() { return {de, en, ar}; }

    constexpr operator Value() const { return m_value; } // NOLINT(google-explicit-constructor)
    constexpr int index() const { return static_cast<int>(m_value); }

    QString code() const;        // "de", "en", "ar"
    QString displayName() const; // the language's own name: "Deutsch", "English", "العربية"
    constexpr bool isRightToLeft() const { return m_value == ar; }

private:
    Value m_value = de;
};

} // namespace solvanta
