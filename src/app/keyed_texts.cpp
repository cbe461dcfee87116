#include "app/keyed_texts.h"

#include "app/app_strings_scope.h"

#include <QJSValueIterator>

namespace solvanta {

QString KeyedTexts::text(const QString& key, const QJSValue& values) const {
    TextValues pairs;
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
    if (!AppStringsScope::instance().strings().isRightToLeft()) {
        return text;
    }
    const QChar mark(0x200F);
    QString result = text;
    result.replace(u'\n', QStringLiteral("\n") + mark);
    return mark + result;
}

QString KeyedTexts::headed(const QString& key, const QString& name) const {
    const QString heading = text(key);
    return name.isEmpty() ? heading : heading + QStringLiteral(" · ") + name;
}

} // namespace solvanta
