/*
 * Escapes the text's UTF-8 bytes; the second argument exempts !*'() from escaping.
 */
#include "core/navigation/uri_component.h"

#include <QUrl>

namespace solvanta {

QString uriComponent(const QString& text) {
    return QString::fromLatin1(QUrl::toPercentEncoding(text, QByteArrayLiteral("!*'()")));
}

} // namespace solvanta
