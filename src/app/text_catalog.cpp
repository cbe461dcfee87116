/*
 * Turns the language tables into arrays indexed by NamedText and hashes indexed by key, then
 * answers lookups from the asked language first and German second. The constructor fills
 * everything and the lookups only read. Only views are stored, so the characters behind the tables
 * must outlive the catalog.
 */
#include "app/text_catalog.h"

namespace solvanta {

TextCatalog::TextCatalog(const std::array<LanguageTextTable, AppLanguage::count>& tables) {
    for (std::size_t i = 0; i < tables.size(); ++i) {
        Language& language = m_languages[i];
        for (const NamedTextEntry& entry : tables[i].named) {
            const auto slot = static_cast<std::size_t>(entry.name);
            // The flag, not the text, marks a slot as taken. An entry with an empty text therefore
            // counts as present and does not fall back to German.
            if (language.hasNamed[slot]) {
                ++language.duplicates;
                continue;
            }
            language.named[slot] = entry.text;
            language.hasNamed[slot] = true;
        }
        language.keyed.reserve(static_cast<qsizetype>(tables[i].keyed.size()));
        for (const KeyedTextEntry& entry : tables[i].keyed) {
            // QHash::insert would replace the earlier text, so the check comes first.
            if (language.keyed.contains(entry.key)) {
                ++language.duplicates;
                continue;
            }
            language.keyed.insert(entry.key, entry.text);
        }
    }
}

const TextCatalog& TextCatalog::builtIn() {
    // The order must match AppLanguage's indexes, because lookups use language.index() and
    // AppLanguage::de as positions.
    static const TextCatalog catalog({germanTextTable(), englishTextTable(), arabicTextTable()});
    return catalog;
}

QStringView TextCatalog::named(AppLanguage language, NamedText name) const {
    const auto slot = static_cast<std::size_t>(name);
    const Language& own = m_languages[static_cast<std::size_t>(language.index())];
    if (own.hasNamed[slot]) {
        return own.named[slot];
    }
    // Not checked against hasNamed: a name that German lacks too yields the empty default view.
    return m_languages[AppLanguage::de].named[slot];
}

std::optional<QStringView> TextCatalog::keyed(AppLanguage language, QStringView key) const {
    const Language& own = m_languages[static_cast<std::size_t>(language.index())];
    if (const auto found = own.keyed.constFind(key); found != own.keyed.cend()) {
        return *found;
    }
    const Language& german = m_languages[AppLanguage::de];
    if (const auto found = german.keyed.constFind(key); found != german.keyed.cend()) {
        return *found;
    }
    return std::nullopt;
}

bool TextCatalog::hasNamed(AppLanguage language, NamedText name) const {
    return m_languages[static_cast<std::size_t>(language.index())].hasNamed[static_cast<std::size_t>(name)];
}

QList<QStringView> TextCatalog::keys(AppLanguage language) const {
    return m_languages[static_cast<std::size_t>(language.index())].keyed.keys();
}

qsizetype TextCatalog::duplicateCount(AppLanguage language) const {
    return m_languages[static_cast<std::size_t>(language.index())].duplicates;
}

} // namespace solvanta
