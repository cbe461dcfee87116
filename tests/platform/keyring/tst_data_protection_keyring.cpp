/*
 * Drives the data protection channel against a real Secret Service and checks where the master key
 * is kept and what happens when the keyring is silent or locked. Tests seal bytes with "protect",
 * install the handler again to stand for a new program run, and open the bytes with "unprotect";
 * success shows that both runs used the same key. Direct D-Bus calls and signals put the keyring
 * into the state a test needs. The keyring is shared by all tests, so its key entry is removed
 * before each one, and a test that stops or locks the keyring has to restore it.
 */
#include "core/channels/method_channel.h"
#include "platform/data_protection_handler.h"
#include "support/await_task.h"
#include "support/child_run.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <qt6keychain/keychain.h>

#include <csignal>
#include <memory>
#include <vector>

using namespace solvanta;
using namespace std::chrono_literals;
using channels::MethodReply;

namespace {

// Waits for the channel's coroutine to end, so tests can be written as plain sequential steps.
// Failures come back in the reply's kind and error code, which the caller has to check.
MethodReply call(const QString& method, const QVariant& argument) {
    return test::awaitTask(
        channels::MethodChannelRegistry::call(QStringLiteral("solvanta/data_protection"), method, argument));
}

// Calls again until a call succeeds or `limit` has passed. Each call may itself wait for the keyring
// for seconds, so the limit is on the clock, not on a count of tries.
MethodReply callUntilSuccess(const QString& method, const QVariant& argument,
                             std::chrono::milliseconds limit) {
    // The first call is made whatever the limit. The deadline only prevents further tries and does
    // not cut off a running one, so the total wait can exceed it. The last reply is returned even
    // if it is a failure.
    const QDeadlineTimer deadline(limit);
    MethodReply reply = call(method, argument);
    while (reply.kind != MethodReply::Kind::Success && !deadline.hasExpired()) {
        // Keeps the event loop running between tries, which a plain sleep would not.
        QTest::qWait(200);
        reply = call(method, argument);
    }
    return reply;
}

// Tests call this a second time to begin a new run, with the same key file path but no other state
// handed over. A test that expects a timeout passes a short one to stay quick.
void installWithKeyring(const QString& keyFile, int timeoutMs = 3000) {
    platform::MasterKeyStore::Options options;
    options.useSecretService = true;
    options.secretServiceTimeoutMs = timeoutMs;
    options.keyFilePath = keyFile;
    platform::installDataProtectionHandler(options);
}

QDBusMessage callBus(const QString& service, const QString& path, const QString& interface,
                     const QString& method, const QVariantList& arguments) {
    QDBusMessage message = QDBusMessage::createMethodCall(service, path, interface, method);
    message.setArguments(arguments);
    // Blocks for at most five seconds. An error or a timeout also comes back as a message, so
    // callers compare its type with ReplyMessage before they use its arguments.
    return QDBusConnection::sessionBus().call(message, QDBus::Block, 5000);
}

// The process that answers for the Secret Service now.
pid_t keyringDaemon() {
    // Asks the bus itself, not the keyring, which process owns the name. A failed call gives 0,
    // which callers must reject before sending a signal.
    const QDBusMessage reply =
        callBus(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetConnectionUnixProcessID"),
                {QStringLiteral("org.freedesktop.secrets")});
    return reply.type() == QDBusMessage::ReplyMessage
               ? static_cast<pid_t>(reply.arguments().value(0).toUInt())
               : 0;
}

// Opens the "login" collection with its password, as the desktop's unlock prompt does.
bool unlockLogin() {
    const QString secrets = QStringLiteral("org.freedesktop.secrets");
    const QString root = QStringLiteral("/org/freedesktop/secrets");
    // The method's second argument has the D-Bus type "variant", hence the QDBusVariant inside the
    // QVariant; a bare string would not match the signature.
    const QDBusMessage session = callBus(
        secrets, root, QStringLiteral("org.freedesktop.Secret.Service"), QStringLiteral("OpenSession"),
        {QStringLiteral("plain"), QVariant::fromValue(QDBusVariant(QString()))});
    // A good reply holds two values, the algorithm's output and the session's object path. The
    // path at index 1 goes into the secret below.
    if (session.type() != QDBusMessage::ReplyMessage || session.arguments().size() != 2) {
        return false;
    }
    // A Secret Service secret is one structure of session path, parameters, value and content
    // type, in this order. Without beginStructure and endStructure the four would be sent as
    // separate values.
    QDBusArgument password;
    password.beginStructure();
    password << session.arguments().at(1).value<QDBusObjectPath>() << QByteArray() << QByteArray("pw")
             << QStringLiteral("text/plain");
    password.endStructure();
    // This interface belongs to gnome-keyring and is not part of the Secret Service standard. It
    // unlocks without a prompt, which a test with no user needs.
    const QDBusMessage unlocked = callBus(
        secrets, root, QStringLiteral("org.gnome.keyring.InternalUnsupportedGuiltRiddenInterface"),
        QStringLiteral("UnlockWithMasterPassword"),
        {QVariant::fromValue(QDBusObjectPath(QStringLiteral("/org/freedesktop/secrets/collection/login"))),
         QVariant::fromValue(password)});
    return unlocked.type() == QDBusMessage::ReplyMessage;
}

// Removes the master key's entry, as on a system that never had one.
void forgetKeyringEntry() {
    // QKeychain jobs delete themselves after finishing by default, so the job is on the heap and
    // is not deleted here.
    auto* job = new QKeychain::DeletePasswordJob(QStringLiteral("Solvanta"));
    job->setKey(QStringLiteral("data-protection-master-key"));
    bool done = false;
    QObject::connect(job, &QKeychain::Job::finished, [&done] { done = true; });
    job->start();
    // Spins the event loop until the job reports its end. The job's error is not looked at, so a
    // keyring without the entry passes as well.
    QTRY_VERIFY_WITH_TIMEOUT(done, 10000);
}

} // namespace

// Runs under tests/support/run_with_keyring.sh: a private D-Bus session with an unlocked keyring
// (a real gnome-keyring-daemon), whose "login" collection the tests lock and whose daemon they stop.
class DataProtectionKeyringTest : public QObject {
    Q_OBJECT
private:
    // Shared by all tests of a run: a key file written by one test would still be there when a
    // later one checks that none exists.
    QTemporaryDir m_dir;
    QString keyFile() const { return m_dir.filePath(QStringLiteral("Solvanta/master.key")); }

private slots:
    void initTestCase() {
        // A skip in initTestCase skips every test. Without the check, the tests would delete the
        // entry from, and lock, whatever keyring the current session has.
        if (qEnvironmentVariable("SOLVANTA_KEYRING_SESSION") != QLatin1String("1")) {
            QSKIP("no private keyring session (dbus-run-session or gnome-keyring-daemon missing)");
        }
    }
    void init() {
        // Child processes run this slot too. If they removed the entry, one child could delete the
        // key that another had just stored and sealed with.
        if (test::childValue().isEmpty()) {
            forgetKeyringEntry();
        }
    }

    void aKeyFileFromARunWithoutKeyringIsStillUsed() {
        // A directory of its own keeps this key file away from keyFile(), which other tests expect
        // to be absent.
        QTemporaryDir other;
        const QString path = other.filePath(QStringLiteral("master.key"));
        platform::MasterKeyStore::Options fileOnly;
        fileOnly.useSecretService = false;
        fileOnly.keyFilePath = path;
        platform::installDataProtectionHandler(fileOnly);
        const QByteArray sealed = call(QStringLiteral("protect"), QByteArray("older")).value.toByteArray();
        QVERIFY(QFile::exists(path));
        // The keyring is empty after init(), so only the key in the file can open the older data.
        installWithKeyring(path);
        const MethodReply reply = call(QStringLiteral("unprotect"), sealed);
        QCOMPARE(reply.kind, MethodReply::Kind::Success);
        QCOMPARE(reply.value.toByteArray(), QByteArray("older"));
    }

    void keyLivesInTheKeyringNotInAFile() {
        installWithKeyring(keyFile());
        const MethodReply sealed = call(QStringLiteral("protect"), QByteArray("in the keyring"));
        QCOMPARE(sealed.kind, MethodReply::Kind::Success);
        QVERIFY2(!QFile::exists(keyFile()), "a key file was written although the keyring answered");
        installWithKeyring(keyFile()); // a new run finds the key in the keyring again
        const MethodReply opened = call(QStringLiteral("unprotect"), sealed.value);
        QCOMPARE(opened.kind, MethodReply::Kind::Success);
        QCOMPARE(opened.value.toByteArray(), QByteArray("in the keyring"));
    }

    // First seals of a run while the keyring holds no key yet; each keyring call suspends.
    void concurrentFirstCallsShareOneKey() {
        installWithKeyring(keyFile());
        // All five tasks are started before the first is awaited, so they overlap while waiting
        // for the keyring. Awaiting each one inside the first loop would let the first call store
        // the key before the second began.
        std::vector<QCoro::Task<MethodReply>> calls;
        for (int i = 0; i < 5; ++i) {
            calls.push_back(channels::MethodChannelRegistry::call(QStringLiteral("solvanta/data_protection"),
                                                                  QStringLiteral("protect"),
                                                                  QByteArray::number(i)));
        }
        std::vector<QByteArray> sealed;
        for (auto& task : calls) {
            const MethodReply reply = test::awaitTask(std::move(task));
            QCOMPARE(reply.kind, MethodReply::Kind::Success);
            sealed.push_back(reply.value.toByteArray());
        }
        // A new run has only the stored key. If two calls had made keys of their own, some of the
        // five values would fail to open here.
        installWithKeyring(keyFile());
        for (int i = 0; i < 5; ++i) {
            QCOMPARE(call(QStringLiteral("unprotect"), sealed[static_cast<size_t>(i)]).value.toByteArray(),
                     QByteArray::number(i));
        }
    }

    // Two programs' first runs at the same time: one key ends in the keyring, and both sealed with it.
    void processesStartingTogetherShareOneKey() {
        // The same function serves parent and children. A non-empty child value is the shared
        // directory and selects this branch, which seals once, writes the result and returns.
        if (!test::childValue().isEmpty()) {
            installWithKeyring(test::childValue() + QStringLiteral("/master.key"));
            const MethodReply reply = call(QStringLiteral("protect"), QByteArray("from a child"));
            QCOMPARE(reply.kind, MethodReply::Kind::Success);
            // The process id keeps the outputs apart: process 4211 writes `4211.sealed`.
            QFile out(test::childValue() + QStringLiteral("/") +
                      QString::number(QCoreApplication::applicationPid()) + QStringLiteral(".sealed"));
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(reply.value.toByteArray());
            return;
        }
        QTemporaryDir race;
        std::vector<std::unique_ptr<QProcess>> children;
        for (int i = 0; i < 3; ++i) {
            // Passing the current function's name makes the child run this very test. All three
            // are started before any is waited for, so that their first calls can collide.
            children.push_back(
                test::startChild(QString::fromLatin1(QTest::currentTestFunction()), race.path()));
        }
        for (auto& child : children) {
            QVERIFY(child->waitForFinished(60000));
            // A failed check inside a child shows up only as a non-zero exit code.
            QCOMPARE(child->exitCode(), 0);
        }
        installWithKeyring(keyFile());
        const QFileInfoList outputs =
            QDir(race.path()).entryInfoList({QStringLiteral("*.sealed")}, QDir::Files);
        // Makes sure the loop below really checks three values; with too few files it would pass
        // without noticing.
        QCOMPARE(outputs.size(), 3);
        for (const QFileInfo& output : outputs) {
            QFile file(output.absoluteFilePath());
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(call(QStringLiteral("unprotect"), file.readAll()).value.toByteArray(),
                     QByteArray("from a child"));
        }
        QVERIFY(!QFile::exists(race.filePath(QStringLiteral("master.key"))));
    }

    // A keyring that holds the bus name and does not answer is no missing keyring: no key is made,
    // and once it answers again the next call finds the stored key.
    void aSilentKeyringFailsAndTheNextCallRetries() {
        installWithKeyring(keyFile());
        const QByteArray sealed = call(QStringLiteral("protect"), QByteArray("kept")).value.toByteArray();
        QVERIFY(!sealed.isEmpty());

        // Found while the daemon still answers. The check for a positive id matters because kill()
        // with 0 would stop the test's own process group.
        const pid_t daemon = keyringDaemon();
        QVERIFY(daemon > 0);
        installWithKeyring(keyFile(), 300); // a new run
        // A stopped process keeps its bus connection and name but sends no replies, so calls run
        // into the 300 ms timeout instead of failing at once.
        QCOMPARE(::kill(daemon, SIGSTOP), 0);
        // Both replies are collected first and compared only after SIGCONT. A failing QCOMPARE
        // leaves the function, and before that point it would leave the daemon stopped for the
        // tests that follow.
        const MethodReply whileSilent = call(QStringLiteral("unprotect"), sealed);
        const MethodReply sealWhileSilent = call(QStringLiteral("protect"), QByteArray("new"));
        ::kill(daemon, SIGCONT);
        QCOMPARE(whileSilent.errorCode, QStringLiteral("data_protection_failed"));
        QCOMPARE(sealWhileSilent.errorCode, QStringLiteral("data_protection_failed"));
        QVERIFY2(!QFile::exists(keyFile()), "a key file was made while the keyring was silent");

        // "Try again": the keyring answers once the calls it still owes have ended.
        const MethodReply retried = callUntilSuccess(QStringLiteral("unprotect"), sealed, 60s);
        // The handler was not installed again, so this also shows that one failure does not stick
        // for the rest of the run.
        QCOMPARE(retried.kind, MethodReply::Kind::Success);
        QCOMPARE(retried.value.toByteArray(), QByteArray("kept"));
    }

    // A locked collection shows no entry to the keyring library; it is still no missing key.
    void aLockedKeyringFailsUntilUnlocked() {
        installWithKeyring(keyFile());
        const QByteArray sealed =
            call(QStringLiteral("protect"), QByteArray("locked away")).value.toByteArray();
        QVERIFY(!sealed.isEmpty());

        // Lock expects an array of object paths, so even a single collection is passed as a list.
        const QDBusMessage locked =
            callBus(QStringLiteral("org.freedesktop.secrets"), QStringLiteral("/org/freedesktop/secrets"),
                    QStringLiteral("org.freedesktop.Secret.Service"), QStringLiteral("Lock"),
                    {QVariant::fromValue(QList<QDBusObjectPath>{
                        QDBusObjectPath(QStringLiteral("/org/freedesktop/secrets/collection/login"))})});
        QCOMPARE(locked.type(), QDBusMessage::ReplyMessage);
        // Starts a new run, so the key has to come from the keyring, which is now locked.
        installWithKeyring(keyFile());
        QCOMPARE(call(QStringLiteral("unprotect"), sealed).errorCode,
                 QStringLiteral("data_protection_failed"));
        // Sealing has to fail as well: a fresh key made now would differ from the stored one that
        // the earlier data needs.
        QCOMPARE(call(QStringLiteral("protect"), QByteArray("x")).errorCode,
                 QStringLiteral("data_protection_failed"));
        QVERIFY2(!QFile::exists(keyFile()), "a key file was made while the keyring was locked");

        // The user unlocks the keyring with its password and tries again.
        QVERIFY(unlockLogin());
        // Uses the handler that has just failed, without a new install, and so shows that
        // unlocking alone is enough to recover.
        const MethodReply retried = callUntilSuccess(QStringLiteral("unprotect"), sealed, 60s);
        QCOMPARE(retried.kind, MethodReply::Kind::Success);
        QCOMPARE(retried.value.toByteArray(), QByteArray("locked away"));
    }
};

// Provides the event loop that D-Bus and the waiting helpers need, without requiring a display.
QTEST_GUILESS_MAIN(DataProtectionKeyringTest)
#include "tst_data_protection_keyring.moc"
