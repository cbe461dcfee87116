/*
 * Runs the storage preparation as a coroutine that nobody awaits and turns its outcome into a
 * status. The constructor and retry both enter through start, and setStatus signals only real
 * changes.
 */
#include "app/startup_controller.h"

#include "app/app_language.h"
#include "app/app_strings_scope.h"
#include "app/storage_preparation.h"

#include <QLocale>
#include <QPointer>

namespace solvanta {

StartupController::StartupController(QObject* parent)
    : QObject(parent) {
    AppStringsScope::instance().setLanguage(AppLanguage::fromLocaleName(QLocale::system().name()));
    start();
}

void StartupController::retry() {
    if (m_status == Status::Failed) {
        start();
    }
}

void StartupController::start() {
    setStatus(Status::Preparing);
    // The pointer is a parameter, not a capture: parameters live in the coroutine frame, while
    // captures would die with the lambda when start returns.
    auto prepare = [](QPointer<StartupController> self) -> QCoro::Task<void> {
        bool ok = false;
        try {
            co_await prepareStorage();
            ok = true;
        } catch (...) {
        }
        // The controller may have been destroyed during the wait; the QPointer is then null.
        if (self) {
            self->setStatus(ok ? Status::Ready : Status::Failed);
        }
    };
    prepare(QPointer<StartupController>(this));
}

void StartupController::setStatus(Status status) {
    if (m_status != status) {
        m_status = status;
        emit statusChanged();
    }
}

} // namespace solvanta
