#pragma once

#include <QObject>
#include <QString>

namespace solvanta {

// Keeps the display from blanking while a video plays, through the host's "solvanta/wake_lock"
// channel (method "setKeepAwake", a boolean; the platform inhibits the screen saver). Sends only
// changes and never waits for the answer; a host without the service is no error. Releases on
// destruction. Use on the UI thread.
class DisplayWakeLock : public QObject {
    Q_OBJECT
public:
    static inline const QString channel = QStringLiteral("solvanta/wake_lock");
    static inline const QString method = QStringLiteral("setKeepAwake");

    explicit DisplayWakeLock(QObject* parent = nullptr);
    ~DisplayWakeLock() override;

    void setKeepAwake(bool keepAwake);
    bool keepsAwake() const { return m_keepAwake; }

private:
    bool m_keepAwake = false;
};

} // namespace solvanta
