#pragma once

#include "app/app_language.h"
#include "app/named_text.h"

#include <QList>
#include <QString>
#include <QStringView>

#include <utility>

namespace solvanta {

class TextCatalog;

// Values for the placeholders of a keyed text, in the order they are filled in: {"count", "3"} replaces
// every "{count}".
using TextValues = QList<std::pair<QString, QString>>;

// The texts of one interface language: a small immutable value, cheap to copy.
//
// - Named texts: one getter per text of the named-text list (named_text.h), e.g. `strings.settings()`.
// - Keyed texts: `text(key, values)` looks the key up in the keyed table; keys are identifiers
//   ("seasonEpisode") or the German text itself ("Abbrechen"). A key the table does not know is its own
//   text, so German source texts from services can be passed through unchanged:
//       AppStrings(AppLanguage::en).text(u"seasonEpisode", {{"season", "2"}, {"episode", "5"}})
//           == "Season 2 · Episode 5"
//       AppStrings(AppLanguage::ar).text(u"Netzwerkfehler") == "خطأ في الشبكة"
//       AppStrings(AppLanguage::en).text(u"Kein Eintrag") == "Kein Eintrag"
// A text missing in English or Arabic falls back to the German text.
class AppStrings {
public:
    explicit AppStrings(AppLanguage language = AppLanguage::de);
    // Texts from other tables than the built-in ones (tests).
    AppStrings(AppLanguage language, const TextCatalog& catalog);

    AppLanguage language() const { return m_language; }
    bool isRightToLeft() const { return m_language.isRightToLeft(); }

    QString named(NamedText name) const;
    QString text(QStringView key, const TextValues& values = {}) const;

    // A paragraph of this language: in a right-to-left language the text gets a right-to-left mark in
    // front of it and of each of its lines, so that a line that begins with a number or a Latin word
    // is still laid out from the right ("44 عناصر" with the number on the right).
    QString directed(const QString& text) const;

    // Replaces every "{name}" by its value, pair by pair in the given order; placeholders without a
    // value stay as they are.
    static QString fillPlaceholders(QString text, const TextValues& values);

#define SOLVANTA_NAMED_TEXT_GETTER(name)                                                                     \
    QString name() const {                                                                                   \
        return named(NamedText::name);                                                                       \
    }
    SOLVANTA_NAMED_TEXTS(SOLVANTA_NAMED_TEXT_GETTER)
#undef SOLVANTA_NAMED_TEXT_GETTER

    friend bool operator==(const AppStrings& a, const AppStrings& b) {
        return a.m_language == b.m_language && a.m_catalog == b.m_catalog;
    }

private:
    AppLanguage m_language;
    const TextCatalog* m_catalog;
};

} // namespace solvanta
