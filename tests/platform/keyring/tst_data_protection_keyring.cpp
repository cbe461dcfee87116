#include "core/channels/method_channel.h"
#include "platform/data_protection_handler.h"
#include "support/await_task.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace solvanta;
using channels::MethodReply;

// Runs under tests/support/run_with_keyring.sh: a private D-Bus session with an unlocked keyring.
class DataProtectionKeyringTest : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_dir;
    QString keyFile() const { return m_dir.filePath(QStringLiteral("Solvanta/master.key")); }
    void install() {
        platform::MasterKeyStore::Options options;
        options.useSecretService = true;
        options.keyFilePath = keyFile();
        platform::installDataProtectionHandler(options);
    }
    static MethodReply call(const QString& method, const QVariant& argument) {
        return test::awaitTask(channels::MethodChannelRegistry::call(
            QStringLiteral("solvanta/data_protection"), method, argument));
    }

private slots:
    void initTestCase() {
        if (qEnvironmentVariable("SOLVANTA_KEYRING_SESSION") != QLatin1String("1")) {
            QSKIP("no private keyring session (dbus-run-session or gnome-keyring-daemon missing)");
        }
    }

    // Runs first, while the keyring holds no key yet.
    void aKeyFileFromARunWithoutKeyringIsStillUsed() {
        QTemporaryDir other;
        const QString path = other.filePath(QStringLiteral("master.key"));
        platform::MasterKeyStore::Options fileOnly;
        fileOnly.useSecretService = false;
        fileOnly.keyFilePath = path;
        platform::installDataProtectionHandler(fileOnly);
        const QByteArray sealed = call(QStringLiteral("protect"), QByteArray("older")).value.toByteArray();
        QVERIFY(QFile::exists(path));
        platform::MasterKeyStore::Options both;
        both.keyFilePath = path;
        platform::installDataProtectionHandler(both);
        const MethodReply reply = call(QStringLiteral("unprotect"), sealed);
        QCOMPARE(reply.kind, MethodReply::Kind::Success);
        QCOMPARE(reply.value.toByteArray(), QByteArray("older"));
    }

    void keyLivesInTheKeyringNotInAFile() {
        install();
        const MethodReply sealed = call(QStringLiteral("protect"), QByteArray("in the keyring"));
        QCOMPARE(sealed.kind, MethodReply::Kind::Success);
        QVERIFY2(!QFile::exists(keyFile()), "a key file was written although the keyring answered");
        install(); // a new run finds the key in the keyring again
        const MethodReply opened = call(QStringLiteral("unprotect"), sealed.value);
        QCOMPARE(opened.kind, MethodReply::Kind::Success);
        QCOMPARE(opened.value.toByteArray(), QByteArray("in the keyring"));
    }
};

QTEST_GUILESS_MAIN(DataProtectionKeyringTest)
#include "tst_data_protection_keyring.moc"
