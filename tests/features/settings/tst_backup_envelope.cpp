// The encrypted backup file form on raw bytes: layout, tampering, limits, and interoperability with
// an independent implementation (Python's "cryptography" package).

#include "core/json/json_reader.h"
#include "core/json/json_writer.h"
#include "features/settings/data/backup_envelope.h"
#include "support/backup_fixtures.h"
#include "support/temp_data_dir.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace solvanta;

namespace {

// Twelve code points, four of them outside the BMP. seal() and open() take the password as bytes,
// so each caller converts it to UTF-8 first.
const QString nonBmpPassword = test::nonBmpBackupPassword();

// The file with one member replaced by a raw JSON value text, keeping the member order.
QByteArray withMember(const QByteArray& fileText, const QString& name, const QByteArray& rawValue) {
    const json::Value file = json::parse(fileText);
    json::Value::Object members;
    for (const auto& [key, value] : file.object()) {
        // The new value is parsed as JSON, so a string must bring its own quotes. A name that the
        // file does not have leaves the content as it was.
        members.emplace_back(key, key == name ? json::parse(rawValue) : value);
    }
    return json::write(json::Value(std::move(members)));
}

// The members read this way are Base64 and so pure ASCII, which makes Latin-1 lossless.
QByteArray member(const QByteArray& fileText, const char* name) {
    return json::parse(fileText)[name].toString().toLatin1();
}

} // namespace

// The tests share one plaintext and its sealed form, made once in initTestCase() because each seal
// derives a key with 600000 iterations. They change copies and leave m_sealed alone, so their
// order does not matter.
class TestBackupEnvelope : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void layout();
    void freshSaltAndNonce();
    void rejected_data();
    void rejected();
    void sizeLimits();
    void independentImplementationReadsOurFile();
    void ourReaderReadsIndependentFile();
    void codePoints_data();
    void codePoints();

private:
    // Holds the password, backup and plaintext files exchanged with the Python script; the folder
    // goes away with the test object.
    QTemporaryDir m_dir;
    QByteArray m_plaintext;
    QByteArray m_sealed;
};

void TestBackupEnvelope::initTestCase() {
    QVERIFY(m_dir.isValid());
    // The literal is split before the "e" because that is a hex digit, and \x9F would otherwise
    // swallow it. Multi-byte UTF-8 sequences make the byte count differ from the character count,
    // so a size taken in characters would show up.
    m_plaintext = QByteArray("{\"version\":1,\"note\":\"Gr\xC3\xBC\xC3\x9F"
                             "e \xF0\x9F\x8E\xB5\"}");
    m_sealed = BackupEnvelope::seal(m_plaintext, nonBmpPassword.toUtf8());
}

void TestBackupEnvelope::layout() {
    // Compact, members in their fixed order, padded standard Base64 of the right sizes.
    static const QRegularExpression shape(QStringLiteral(
        "^\\{\"format\":\"Solvanta-Backup-v1\",\"iterations\":600000,\"salt\":\"([A-Za-z0-9+/]{22}==)\","
        "\"nonce\":\"([A-Za-z0-9+/]{16})\",\"ciphertext\":\"([A-Za-z0-9+/=]*)\",\"tag\":\"([A-Za-z0-9+/"
        "]{22}==)\"\\}$"));
    // 22 Base64 characters and "==" hold 16 bytes, for salt and tag; 16 characters without padding
    // hold 12 bytes, for the nonce.
    const auto match = shape.match(QString::fromUtf8(m_sealed));
    QVERIFY2(match.hasMatch(), m_sealed.constData());
    // Capture 3 is the ciphertext. It is as long as the plaintext, so the cipher adds no padding
    // and the tag is kept apart.
    QCOMPARE(QByteArray::fromBase64(match.captured(3).toLatin1()).size(), m_plaintext.size());
    QCOMPARE(BackupEnvelope::open(m_sealed, nonBmpPassword.toUtf8()), m_plaintext);
}

// Plaintext and password are the same as for m_sealed, so a difference can come only from new
// random values. With a fixed salt and nonce, equal backups would give equal files.
void TestBackupEnvelope::freshSaltAndNonce() {
    const QByteArray second = BackupEnvelope::seal(m_plaintext, nonBmpPassword.toUtf8());
    QVERIFY(member(second, "salt") != member(m_sealed, "salt"));
    QVERIFY(member(second, "nonce") != member(m_sealed, "nonce"));
    QVERIFY(member(second, "ciphertext") != member(m_sealed, "ciphertext"));
}

void TestBackupEnvelope::rejected_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("message");

    const QString wrongTag = QStringLiteral("Wrong password or damaged backup");
    QByteArray flippedCiphertext = member(m_sealed, "ciphertext");
    // The replacement is always another letter of the Base64 alphabet, so decoding still succeeds
    // and the tag check has to find the change. Early characters are used because all their bits
    // count, while the last one before "==" carries unused bits.
    flippedCiphertext[2] = flippedCiphertext[2] == 'A' ? 'B' : 'A';
    QByteArray flippedTag = member(m_sealed, "tag");
    flippedTag[0] = flippedTag[0] == 'A' ? 'B' : 'A';
    const auto quoted = [](const QByteArray& s) {
        return '"' + s + '"';
    };

    QTest::newRow("one ciphertext character")
        << withMember(m_sealed, "ciphertext", quoted(flippedCiphertext)) << nonBmpPassword << wrongTag;
    QTest::newRow("one tag character")
        << withMember(m_sealed, "tag", quoted(flippedTag)) << nonBmpPassword << wrongTag;
    // Gives the same message as the damaged files above, since a failed tag does not tell which of
    // the two happened.
    QTest::newRow("wrong password") << m_sealed << QStringLiteral("another password") << wrongTag;
    // The iteration count is fixed and not a parameter the file may choose: a lower number is
    // refused, and so is the right number given as text.
    QTest::newRow("iterations 100000") << withMember(m_sealed, "iterations", "100000") << nonBmpPassword
                                       << QStringLiteral("Unsupported backup");
    QTest::newRow("iterations as text") << withMember(m_sealed, "iterations", "\"600000\"") << nonBmpPassword
                                        << QStringLiteral("Unsupported backup");
    QTest::newRow("other format") << withMember(m_sealed, "format", "\"Solvanta-Backup-v2\"")
                                  << nonBmpPassword << QStringLiteral("Unsupported backup");
    QTest::newRow("not an object") << QByteArray("[1,2]") << nonBmpPassword
                                   << QStringLiteral("Unsupported backup");
    // These three are proper Base64 but one byte off the sizes 16, 12 and 16, so they pass
    // decoding and fail on length.
    QTest::newRow("short salt") << withMember(m_sealed, "salt", quoted(QByteArray(15, 's').toBase64()))
                                << nonBmpPassword << QStringLiteral("Invalid backup");
    QTest::newRow("long nonce") << withMember(m_sealed, "nonce", quoted(QByteArray(13, 'n').toBase64()))
                                << nonBmpPassword << QStringLiteral("Invalid backup");
    QTest::newRow("short tag") << withMember(m_sealed, "tag", quoted(QByteArray(15, 't').toBase64()))
                               << nonBmpPassword << QStringLiteral("Invalid backup");
    QTest::newRow("salt not text") << withMember(m_sealed, "salt", "16") << nonBmpPassword
                                   << QStringLiteral("Backup member \"salt\" is not text");
    // The member is still there, with the value null, and is reported as not being text.
    QTest::newRow("tag missing") << withMember(m_sealed, "tag", "null") << nonBmpPassword
                                 << QStringLiteral("Backup member \"tag\" is not text");
    QTest::newRow("nonce without padding")
        << withMember(m_sealed, "nonce", "\"AAAAAAAAAAAAAAAAAAA\"") << nonBmpPassword
        << QStringLiteral("Backup member \"nonce\" is not Base64");
    // "-" and "_" belong to the URL-safe alphabet; only the standard one with "+" and "/" is
    // accepted.
    QTest::newRow("ciphertext URL alphabet")
        << withMember(m_sealed, "ciphertext", "\"ab-_\"") << nonBmpPassword
        << QStringLiteral("Backup member \"ciphertext\" is not Base64");
    // Eight characters could not hold a 16-byte salt either, yet the message is about Base64: the
    // form is checked before the length.
    QTest::newRow("padding inside") << withMember(m_sealed, "salt", "\"AA==AAAA\"") << nonBmpPassword
                                    << QStringLiteral("Backup member \"salt\" is not Base64");
    // The empty message tells rejected() to compare only the start, as the parser adds details of
    // its own.
    QTest::newRow("not JSON") << QByteArray("{\"format\":") << nonBmpPassword << QString();
}

void TestBackupEnvelope::rejected() {
    QFETCH(QByteArray, text);
    QFETCH(QString, password);
    QFETCH(QString, message);
    // The password is converted outside the data table, so each row passes through the same UTF-8
    // step as a real caller.
    const QString actual = test::appErrorMessage([&] { BackupEnvelope::open(text, password.toUtf8()); });
    if (message.isEmpty()) {
        QVERIFY2(actual.startsWith(QLatin1String("Invalid JSON")), qPrintable(actual));
    } else {
        QCOMPARE(actual, message);
    }
}

void TestBackupEnvelope::sizeLimits() {
    // One byte over the limit fails before any key is derived.
    const QByteArray tooLarge(BackupEnvelope::maxPlaintextBytes + 1, 'x');
    QCOMPARE(test::appErrorMessage([&] { BackupEnvelope::seal(tooLarge, nonBmpPassword.toUtf8()); }),
             QStringLiteral("Backup too large"));
    QByteArray oversizedFile = m_sealed;
    // The old tag no longer fits this ciphertext, yet the expected message is not the one for a
    // wrong password: the size must be refused before the tag is checked.
    oversizedFile.replace(member(m_sealed, "ciphertext"), tooLarge.toBase64());
    QCOMPARE(test::appErrorMessage([&] { BackupEnvelope::open(oversizedFile, nonBmpPassword.toUtf8()); }),
             QStringLiteral("Invalid backup"));

    // Exactly at the limit is accepted.
    const QByteArray atLimit(BackupEnvelope::maxPlaintextBytes, 'x');
    const QByteArray sealed = BackupEnvelope::seal(atLimit, nonBmpPassword.toUtf8());
    // Shows that the limit is inclusive, and that it counts plaintext bytes and not the longer
    // Base64 text.
    QCOMPARE(QByteArray::fromBase64(member(sealed, "ciphertext")).size(), BackupEnvelope::maxPlaintextBytes);
}

void TestBackupEnvelope::independentImplementationReadsOurFile() {
    const QString passwordFile = m_dir.filePath(QStringLiteral("password-ours"));
    const QString backupFile = m_dir.filePath(QStringLiteral("ours.svbackup"));
    const QString plainFile = m_dir.filePath(QStringLiteral("ours.json"));
    test::TempDataDir::writeFile(passwordFile, nonBmpPassword.toUtf8());
    test::TempDataDir::writeFile(backupFile, m_sealed);
    // The arguments are the mode, the password file, the input and the output. The helper returns
    // an empty text on success, otherwise the reason, which the next line prints.
    const QString failure =
        test::runBackupInterop({QStringLiteral("decrypt"), passwordFile, backupFile, plainFile});
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    QFile result(plainFile);
    QVERIFY(result.open(QIODevice::ReadOnly));
    // Compared byte for byte, so a script that reformatted the JSON or changed its encoding would
    // fail too.
    QCOMPARE(result.readAll(), m_plaintext);
}

void TestBackupEnvelope::ourReaderReadsIndependentFile() {
    const QString passwordFile = m_dir.filePath(QStringLiteral("password-theirs"));
    const QString plainFile = m_dir.filePath(QStringLiteral("theirs.json"));
    const QString backupFile = m_dir.filePath(QStringLiteral("theirs.svbackup"));
    // Also has a character outside the BMP, so both sides must turn the password into the same
    // UTF-8 bytes to derive the same key.
    const QString password = QString::fromUtf8("ein anderes Passwort \xF0\x9F\x94\x90");
    test::TempDataDir::writeFile(passwordFile, password.toUtf8());
    test::TempDataDir::writeFile(plainFile, m_plaintext);
    const QString failure =
        test::runBackupInterop({QStringLiteral("encrypt"), passwordFile, plainFile, backupFile});
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    QFile backup(backupFile);
    QVERIFY(backup.open(QIODevice::ReadOnly));
    QCOMPARE(BackupEnvelope::open(backup.readAll(), password.toUtf8()), m_plaintext);
}

void TestBackupEnvelope::codePoints_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<qsizetype>("count");
    // The counts are cast because Qt Test requires the exact type of the column; a plain int would
    // not match qsizetype.
    QTest::newRow("empty") << QString() << qsizetype(0);
    QTest::newRow("latin") << QStringLiteral("abcdefghijk") << qsizetype(11);
    QTest::newRow("outside the BMP") << nonBmpPassword << qsizetype(12);
    // The letter keeps the high and the low surrogate apart, so they form no pair and the result
    // is 3. Side by side they would count as one.
    QTest::newRow("lone surrogates count once each")
        << (QString(QChar(0xD83D)) + QStringLiteral("a") + QChar(0xDD11)) << qsizetype(3);
}

void TestBackupEnvelope::codePoints() {
    QFETCH(QString, text);
    QFETCH(qsizetype, count);
    QCOMPARE(BackupEnvelope::codePointCount(text), count);
}

QTEST_GUILESS_MAIN(TestBackupEnvelope)
#include "tst_backup_envelope.moc"
