/*
 * Each lookup asks AppStringsScope for its strings at the time of the call; nothing is cached
 * here, so the next call after a language change uses the new language.
 */
#include "app/keyed_texts.h"

#include "app/app_strings_scope.h"

#include <QJSValueIterator>

namespace solvanta {

QString KeyedTexts::text(const QString& key, const QJSValue& values) const {
    TextValues pairs;
    // An omitted argument is undefined, not an object, and leaves the pairs empty.
    if (values.isObject()) {
        QJSValueIterator it(values);
        while (it.hasNext()) {
            it.next();
            pairs.append({it.name(), it.value().toString()});
        }
    }
    return AppStringsScope::instance().strings().text(key, pairs);
}

QString KeyedTexts::directed(const QString& text) const {
    return AppStringsScope::instance().strings().directed(text);
}

QString KeyedTexts::headed(const QString& key, const QString& name) const {
    const QString heading = text(key);
    return name.isEmpty() ? heading : heading + QStringLiteral(" · ") + name;
}

} // namespace solvanta
