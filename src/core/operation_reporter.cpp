#include "core/operation_reporter.h"

#include "core/app_error.h"
#include "core/text/credential_masking.h"

#include <QPointer>

namespace solvanta {

namespace {

// Runs on by itself after `start` returns; it catches every failure of the task, so nothing
// escapes the unawaited frame.
QCoro::Task<void> runAndReport(QPointer<QObject> owner, QCoro::Task<void> task, int operation,
                               OperationReporter::Report report) {
    QString error;
    try {
        co_await std::move(task);
    } catch (...) {
        error = text::maskedCredentials(errorMessage(std::current_exception()));
        if (error.isEmpty()) {
            error = QStringLiteral("Unknown error");
        }
    }
    if (owner) {
        report(operation, error);
    }
}

} // namespace

int OperationReporter::start(QObject* owner, QCoro::Task<void> task, Report report) {
    const int operation = ++m_last;
    runAndReport(QPointer<QObject>(owner), std::move(task), operation, std::move(report));
    return operation;
}

} // namespace solvanta
