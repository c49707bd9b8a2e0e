// Saving survives being killed: a helper process saves a table in a loop (sometimes ending
// with the container's final upload) and is killed with SIGKILL at seeded random moments.
// After every kill the table's files are whole and at the last reported version or the next,
// and an upload pass brings the service's copy to the edit file's version.
#include "CellControl.h"
#include "CellDocument.h"
#include "DocumentStore.h"
#include "ProgramFolder.h"
#include "QAxWidget.h"
#include "ServiceDouble.h"
#include "YDKConstants.h"
#include "YDKProject.h"
#include "YDKSynchronousExcelThread.h"
#include "YDKTableFile.h"

#include <QDir>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QString kHelper = QStringLiteral(SAVEKILL_HELPER);
const QString kTemplate = QStringLiteral(YDK_TEMPLATE_DIR "/demo-tpl-05.ydk");
constexpr int kKills = 200;
constexpr quint32 kSeed = 20261212;

QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The version number in the table's bytes; -1 when they are not a whole table that loads.
int versionOf(const QByteArray &fileBytes)
{
    QByteArray document, config;
    CellWorkbook book;
    if (!decodeTableFileBytes(fileBytes, document, config) || !CellDocument::load(document, &book))
        return -1;
    QAxWidget control(kCellControlClassId);
    if (control.dynamicCall("ReadFromBuffer(QVariant)", QVariant(document)).toInt() < 1)
        return -1;
    return control.dynamicCall("GetCellString(int, int, int)", 2, 2, 0).toString().mid(1).toInt();
}

} // namespace

class tst_SaveKill : public QObject
{
    Q_OBJECT

private slots:
    void killedWhileSaving();

private:
    ServiceDouble m_double;
};

void tst_SaveKill::killedWhileSaving()
{
    QVERIFY(QFile::exists(kHelper));
    CellControl::registerControl();
    QVERIFY(m_double.start());
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    platform::setProgramFolderOverride(dir.path());
    qputenv(serviceUrlVariable(YDKService::Document).toLatin1().constData(), m_double.document().baseUrl().toLatin1());
    DocumentStore store;
    DocumentStore::Project project;
    project.id = QStringLiteral("p1");
    project.userId = QStringLiteral("u1");
    store.addProject(project);
    DocumentStore::Table table;
    table.id = QStringLiteral("t1");
    table.projectId = project.id;
    table.file = "old";
    store.addTable(table);
    store.install(m_double.document());

    YDKProjectInfo info;
    info.userId = QStringLiteral("u1");
    info.proId = QStringLiteral("p1");
    YDKProject ydkProject(info);
    const QString edit = ydkProject.editPath() + QStringLiteral("t1.ydk");
    const QString cache = ydkProject.cachePath() + QStringLiteral("t1.ydk");
    QByteArray document, config;
    QVERIFY(readTableFile(kTemplate, document, config));
    QVERIFY(writeTableFile(document, config, edit));
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("tmp")));

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TMPDIR"), dir.path() + QStringLiteral("/tmp"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(serviceUrlVariable(YDKService::Document), m_double.document().baseUrl());

    QRandomGenerator random(kSeed);
    YDKSynchronousExcelThread thread(&ydkProject);
    int version = versionOf(contents(edit));
    QCOMPARE(version, 0);
    // How long the helper takes to its first save, to aim most kills at the saves.
    int readyMs = 0;
    {
        QProcess helper;
        helper.setProcessEnvironment(env);
        QElapsedTimer clock;
        clock.start();
        helper.start(kHelper, {dir.path(), QStringLiteral("t1"), QStringLiteral("final"), QStringLiteral("1")});
        QVERIFY(helper.waitForReadyRead(10000));
        readyMs = int(clock.elapsed());
        QVERIFY(helper.waitForFinished(10000));
        QCOMPARE(helper.exitCode(), 0);
        QCOMPARE(helper.readAllStandardOutput(), QByteArray("saved 1\nsaved 2\n"));
        QCOMPARE(versionOf(contents(edit)), 2);
        QCOMPARE(store.table(QStringLiteral("t1"))->file, contents(edit));
        QVERIFY(!QFile::exists(cache));
        version = 2;
    }
    int finals = 0, reportedRuns = 0;
    for (int kill = 0; kill < kKills; ++kill) {
        const bool final = random.bounded(4) == 0;
        QStringList args {dir.path(), QStringLiteral("t1")};
        if (final) {
            args << QStringLiteral("final") << QString::number(random.bounded(4));
            ++finals;
        }
        // Mostly while it saves, sometimes while it starts or opens the table.
        const int delay = random.bounded(4) == 0 ? random.bounded(readyMs) : readyMs + random.bounded(60);
        QProcess helper;
        helper.setProcessEnvironment(env);
        helper.start(kHelper, args);
        QVERIFY(helper.waitForStarted(5000));
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < delay && helper.state() == QProcess::Running)
            QTest::qWait(1); // the double answers meanwhile
        helper.kill();
        QVERIFY(helper.waitForFinished(5000));
        const QList<QByteArray> lines = helper.readAllStandardOutput().split('\n');
        int last = version;
        for (const QByteArray &line : lines) {
            if (line.startsWith("saved "))
                last = line.mid(6).toInt();
        }
        if (last != version)
            ++reportedRuns;

        const QString where = QStringLiteral("kill %1 after %2 ms, last reported %3").arg(kill).arg(delay).arg(last);
        for (const QString &folder : {ydkProject.editPath(), ydkProject.cachePath()}) {
            for (const QString &name : QDir(folder).entryList({QStringLiteral("*.ydk")}, QDir::Files))
                QVERIFY2(versionOf(contents(folder + name)) >= 0, qPrintable(where + ": " + folder + name));
        }
        const int edited = versionOf(contents(edit));
        QVERIFY2(edited == last || edited == last + 1, qPrintable(where + QStringLiteral(": edit %1").arg(edited)));
        if (QFile::exists(cache)) {
            const int queued = versionOf(contents(cache));
            QVERIFY2(
                queued == last || queued == last + 1, qPrintable(where + QStringLiteral(": cache %1").arg(queued)));
        }

        thread.start();
        QTRY_VERIFY_WITH_TIMEOUT(thread.isFinished(), 10000);
        const QByteArray newest = contents(edit);
        QVERIFY2(versionOf(newest) >= edited, qPrintable(where));
        QVERIFY2(store.table(QStringLiteral("t1"))->file == newest, qPrintable(where + ": service copy differs"));
        version = versionOf(newest);
    }
    qInfo("%d kills (%d with the final upload, %d after a reported save), seed %u, first save after %d ms, last "
          "version %d",
        kKills, finals, reportedRuns, kSeed, readyMs, version);
    QVERIFY(version > kKills / 2);
    platform::setProgramFolderOverride(QString());
}

QTEST_MAIN(tst_SaveKill)
#include "tst_savekill.moc"
