#include "features/guide/presentation/guide_controller.h"

#include "app/app_strings_scope.h"

#include <QLocale>

namespace solvanta {

namespace {

// Counts with thousands grouping: "3.000" in German; the other languages keep Western digits.
QString groupedCount(AppLanguage language, int count) {
    const QLocale locale(language == AppLanguage::de ? QLocale::German : QLocale::English);
    return locale.toString(count);
}

} // namespace

GuideController::GuideController(QObject* parent)
    : QObject(parent)
    , m_guide(guide::GuideIndex::fromProgrammes({})) {
    connect(&AppStringsScope::instance(), &AppStringsScope::languageChanged, this,
            &GuideController::guideChanged);
}

QString GuideController::diagnostics() const {
    const AppStrings strings = AppStringsScope::instance().strings();
    return strings.text(u"guideDiagnostics",
                        {{u"matched"_qs, groupedCount(strings.language(), m_guide->matchedCount())},
                         {u"channels"_qs, groupedCount(strings.language(), m_guide->channelCount())}});
}

void GuideController::adopt(std::shared_ptr<const guide::GuideIndex> index) {
    if (!index) {
        index = guide::GuideIndex::fromProgrammes({});
    }
    m_guide = std::move(index);
    ++m_revision;
    emit guideChanged();
}

void GuideController::refresh() {
}

} // namespace solvanta
