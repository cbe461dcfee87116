/*
 * Seals and opens bytes through the data protection channel and checks what happens to the master
 * key file behind it. Nearly all tests go through call(), which reaches the handler installed
 * last; installing a handler again on the same path stands for a restart, and on another path for
 * another user. The temporary folder is shared by the whole run, so tests that need a key file in
 * a certain state use a subfolder of their own. Two tests also run themselves in child processes,
 * where a non-empty childValue() carries the key file's path and selects the child's branch.
 */
#include "core/channels/method_channel.h"
#include "platform/data_protection_handler.h"
#include "platform/linux/master_key_store.h"
#include "support/await_task.h"
#include "support/child_run.h"
#include "support/test_sealing.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <vector>

using namespace solvanta;
using channels::MethodReply;

namespace {
const QString channel = QStringLiteral("solvanta/data_protection");

// Waits for the reply before returning, so calls made through this helper run one after the other.
// A test that needs overlapping calls has to use the registry directly.
MethodReply call(const QString& method, const QVariant& argument) {
    return test::awaitTask(channels::MethodChannelRegistry::call(channel, method, argument));
}

// The sealing with its key in `path` behind a Secret Service lookup that finds no service: the
// lookup suspends like a real one before the key file is used.
void installWithoutKeyringServiceAt(const QString& path) {
    platform::MasterKeyStore::Options options;
    options.useSecretService = true;
    options.secretServiceTimeoutMs = 2000;
    options.keyFilePath = path;
    platform::installDataProtectionHandler(options);
}

// A file that cannot be examined gives 0, which never equals the expected 0600. The mask drops the
// file type bits that st_mode also carries.
unsigned modeOf(const QString& path) {
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 0777 : 0;
}

// The buffer is filled in 32-bit words, so size has to be a multiple of 4: with 10, two words are
// written and the last two bytes stay uninitialized. The sizes used here, 1 MiB and 256, divide
// evenly.
QByteArray randomBytes(qsizetype size) {
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator::global()->fillRange(reinterpret_cast<quint32*>(bytes.data()), size / 4);
    return bytes;
}
} // namespace

class DataProtectionTest : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_dir;
    QString keyFile() const { return m_dir.filePath(QStringLiteral("config/Solvanta/master.key")); }

private slots:
    void initTestCase() {
        // No session bus: a Secret Service lookup finds no service, after asking.
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/solvanta-test-bus");
        // D-Bus can also look for a session bus through the X display, so that way is closed too.
        qunsetenv("DISPLAY");
    }
    // Runs before every test function and every data row. The handler is new each time, but the
    // key file stays in m_dir, so later tests find the key an earlier one made.
    void init() { test::installKeyFileSealingAt(keyFile()); }

    void sealsAndUnsealsLargePayload() {
        const QByteArray plain = randomBytes(1024 * 1024);
        const MethodReply sealed = call(QStringLiteral("protect"), plain);
        QCOMPARE(sealed.kind, MethodReply::Kind::Success);
        // Looks for the first 64 plain bytes anywhere in the sealed ones. With random content a
        // chance match of that length is out of the question, so a hit would mean plain bytes were
        // left in.
        QVERIFY(!sealed.value.toByteArray().contains(plain.left(64)));
        const MethodReply opened = call(QStringLiteral("unprotect"), sealed.value);
        QCOMPARE(opened.kind, MethodReply::Kind::Success);
        QCOMPARE(opened.value.toByteArray(), plain);
    }

    void sealingTheSameBytesTwiceDiffers() {
        const QByteArray a = call(QStringLiteral("protect"), QByteArray("x")).value.toByteArray();
        const QByteArray b = call(QStringLiteral("protect"), QByteArray("x")).value.toByteArray();
        QVERIFY(a != b);
    }

    void keyFileIsPrivateAndReusedByANewHandler() {
        const QByteArray sealed = call(QStringLiteral("protect"), QByteArray("secret")).value.toByteArray();
        struct stat info {};
        QCOMPARE(::stat(QFile::encodeName(keyFile()).constData(), &info), 0);
        // Exactly 0600 is asked for: one more bit for group or others fails, and so does a missing
        // owner bit.
        QCOMPARE(info.st_mode & 0777, 0600u);
        test::installKeyFileSealingAt(keyFile()); // as after a restart: nothing cached
        QCOMPARE(call(QStringLiteral("unprotect"), sealed).value.toByteArray(), QByteArray("secret"));
    }

    void invalidArguments_data() {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QVariant>("argument");
        QTest::newRow("protect empty") << "protect" << QVariant(QByteArray());
        // A QString could be converted to bytes, but the handler has to refuse it by its kind
        // instead of sealing the converted text.
        QTest::newRow("protect string") << "protect" << QVariant(QStringLiteral("text"));
        QTest::newRow("protect missing") << "protect" << QVariant();
        QTest::newRow("unprotect list") << "unprotect" << QVariant(QVariantList{1, 2});
    }
    void invalidArguments() {
        QFETCH(QString, method);
        QFETCH(QVariant, argument);
        const MethodReply reply = call(method, argument);
        QCOMPARE(reply.kind, MethodReply::Kind::Error);
        QCOMPARE(reply.errorCode, QStringLiteral("invalid_data"));
        QCOMPARE(reply.errorMessage, QStringLiteral("Invalid data protection payload"));
    }

    void otherMethodsAreNotImplemented() {
        QCOMPARE(call(QStringLiteral("seal"), QByteArray("x")).kind, MethodReply::Kind::NotImplemented);
    }

    // These arguments are of the right kind and not empty, so they get past the argument check and
    // fail while being opened. That is why the code is data_protection_failed and not
    // invalid_data.
    void foreignOrDamagedBytesFail_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("random") << randomBytes(256);
        QTest::newRow("short") << QByteArray("SVS1");
    }
    void foreignOrDamagedBytesFail() {
        QFETCH(QByteArray, bytes);
        const MethodReply reply = call(QStringLiteral("unprotect"), bytes);
        QCOMPARE(reply.kind, MethodReply::Kind::Error);
        QCOMPARE(reply.errorCode, QStringLiteral("data_protection_failed"));
        // The text names Windows on Linux as well: it is part of the channel's protocol, and the
        // Windows handler's test expects the same words.
        QCOMPARE(reply.errorMessage, QStringLiteral("Windows account data protection failed"));
    }

    void flippedByteOrOtherKeyFails() {
        QByteArray sealed = call(QStringLiteral("protect"), QByteArray("payload")).value.toByteArray();
        QByteArray flipped = sealed;
        // XOR with 1 changes the byte whatever it holds (0x41 becomes 0x40, 0x40 becomes 0x41),
        // while writing a fixed value could by chance leave it as it was.
        flipped[flipped.size() - 20] = static_cast<char>(flipped[flipped.size() - 20] ^ 1);
        QCOMPARE(call(QStringLiteral("unprotect"), flipped).errorCode,
                 QStringLiteral("data_protection_failed"));
        // From here the sealed bytes are whole and just the key file differs. The flipped bytes
        // have to be tried before this switch, or they would fail because of the key and prove
        // nothing.
        test::installKeyFileSealingAt(m_dir.filePath(QStringLiteral("other-user/master.key")));
        QCOMPARE(call(QStringLiteral("unprotect"), sealed).errorCode,
                 QStringLiteral("data_protection_failed"));
    }

    // A key file that cannot be used may still be the sign of a key that sealed data. Writing a
    // new key over it would end any chance of recovering that data, so sealing has to fail and the
    // nine bytes have to stay.
    void damagedKeyFileIsNeverReplaced() {
        const QString path = m_dir.filePath(QStringLiteral("damaged/master.key"));
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("too short");
        file.close();
        test::installKeyFileSealingAt(path);
        QCOMPARE(call(QStringLiteral("protect"), QByteArray("x")).errorCode,
                 QStringLiteral("data_protection_failed"));
        QFile again(path);
        QVERIFY(again.open(QIODevice::ReadOnly));
        QCOMPARE(again.readAll(), QByteArray("too short"));
    }

    // Uses the store directly, because the handler's replies do not show the key itself.
    void theKeyStaysInMemoryAfterTheFirstLookup() {
        const QString path = m_dir.filePath(QStringLiteral("memory/master.key"));
        platform::MasterKeyStore::Options options;
        options.useSecretService = false;
        options.keyFilePath = path;
        platform::MasterKeyStore store(options);
        const QByteArray first = test::awaitTask(store.key());
        QCOMPARE(first.size(), platform::MasterKeyStore::keySize);
        // Without the file a second lookup would make a new key.
        QVERIFY(QFile::remove(path));
        QCOMPARE(test::awaitTask(store.key()), first);
        QCOMPARE(test::awaitTask(store.key()), first);
    }

    // Several seals before the first key exists, on a store whose lookup suspends (it asks the
    // session bus first, and there is none): one key seals them all.
    void concurrentFirstCallsShareOneKey() {
        const QString path = m_dir.filePath(QStringLiteral("concurrent/master.key"));
        installWithoutKeyringServiceAt(path);
        std::vector<QCoro::Task<MethodReply>> calls;
        for (int i = 0; i < 5; ++i) {
            // A QCoro task starts when it is made and runs to its first suspension. Collecting the
            // tasks without awaiting them puts all five calls under way before the first reply is
            // waited for.
            calls.push_back(channels::MethodChannelRegistry::call(channel, QStringLiteral("protect"),
                                                                  QByteArray::number(i)));
        }
        std::vector<QByteArray> sealed;
        for (auto& task : calls) {
            const MethodReply reply = test::awaitTask(std::move(task));
            QCOMPARE(reply.kind, MethodReply::Kind::Success);
            sealed.push_back(reply.value.toByteArray());
        }
        QVERIFY2(QFile::exists(path), "no Secret Service at all: the key goes to the key file");
        // The new handler has just the file to take its key from. Had the calls used more than one
        // key, the replies sealed with a key that was not stored would fail to open below.
        test::installKeyFileSealingAt(path);
        for (int i = 0; i < 5; ++i) {
            QCOMPARE(call(QStringLiteral("unprotect"), sealed[static_cast<size_t>(i)]).value.toByteArray(),
                     QByteArray::number(i));
        }
    }

    // Programs started at the same time on a system without a key: each makes a key, one wins, and
    // every one of them seals with the winner's.
    void processesStartingTogetherShareOneKey() {
        // The same function is parent and child. A child gets the key file's path as its value,
        // seals once and returns before the code that would start children of its own.
        if (!test::childValue().isEmpty()) {
            installWithoutKeyringServiceAt(test::childValue());
            const MethodReply reply = call(QStringLiteral("protect"), QByteArray("from a child"));
            QCOMPARE(reply.kind, MethodReply::Kind::Success);
            // The process id keeps the children's outputs apart in the key's folder, for example
            // master.key.4711.sealed, so the parent can count them.
            QFile out(test::childValue() + QStringLiteral(".") + QString::number(::getpid()) +
                      QStringLiteral(".sealed"));
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(reply.value.toByteArray());
            return;
        }
        const QString path = m_dir.filePath(QStringLiteral("race/master.key"));
        std::vector<std::unique_ptr<QProcess>> children;
        // All four are started before any is waited for; waiting inside this loop would run them
        // in turn, and the later ones would simply find the first one's key.
        for (int i = 0; i < 4; ++i) {
            children.push_back(test::startChild(QString::fromLatin1(QTest::currentTestFunction()), path));
        }
        for (auto& child : children) {
            QVERIFY(child->waitForFinished(60000));
            QCOMPARE(child->exitCode(), 0);
        }
        test::installKeyFileSealingAt(path);
        const QFileInfoList outputs =
            QDir(QFileInfo(path).absolutePath()).entryInfoList({QStringLiteral("*.sealed")}, QDir::Files);
        QCOMPARE(outputs.size(), 4);
        for (const QFileInfo& output : outputs) {
            QFile file(output.absoluteFilePath());
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(call(QStringLiteral("unprotect"), file.readAll()).value.toByteArray(),
                     QByteArray("from a child"));
        }
        // The processes that lost the race have to remove their temporary key files too.
        QCOMPARE(QDir(QFileInfo(path).absolutePath()).entryList({QStringLiteral("*.tmp")}).size(), 0);
    }

    // The key file appears whole or not at all: it is linked into place from a flushed temporary
    // (never written in place), and its folder is flushed after.
    void theKeyFileIsLinkedIntoPlace() {
        if (!test::childValue().isEmpty()) {
            test::installKeyFileSealingAt(test::childValue());
            QCOMPARE(call(QStringLiteral("protect"), QByteArray("x")).kind, MethodReply::Kind::Success);
            return;
        }
        const QString path = m_dir.filePath(QStringLiteral("traced/master.key"));
        // The child runs this function's first branch under strace, limited to the calls that put
        // a file in place or flush it. An empty result means the tool is missing, and the test is
        // skipped.
        const auto trace = test::traceChild(QString::fromLatin1(QTest::currentTestFunction()), path,
                                            QStringLiteral("link,linkat,renameat2,fsync"));
        if (!trace) {
            QSKIP("strace is not installed");
        }
        QCOMPARE(QFileInfo(path).size(), qint64(platform::MasterKeyStore::keySize));
        QVERIFY2(test::folderFlushedAfterPlacing(*trace, path), qPrintable(trace->join(u'\n')));
    }

    // A key file of ours that others may read is made private and kept; one of another user is
    // refused (it would let that user read everything sealed under it) and left alone.
    void keyFileOwnership() {
        const QString path = m_dir.filePath(QStringLiteral("owner/master.key"));
        test::installKeyFileSealingAt(path);
        const QByteArray sealed = call(QStringLiteral("protect"), QByteArray("mine")).value.toByteArray();
        QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                                QFile::ReadOther));
        // Loads the key from the file again; the handler above may still hold it in memory and
        // would not need to look at the file's mode.
        test::installKeyFileSealingAt(path);
        QCOMPARE(call(QStringLiteral("unprotect"), sealed).value.toByteArray(), QByteArray("mine"));
        QCOMPARE(modeOf(path), 0600u);

        // The first half has passed by now, so a skip leaves out just the other user's file. Root
        // can read that file whatever its mode, so the refusal below has to come from a check of
        // the owner and not from a failed open.
        if (::geteuid() != 0) {
            QSKIP("making a file of another user needs root");
        }
        if (::chown(QFile::encodeName(path).constData(), 65534, 65534) != 0) {
            // Root of a user namespace (the tests' network of their own) that maps no other user.
            QCOMPARE(errno, EINVAL);
            QSKIP("this user namespace has no other user");
        }
        test::installKeyFileSealingAt(path);
        QCOMPARE(call(QStringLiteral("unprotect"), sealed).errorCode,
                 QStringLiteral("data_protection_failed"));
        // Sealing is refused as well: going on with a new key would mean replacing the file.
        QCOMPARE(call(QStringLiteral("protect"), QByteArray("y")).errorCode,
                 QStringLiteral("data_protection_failed"));
        struct stat info {};
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &info), 0);
        // The file still belongs to the other user, so it was neither made anew nor taken over.
        QCOMPARE(info.st_uid, 65534u);
    }
};

QTEST_GUILESS_MAIN(DataProtectionTest)
#include "tst_data_protection.moc"
