#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace solvanta {

// The secure start-up: preparing (storage is being made ready) -> ready (final; the application
// frame may be shown) or failed (the storage error screen) -> preparing again on retry. Creating it
// sets the interface language of the system locale and starts the preparation. The error itself is
// neither shown nor logged.
class StartupController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(Status status READ status NOTIFY statusChanged FINAL)

public:
    enum class Status { Preparing, Ready, Failed };
    Q_ENUM(Status)

    explicit StartupController(QObject* parent = nullptr);

    Status status() const { return m_status; }
    // Starts the preparation again after a failure; does nothing in any other state.
    Q_INVOKABLE void retry();

signals:
    void statusChanged();

private:
    void start();
    void setStatus(Status status);

    Status m_status = Status::Preparing;
};

} // namespace solvanta
