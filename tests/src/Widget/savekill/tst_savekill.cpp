// Saving survives being killed: helper processes save a table in a loop (sometimes ending with
// the container's final upload) and are killed with SIGKILL at seeded random moments. After
// every kill the table's files are whole and at the last reported version or the next, and an
// upload pass brings the service's copy to the edit file's version. Four helpers run at once,
// each on a project of its own (a project is saved by one program at a time).
#include "CellControl.h"
#include "CellDocument.h"
#include "DocumentStore.h"
#include "ProgramFolder.h"
#include "QAxWidget.h"
#include "ServiceDouble.h"
#include "YDKConstants.h"
#include "YDKProject.h"
#include "YDKSaveTempFile.h"
#include "YDKSynchronousExcelThread.h"
#include "YDKTableFile.h"

#include <QDir>
#include <QDirIterator>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

const QString kHelper = QStringLiteral(SAVEKILL_HELPER);
const QString kTemplate = QStringLiteral(YDK_TEMPLATE_DIR "/demo-tpl-05.ydk");
// 60 kills keep the suite quick; YDK_SAVEKILL_RUNS asks for a longer run (200 and more).
int killCount()
{
    const int runs = qEnvironmentVariableIntValue("YDK_SAVEKILL_RUNS");
    return runs > 0 ? runs : 60;
}
constexpr int kHelpers = 4;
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

// One helper's project and its current run.
struct Lane
{
    QString projectId;
    QString tableId;
    std::unique_ptr<YDKProject> project;
    std::unique_ptr<YDKSynchronousExcelThread> thread;
    std::unique_ptr<QProcess> helper;
    QProcessEnvironment env;
    int version = 0; // what the edit file held when the run started
    bool early = false; // the kill is timed from the start, not from the first save
    int killAfterMs = 0;
    qint64 firstSaveMs = -1;
    QElapsedTimer clock;
    QByteArray output;

    QString edit() const { return project->editPath() + tableId + QStringLiteral(".ydk"); }
    QString cache() const { return project->cachePath() + tableId + QStringLiteral(".ydk"); }
    // The last version the helper reported, or the starting one.
    int lastReported() const
    {
        int last = version;
        for (const QByteArray &line : output.split('\n')) {
            if (line.startsWith("saved "))
                last = line.mid(6).toInt();
        }
        return last;
    }
};

} // namespace

class tst_SaveKill : public QObject
{
    Q_OBJECT

private slots:
    void killedWhileSaving();

private:
    void start(Lane &lane, QRandomGenerator &random);
    // Checks the lane's files after its helper ended, then runs an upload pass.
    void check(Lane &lane, const QString &where);

    ServiceDouble m_double;
    DocumentStore m_store;
    QString m_folder;
    int m_finals = 0;
    int m_afterSave = 0;
};

void tst_SaveKill::start(Lane &lane, QRandomGenerator &random)
{
    QStringList args {m_folder, lane.projectId, lane.tableId};
    if (random.bounded(4) == 0) {
        args << QStringLiteral("final") << QString::number(random.bounded(4));
        ++m_finals;
    }
    // Mostly while it saves, sometimes while it starts or opens the table.
    lane.early = random.bounded(8) == 0;
    lane.killAfterMs = lane.early ? random.bounded(400) : random.bounded(80);
    lane.firstSaveMs = -1;
    lane.output.clear();
    lane.helper = std::make_unique<QProcess>();
    lane.helper->setProcessEnvironment(lane.env);
    lane.clock.start();
    lane.helper->start(kHelper, args);
}

void tst_SaveKill::check(Lane &lane, const QString &where)
{
    const int last = lane.lastReported();
    if (last != lane.version)
        ++m_afterSave;
    for (const QString &folder : {lane.project->editPath(), lane.project->cachePath()}) {
        for (const QString &name : QDir(folder).entryList({QStringLiteral("*.ydk")}, QDir::Files))
            QVERIFY2(versionOf(contents(folder + name)) >= 0, qPrintable(where + ": " + folder + name));
    }
    const int edited = versionOf(contents(lane.edit()));
    QVERIFY2(edited == last || edited == last + 1, qPrintable(where + QStringLiteral(": edit %1").arg(edited)));
    if (QFile::exists(lane.cache())) {
        const int queued = versionOf(contents(lane.cache()));
        QVERIFY2(queued == last || queued == last + 1, qPrintable(where + QStringLiteral(": cache %1").arg(queued)));
    }
    lane.thread->start();
    QTRY_VERIFY_WITH_TIMEOUT(lane.thread->isFinished(), 10000);
    const QByteArray newest = contents(lane.edit());
    QVERIFY2(versionOf(newest) >= edited, qPrintable(where));
    QVERIFY2(m_store.table(lane.tableId)->file == newest, qPrintable(where + ": the service's copy differs"));
    lane.version = versionOf(newest);
}

void tst_SaveKill::killedWhileSaving()
{
    QVERIFY(QFile::exists(kHelper));
    CellControl::registerControl();
    QVERIFY(m_double.start());
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    m_folder = dir.path();
    platform::setProgramFolderOverride(m_folder);
    qputenv(serviceUrlVariable(YDKService::Document).toLatin1().constData(), m_double.document().baseUrl().toLatin1());
    QByteArray document, config;
    QVERIFY(readTableFile(kTemplate, document, config));

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(serviceUrlVariable(YDKService::Document), m_double.document().baseUrl());
    Lane lanes[kHelpers];
    for (int i = 0; i < kHelpers; ++i) {
        Lane &lane = lanes[i];
        lane.projectId = QStringLiteral("p%1").arg(i + 1);
        lane.tableId = QStringLiteral("t%1").arg(i + 1);
        DocumentStore::Project project;
        project.id = lane.projectId;
        project.userId = QStringLiteral("u1");
        m_store.addProject(project);
        DocumentStore::Table table;
        table.id = lane.tableId;
        table.projectId = project.id;
        table.file = "old";
        m_store.addTable(table);
        YDKProjectInfo info;
        info.userId = QStringLiteral("u1");
        info.proId = lane.projectId;
        lane.project = std::make_unique<YDKProject>(info);
        lane.thread = std::make_unique<YDKSynchronousExcelThread>(lane.project.get());
        QVERIFY(writeTableFile(document, config, lane.edit()));
        // The control's temporary save file is per program; each helper gets its own.
        const QString tmp = m_folder + QStringLiteral("/tmp%1").arg(i);
        QVERIFY(QDir().mkpath(tmp));
        lane.env = env;
        lane.env.insert(QStringLiteral("TMPDIR"), tmp);
    }
    m_store.install(m_double.document());

    QRandomGenerator random(kSeed);
    int started = 0, ended = 0;
    for (Lane &lane : lanes) {
        start(lane, random);
        ++started;
    }
    QElapsedTimer total;
    total.start();
    const int kKills = killCount();
    while (ended < kKills) {
        QVERIFY2(total.elapsed() < 120000, "the helpers stopped making progress");
        QTest::qWait(1); // the double answers final uploads meanwhile
        for (int i = 0; i < kHelpers; ++i) {
            Lane &lane = lanes[i];
            if (!lane.helper)
                continue;
            lane.output += lane.helper->readAllStandardOutput();
            if (lane.firstSaveMs < 0 && lane.output.contains("saved "))
                lane.firstSaveMs = lane.clock.elapsed();
            const bool due = lane.early
                ? lane.clock.elapsed() >= lane.killAfterMs
                : lane.firstSaveMs >= 0 && lane.clock.elapsed() >= lane.firstSaveMs + lane.killAfterMs;
            const bool done = lane.helper->state() == QProcess::NotRunning;
            if (!due && !done)
                continue;
            if (!done) {
                lane.helper->kill();
                QVERIFY(lane.helper->waitForFinished(10000));
            } else
                QVERIFY2(lane.helper->exitCode() == 0, lane.helper->readAllStandardError().constData());
            lane.output += lane.helper->readAllStandardOutput();
            const QString where = QStringLiteral("kill %1 (%2, %3 ms %4), last reported %5")
                                      .arg(ended)
                                      .arg(lane.tableId)
                                      .arg(lane.killAfterMs)
                                      .arg(lane.early ? "after the start" : "after the first save")
                                      .arg(lane.lastReported());
            check(lane, where);
            if (QTest::currentTestFailed())
                return;
            ++ended;
            lane.helper.reset();
            if (started < kKills) {
                start(lane, random);
                ++started;
            }
        }
    }
    int versions = 0;
    for (const Lane &lane : lanes)
        versions += lane.version;
    qInfo("%d kills (%d runs with the final upload, %d after a reported save), seed %u, %d versions saved", kKills,
        m_finals, m_afterSave, kSeed, versions);
    QVERIFY(m_afterSave > kKills / 2);

    // A later start of each helper's program clears what the kills left of the control's plain
    // documents: nothing is left in any temporary folder.
    const QByteArray oldTmp = qgetenv("TMPDIR");
    for (const Lane &lane : lanes) {
        const QString tmp = lane.env.value(QStringLiteral("TMPDIR"));
        qputenv("TMPDIR", QFile::encodeName(tmp));
        YDKSaveTempFile::removeLeftovers();
        QStringList left;
        QDirIterator it(tmp, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (it.hasNext())
            left << it.next();
        QCOMPARE(left, QStringList());
    }
    qputenv("TMPDIR", oldTmp);
    platform::setProgramFolderOverride(QString());
}

QTEST_MAIN(tst_SaveKill)
#include "tst_savekill.moc"
