#pragma once

#include "app/app_strings.h"

#include <QObject>

namespace solvanta {

// The texts of the view tree: one AppStrings (German until told otherwise) for every screen element.
// The start-up view sets the language of the system locale, the application frame the preferred
// language; every QML binding that reads the Texts object follows, and the layout direction flips
// with it. languageChanged is emitted only when the language really differs from the previous one.
//
// C++ code on the UI thread that shows a text (controllers, view models) asks
// `AppStringsScope::instance().strings()`. Work on a background worker takes an AppStrings value (or
// its language) with it instead: AppStrings is immutable and safe to use on any thread.
class AppStringsScope : public QObject {
    Q_OBJECT
public:
    // The one scope around the whole view tree; lives for the run, used on the UI thread only.
    static AppStringsScope& instance();

    AppStrings strings() const { return m_strings; }
    AppLanguage language() const { return m_strings.language(); }
    void setLanguage(AppLanguage language);

signals:
    void languageChanged();

private:
    AppStringsScope();
    AppStrings m_strings{AppLanguage::de};
};

} // namespace solvanta
