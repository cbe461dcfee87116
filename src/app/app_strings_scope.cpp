#include "app/app_strings_scope.h"

#include <QCoreApplication>
#include <QThread>

namespace solvanta {

AppStringsScope::AppStringsScope() {
    // Its change signal reaches QML objects, which live on the UI thread; a first use from elsewhere
    // must not tie the scope to that thread.
    if (const QCoreApplication* app = QCoreApplication::instance();
        app != nullptr && thread() != app->thread()) {
        moveToThread(app->thread());
    }
}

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
