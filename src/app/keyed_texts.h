#pragma once

#include <QJSValue>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace solvanta {

// The keyed texts of the current language for QML, reached as `Texts.keyed` (see texts.h): reading
// that property is what makes a binding follow language changes, this object answers the lookup.
class KeyedTexts : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Reached through Texts.keyed")
public:
    using QObject::QObject;

    // The keyed text with each "{name}" replaced by values[name], in the order of the object's
    // properties; German where the language lacks the text, the key itself where no table knows it.
    Q_INVOKABLE QString text(const QString& key, const QJSValue& values = QJSValue()) const;
    // Text from outside (a summary, a notice) set right to left in Arabic: each of its lines starts
    // with a right-to-left mark, so a line that begins with a Latin name or a number still runs from
    // the right. Other languages get it unchanged.
    Q_INVOKABLE QString directed(const QString& text) const;
    // The keyed heading followed by " · " and a name, or the heading alone without a name.
    Q_INVOKABLE QString headed(const QString& key, const QString& name) const;
};

} // namespace solvanta
