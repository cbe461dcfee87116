/*
 * Checks the password rule twice for each row: through the static acceptable() and through
 * submit() on a form, which must agree. A refused submit sets an error key and signals it once;
 * reset() clears the key. The confirm flag switches between the export rule and the looser restore
 * rule.
 */
#include "features/settings/presentation/backup_password_form.h"

#include "support/backup_fixtures.h"

#include <QSignalSpy>
#include <QTest>

using namespace solvanta;

// The password dialog's rule counts code points, not UTF-16 units, and only the export asks for
// length and repetition.
class BackupPasswordFormTest : public QObject {
    Q_OBJECT
private slots:
    void rule_data() {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("repeat");
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<bool>("accepted");
        const QString twelve = test::nonBmpBackupPassword();
        // Eight characters of one unit and four of two make 16. Cutting two units below therefore
        // removes one whole character and leaves 8 + 3 * 2 = 14.
        QCOMPARE(twelve.size(), 16);
        // Eleven code points in fourteen UTF-16 units: too short, though longer than 12 units.
        const QString eleven = twelve.left(twelve.size() - 2);
        QTest::newRow("12 code points, 4 outside the BMP") << twelve << twelve << true << true;
        QTest::newRow("11 code points in 14 units") << eleven << eleven << true << false;
        QTest::newRow("repeat differs") << twelve << twelve + QLatin1Char('!') << true << false;
        QTest::newRow("empty") << QString() << QString() << true << false;
        // Without confirm the repeat is ignored, so it may stay empty.
        QTest::newRow("restore: any non-empty") << QStringLiteral("x") << QString() << false << true;
        QTest::newRow("restore: empty") << QString() << QString() << false << false;
    }
    void rule() {
        QFETCH(QString, password);
        QFETCH(QString, repeat);
        QFETCH(bool, confirm);
        QFETCH(bool, accepted);
        QCOMPARE(BackupPasswordForm::acceptable(password, repeat, confirm), accepted);

        BackupPasswordForm form;
        form.setConfirm(confirm);
        QSignalSpy errors(&form, &BackupPasswordForm::errorKeyChanged);
        QCOMPARE(form.submit(password, repeat), accepted);
        QCOMPARE(form.errorKey(), accepted ? QString() : QStringLiteral("backupPasswordInvalid"));
        // A new form has no error, so an accepted password changes nothing and must not signal.
        QCOMPARE(errors.size(), accepted ? 0 : 1);
        form.reset();
        QVERIFY(form.errorKey().isEmpty());
    }
};

QTEST_GUILESS_MAIN(BackupPasswordFormTest)
#include "tst_backup_password_form.moc"
