#pragma once

#include <QObject>
#include <QString>

#include <functional>

#include <qcoro/qcorotask.h>

namespace solvanta {

// Numbers the operations a page starts on a controller and tells how each ended, so that QML can
// call an asynchronous operation and learn whether and why it failed. A controller keeps one and
// passes its own result signal as the report.
class OperationReporter {
public:
    // The operation's number, and the text of its failure (credentials masked), empty on success.
    using Report = std::function<void(int operation, const QString& error)>;

    // Starts `task` without waiting and returns its number (1, 2, ...); when it ends, `report`
    // runs, unless `owner` is gone by then.
    int start(QObject* owner, QCoro::Task<void> task, Report report);

private:
    int m_last = 0;
};

} // namespace solvanta
