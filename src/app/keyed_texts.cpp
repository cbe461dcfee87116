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

} // namespace solvanta
