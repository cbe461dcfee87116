/*
 * Looks texts up in a catalog for one language, fills their placeholders and marks paragraphs for
 * right-to-left layout. The catalog is held by pointer, so it must outlive every copy of the
 * value.
 */
#include "app/app_strings.h"

#include "app/text_catalog.h"

namespace solvanta {

AppStrings::AppStrings(AppLanguage language)
    : AppStrings(language, TextCatalog::builtIn()) {
}

AppStrings::AppStrings(AppLanguage language, const TextCatalog& catalog)
    : m_language(language)
    , m_catalog(&catalog) {
}

QString AppStrings::named(NamedText name) const {
    return m_catalog->named(m_language, name).toString();
}

QString AppStrings::text(QStringView key, const TextValues& values) const {
    const std::optional<QStringView> found = m_catalog->keyed(m_language, key);
    // An unknown key serves as the text and has its placeholders filled too.
    return fillPlaceholders(found ? found->toString() : key.toString(), values);
}

QString AppStrings::fillPlaceholders(QString text, const TextValues& values) {
    // Later pairs also see values already inserted: "{a}" with a = "{b}", then b = "1", ends as
    // "1".
    for (const auto& [name, value] : values) {
        const QString placeholder = QLatin1Char('{') + name + QLatin1Char('}');
        text.replace(placeholder, value);
    }
    return text;
}

QString AppStrings::directed(const QString& text) const {
    if (!isRightToLeft()) {
        return text;
    }
    const QChar mark(0x200F);
    QString result = text;
    // "a\nb" gets a mark before b here and one before a below.
    result.replace(u'\n', QStringLiteral("\n") + mark);
    return mark + result;
}

} // namespace solvanta
