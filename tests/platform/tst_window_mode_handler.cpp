// The Linux side of "solvanta/window": full screen on and off with the window given back as it was,
// and the protocol's errors.
#include "core/channels/method_channel.h"
#include "platform/window_mode_handler.h"
#include "support/await_task.h"

#include <QGuiApplication>
#include <QTest>
#include <QWindow>

#include <memory>

using namespace solvanta;
using channels::MethodReply;

namespace {

// Waits for the handler's reply, but the window system may carry out the change later; the tests
// wait for that themselves.
MethodReply call(const QString& method, const QVariant& argument) {
    return test::awaitTask(
        channels::MethodChannelRegistry::call(QStringLiteral("solvanta/window"), method, argument));
}

} // namespace

class TestWindowModeHandler : public QObject {
    Q_OBJECT

    std::unique_ptr<QWindow> m_window;

private slots:
    // Runs for every data row, so no row inherits the window state of the one before. The handler
    // is given a function and not a pointer: it reads m_window when called, so it sees null after
    // a reset.
    void init() {
        m_window = std::make_unique<QWindow>();
        m_window->setGeometry(40, 50, 640, 360);
        platform::installWindowModeHandler([this]() -> QWindow* { return m_window.get(); });
    }
    void cleanup() { m_window.reset(); }

    void entersAndLeavesFullScreen_data() {
        QTest::addColumn<bool>("maximized");
        QTest::newRow("normal window") << false;
        QTest::newRow("maximised window") << true;
    }
    void entersAndLeavesFullScreen() {
        QFETCH(bool, maximized);
        if (maximized) {
            m_window->showMaximized();
        } else {
            m_window->show();
        }
        // Geometry and visibility can still change until the window system has shown the window,
        // so the state to return to is read after this wait.
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        const QRect before = m_window->geometry();
        // Leaving full screen has to restore this value, so a maximised window must come back
        // maximised and not merely as a normal one.
        const QWindow::Visibility visibility = m_window->visibility();
        QCOMPARE(call("setFullscreen", true).kind, MethodReply::Kind::Success);
        QTRY_COMPARE(m_window->visibility(), QWindow::FullScreen);
        // Asking for the mode in force changes nothing and succeeds.
        QCOMPARE(call("setFullscreen", true).kind, MethodReply::Kind::Success);
        QCOMPARE(m_window->visibility(), QWindow::FullScreen);
        QCOMPARE(call("setFullscreen", false).kind, MethodReply::Kind::Success);
        // Visibility and geometry can arrive in separate steps, so each is waited for on its own.
        QTRY_COMPARE(m_window->visibility(), visibility);
        QTRY_COMPARE(m_window->geometry(), before);
        // Leaving while not in full screen succeeds too, like entering twice.
        QCOMPARE(call("setFullscreen", false).kind, MethodReply::Kind::Success);
    }

    void answersTheProtocolErrors_data() {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QVariant>("argument");
        // False removes the window before the call, which gives the handler a null window.
        QTest::addColumn<bool>("window");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("message");
        const int error = int(MethodReply::Kind::Error);
        QTest::newRow("number") << "setFullscreen" << QVariant(1) << true << error << "invalid_argument"
                                << "Expected a boolean";
        QTest::newRow("text") << "setFullscreen" << QVariant("true") << true << error << "invalid_argument"
                              << "Expected a boolean";
        QTest::newRow("no argument") << "setFullscreen" << QVariant() << true << error << "invalid_argument"
                                     << "Expected a boolean";
        // Method names are matched by case: the capital S makes this another method, answered as
        // not implemented although its argument is valid.
        QTest::newRow("other method")
            << "setFullScreen" << QVariant(true) << true << int(MethodReply::Kind::NotImplemented) << ""
            << "";
        QTest::newRow("no window") << "setFullscreen" << QVariant(true) << false << error << "window_error"
                                   << "Unable to change fullscreen mode";
    }
    void answersTheProtocolErrors() {
        QFETCH(QString, method);
        QFETCH(QVariant, argument);
        QFETCH(bool, window);
        QFETCH(int, kind);
        QFETCH(QString, code);
        QFETCH(QString, message);
        if (!window) {
            m_window.reset();
        }
        const MethodReply reply = call(method, argument);
        QCOMPARE(int(reply.kind), kind);
        QCOMPARE(reply.errorCode, code);
        QCOMPARE(reply.errorMessage, message);
        // No call in the table may put the window into full screen, whatever it was answered.
        // After the row without a window there is nothing left to look at.
        if (m_window) {
            QVERIFY(m_window->visibility() != QWindow::FullScreen);
        }
    }
};

QTEST_MAIN(TestWindowModeHandler)
#include "tst_window_mode_handler.moc"
