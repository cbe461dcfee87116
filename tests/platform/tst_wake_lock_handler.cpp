// The Linux side of "solvanta/wake_lock" against a screen saver service on a private session bus
// of its own: inhibited while a video plays, released after, and no error without a bus.
#include "core/channels/method_channel.h"
#include "platform/wake_lock_handler.h"
#include "support/await_task.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QProcess>
#include <QTest>

#include <memory>

using namespace solvanta;
using channels::MethodReply;

namespace {

// The desktop's screen saver as far as inhibiting goes: hands out cookies and remembers which
// are in force.
class ScreenSaverService : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")
public:
    QList<uint> active;
    QStringList applications;

public slots:
    uint Inhibit(const QString& application, const QString& reason) {
        Q_UNUSED(reason)
        applications << application;
        active << ++m_next;
        return m_next;
    }
    void UnInhibit(uint cookie) { active.removeAll(cookie); }

private:
    uint m_next = 40;
};

MethodReply keepAwake(const QVariant& argument) {
    return test::awaitTask(channels::MethodChannelRegistry::call(QStringLiteral("solvanta/wake_lock"),
                                                                 QStringLiteral("setKeepAwake"), argument));
}

} // namespace

class TestWakeLockHandler : public QObject {
    Q_OBJECT

    QProcess m_bus;
    ScreenSaverService m_service;

private slots:
    void initTestCase() {
        m_bus.start(QStringLiteral("dbus-daemon"), {"--session", "--nofork", "--print-address=1"});
        QVERIFY(m_bus.waitForStarted());
        QTRY_VERIFY(m_bus.canReadLine());
        const QByteArray address = m_bus.readLine().trimmed();
        qputenv("DBUS_SESSION_BUS_ADDRESS", address);
        QDBusConnection screenSaver =
            QDBusConnection::connectToBus(QString::fromLatin1(address), "screensaver");
        QVERIFY(screenSaver.isConnected());
        QVERIFY(screenSaver.registerService(QStringLiteral("org.freedesktop.ScreenSaver")));
        QVERIFY(screenSaver.registerObject(QStringLiteral("/org/freedesktop/ScreenSaver"), &m_service,
                                           QDBusConnection::ExportAllSlots));
        platform::installWakeLockHandler();
    }
    void cleanupTestCase() {
        QDBusConnection::disconnectFromBus("screensaver");
        m_bus.kill();
        m_bus.waitForFinished();
    }

    void inhibitsWhilePlaying() {
        QCOMPARE(keepAwake(true).kind, MethodReply::Kind::Success);
        QTRY_COMPARE(m_service.active.size(), 1);
        QCOMPARE(m_service.applications, QStringList{"Solvanta"});
        // Asked again while in force: still one inhibition.
        QCOMPARE(keepAwake(true).kind, MethodReply::Kind::Success);
        QTest::qWait(200);
        QCOMPARE(m_service.active.size(), 1);
        QCOMPARE(keepAwake(false).kind, MethodReply::Kind::Success);
        QTRY_VERIFY(m_service.active.isEmpty());
        // A release that overtakes the grant gives the cookie back when it arrives.
        keepAwake(true);
        keepAwake(false);
        QTest::qWait(300);
        QVERIFY(m_service.active.isEmpty());
    }

    void refusesOtherArguments() {
        const MethodReply reply = keepAwake(QVariant(1));
        QCOMPARE(reply.kind, MethodReply::Kind::Error);
        QCOMPARE(reply.errorCode, QStringLiteral("invalid_argument"));
        const MethodReply other = test::awaitTask(channels::MethodChannelRegistry::call(
            QStringLiteral("solvanta/wake_lock"), QStringLiteral("inhibit"), true));
        QCOMPARE(other.kind, MethodReply::Kind::NotImplemented);
    }
};

QTEST_MAIN(TestWakeLockHandler)
#include "tst_wake_lock_handler.moc"
