/*
 * Maps language codes and locale names to one of the fixed languages, and each language back to
 * its code and own name. Locale names are cut down to their language part and then take the same
 * lookup as codes.
 */
#include "app/app_language.h"

namespace solvanta {

AppLanguage AppLanguage::fromCode(QStringView code) {
    for (const AppLanguage language : all()) {
        if (code == language.code()) {
            return language;
        }
    }
    return de;
}

AppLanguage AppLanguage::fromLocaleName(QStringView localeName) {
    qsizetype end = 0;
    // For "en-US" this stops at 2; a name without a separator is used whole.
    while (end < localeName.size() && localeName[end] != u'-' && localeName[end] != u'_') {
        ++end;
    }
    return fromCode(localeName.left(end));
}

QString AppLanguage::code() const {
    switch (m_value) {
    case en:
        return QStringLiteral("en");
    case ar:
        return QStringLiteral("ar");
    case de:
        break;
    }
    return QStringLiteral("de");
}

QString AppLanguage::displayName() const {
    switch (m_value) {
    case en:
        return QStringLiteral("English");
    case ar:
        return QStringLiteral("العربية");
    case de:
        break;
    }
    return QStringLiteral("Deutsch");
}

} // namespace solvanta
