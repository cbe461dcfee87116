#include "core/channels/method_channel.h"
#include "platform/data_protection_handler.h"
#include "support/await_task.h"
#include "support/test_sealing.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace solvanta;
using channels::MethodReply;

namespace {
const QString channel = QStringLiteral("solvanta/data_protection");

MethodReply call(const QString& method, const QVariant& argument) {
    return test::awaitTask(channels::MethodChannelRegistry::call(channel, method, argument));
}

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
    void init() { test::installKeyFileSealingAt(keyFile()); }

    void sealsAndUnsealsLargePayload() {
        const QByteArray plain = randomBytes(1024 * 1024);
        const MethodReply sealed = call(QStringLiteral("protect"), plain);
        QCOMPARE(sealed.kind, MethodReply::Kind::Success);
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
        QCOMPARE(info.st_mode & 0777, 0600u);
        test::installKeyFileSealingAt(keyFile()); // as after a restart: nothing cached
        QCOMPARE(call(QStringLiteral("unprotect"), sealed).value.toByteArray(), QByteArray("secret"));
    }

    void invalidArguments_data() {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QVariant>("argument");
        QTest::newRow("protect empty") << "protect" << QVariant(QByteArray());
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
        QCOMPARE(reply.errorMessage, QStringLiteral("Windows account data protection failed"));
    }

    void flippedByteOrOtherKeyFails() {
        QByteArray sealed = call(QStringLiteral("protect"), QByteArray("payload")).value.toByteArray();
        QByteArray flipped = sealed;
        flipped[flipped.size() - 20] = static_cast<char>(flipped[flipped.size() - 20] ^ 1);
        QCOMPARE(call(QStringLiteral("unprotect"), flipped).errorCode,
                 QStringLiteral("data_protection_failed"));
        test::installKeyFileSealingAt(m_dir.filePath(QStringLiteral("other-user/master.key")));
        QCOMPARE(call(QStringLiteral("unprotect"), sealed).errorCode,
                 QStringLiteral("data_protection_failed"));
    }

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

    void concurrentFirstCallsShareOneKey() {
        const QString path = m_dir.filePath(QStringLiteral("concurrent/master.key"));
        test::installKeyFileSealingAt(path);
        std::vector<QCoro::Task<MethodReply>> calls;
        for (int i = 0; i < 5; ++i) {
            calls.push_back(channels::MethodChannelRegistry::call(channel, QStringLiteral("protect"),
                                                                  QByteArray::number(i)));
        }
        std::vector<QByteArray> sealed;
        for (auto& task : calls) {
            sealed.push_back(test::awaitTask(std::move(task)).value.toByteArray());
        }
        test::installKeyFileSealingAt(path);
        for (int i = 0; i < 5; ++i) {
            QCOMPARE(call(QStringLiteral("unprotect"), sealed[static_cast<size_t>(i)]).value.toByteArray(),
                     QByteArray::number(i));
        }
    }
};

QTEST_GUILESS_MAIN(DataProtectionTest)
#include "tst_data_protection.moc"
