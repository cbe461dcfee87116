/*
 * Serves QML from the language state in AppStringsScope and keeps no copy of the language. Reads
 * fetch the strings afresh, a write goes to the scope, and the scope's signal comes back as
 * languageChanged.
 */
#include "app/texts.h"

#include "app/app_strings_scope.h"

#include <QVariantMap>

namespace solvanta {

Texts::Texts(QObject* parent)
    : QObject(parent)
    , m_keyed(new KeyedTexts(this)) {
    // Forwarded from the scope, so a language set from C++ refreshes the bindings just as a write
    // to languageCode does.
    connect(&AppStringsScope::instance(), &AppStringsScope::languageChanged, this, &Texts::languageChanged);
}

AppStrings Texts::strings() {
    return AppStringsScope::instance().strings();
}

QString Texts::languageCode() const {
    return strings().language().code();
}

void Texts::setLanguageCode(const QString& code) {
    AppStringsScope::instance().setLanguage(AppLanguage::fromCode(code));
}

bool Texts::rightToLeft() const {
    return strings().isRightToLeft();
}

int Texts::layoutDirection() const {
    return rightToLeft() ? Qt::RightToLeft : Qt::LeftToRight;
}

QVariantList Texts::languages() const {
    QVariantList list;
    for (const AppLanguage language : AppLanguage::all()) {
        list.append(QVariantMap{{QStringLiteral("code"), language.code()},
                                {QStringLiteral("displayName"), language.displayName()}});
    }
    return list;
}

} // namespace solvanta
