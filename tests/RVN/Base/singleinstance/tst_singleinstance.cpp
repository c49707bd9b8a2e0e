#include <QProcess>
#include <QUuid>
#include <QtTest>

#include <memory>

namespace {
// One start of the probe program; holding instances keep their guard until released.
class Instance
{
public:
    Instance(const QString &key, bool hold)
    {
        QStringList args {key};
        if (hold)
            args << QStringLiteral("hold");
        process.start(QStringLiteral(INSTANCE_PROBE), args);
    }
    QByteArray answer()
    {
        if (!process.waitForStarted() || !process.waitForReadyRead(10000))
            return "no answer";
        return process.readLine().trimmed();
    }
    // Ends normally: the guard's destructor runs.
    bool release()
    {
        process.closeWriteChannel();
        return process.waitForFinished(10000) && process.exitStatus() == QProcess::NormalExit;
    }
    // Ends without any clean-up.
    bool kill()
    {
        process.kill();
        return process.waitForFinished(10000) && process.exitStatus() == QProcess::CrashExit;
    }
    QProcess process;
};

QString freshKey()
{
    return QStringLiteral("YDK-test-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
}
} // namespace

class tst_SingleInstance : public QObject
{
    Q_OBJECT
private slots:
    void secondStartRefusedWhileFirstRuns();
    void newStartRunsAfterFirstEnds_data();
    void newStartRunsAfterFirstEnds();
    void keysAreIndependent();
};

void tst_SingleInstance::secondStartRefusedWhileFirstRuns()
{
    const QString key = freshKey();
    Instance first(key, true);
    QCOMPARE(first.answer(), QByteArray("alone"));
    Instance second(key, false);
    QCOMPARE(second.answer(), QByteArray("running"));
    QVERIFY(second.process.waitForFinished());
    // The refused start takes nothing away from the first: a third is refused too.
    Instance third(key, false);
    QCOMPARE(third.answer(), QByteArray("running"));
    QVERIFY(first.release());
}

void tst_SingleInstance::newStartRunsAfterFirstEnds_data()
{
    QTest::addColumn<bool>("killed");
    QTest::newRow("first ends normally") << false;
    QTest::newRow("first killed with SIGKILL") << true;
}

void tst_SingleInstance::newStartRunsAfterFirstEnds()
{
    QFETCH(bool, killed);
    const QString key = freshKey();
    {
        Instance first(key, true);
        QCOMPARE(first.answer(), QByteArray("alone"));
        QVERIFY(killed ? first.kill() : first.release());
    }
    Instance next(key, true);
    QCOMPARE(next.answer(), QByteArray("alone"));
    // And the new one guards again.
    Instance refused(key, false);
    QCOMPARE(refused.answer(), QByteArray("running"));
    QVERIFY(next.kill());
    Instance afterSecondKill(key, false);
    QCOMPARE(afterSecondKill.answer(), QByteArray("alone"));
}

void tst_SingleInstance::keysAreIndependent()
{
    Instance a(freshKey(), true);
    Instance b(freshKey(), true);
    QCOMPARE(a.answer(), QByteArray("alone"));
    QCOMPARE(b.answer(), QByteArray("alone"));
    QVERIFY(a.release());
    QVERIFY(b.release());
}

QTEST_GUILESS_MAIN(tst_SingleInstance)
#include "tst_singleinstance.moc"
