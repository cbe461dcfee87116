#include "app/app_strings_scope.h"

namespace solvanta {

AppStringsScope& AppStringsScope::instance() {
    static AppStringsScope scope;
    return scope;
}

void AppStringsScope::setLanguage(AppLanguage language) {
    if (language == m_strings.language()) {
        return;
    }
    m_strings = AppStrings(language);
    emit languageChanged();
}

} // namespace solvanta
