// Replacing the common positions survives being killed: the dialog runs in a helper process that
// replaces 9 positions by 21 and is killed (SIGKILL) when the service receives its delete or its
// k-th create. After the next start of the helper the service holds exactly the old list or
// exactly the new one.
#include "DocumentStore.h"
#include "ProgramFolder.h"
#include "ServiceDouble.h"
#include "YDKConstants.h"
#include "YDKPositionReplacement.h"

#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <memory>

namespace {

const QString kHelper = QStringLiteral(POSITIONSKILL_HELPER);
const QString kProject = QStringLiteral("proj-kill");
const QString kCreatePath = QStringLiteral("/api/v2/interface/createPosition");
const QString kDeletePath = QStringLiteral("/api/v2/interface/delPosition/all");

// kind:name, in the order the dialog lists (and sends) them.
QStringList positions(int floors, int segments, int elements, const QString &prefix)
{
    QStringList list;
    for (int i = 1; i <= floors; ++i)
        list << QStringLiteral("floor:%1楼层%2").arg(prefix).arg(i);
    for (int i = 1; i <= segments; ++i)
        list << QStringLiteral("pipeline:%1段%2").arg(prefix).arg(i);
    for (int i = 1; i <= elements; ++i)
        list << QStringLiteral("element:%1构件%2").arg(prefix).arg(i);
    return list;
}

const QStringList kOld = positions(3, 3, 3, QStringLiteral("旧"));
const QStringList kNew = positions(10, 6, 5, QStringLiteral("新"));

QJsonObject positionObject(const QString &kindAndName)
{
    return {{"floor", kindAndName.section(QLatin1Char(':'), 0, 0)}, {"isParent", "false"},
        {"name", kindAndName.section(QLatin1Char(':'), 1)}};
}

DoubleHttpResponse jsonReply(const QJsonObject &object)
{
    return DoubleHttpResponse::withBody(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

} // namespace

class tst_PositionsKill : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void killedWhileReplacing_data();
    void killedWhileReplacing();
    void savedElsewhereAfterTheKill_data();
    void savedElsewhereAfterTheKill();

private:
    QStringList stored() const;
    // Runs the helper to its end; its output.
    QByteArray runHelper(const QStringList &args, const QString &folder = QString());
    void answerPositions(int killAtCall, bool storedBeforeKill);
    QByteArray saveKilledAt(int killAtCall, bool storedBeforeKill);

    ServiceDouble m_double;
    DocumentStore m_store;
    QTemporaryDir m_folder;
    QProcessEnvironment m_env;
    std::unique_ptr<QProcess> m_helper;
    int m_calls = 0;
    bool m_killed = false;
};

void tst_PositionsKill::initTestCase()
{
    QVERIFY(QFile::exists(kHelper));
    QVERIFY(m_folder.isValid());
    QVERIFY(m_double.start());
    DocumentStore::Project project;
    project.id = kProject;
    m_store.addProject(project);
    m_store.install(m_double.document());
    platform::setProgramFolderOverride(m_folder.path());
    m_env = QProcessEnvironment::systemEnvironment();
    m_env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    m_env.insert(serviceUrlVariable(YDKService::Document), m_double.document().baseUrl());
}

void tst_PositionsKill::cleanupTestCase()
{
    platform::setProgramFolderOverride(QString());
}

QStringList tst_PositionsKill::stored() const
{
    QStringList list;
    for (const QJsonObject &position : m_store.commonPositions(kProject))
        list << position.value(QLatin1String("floor")).toString() + QLatin1Char(':')
                + position.value(QLatin1String("name")).toString();
    return list;
}

// folder: the helper's program folder, that of this computer when empty.
QByteArray tst_PositionsKill::runHelper(const QStringList &args, const QString &folder)
{
    m_helper = std::make_unique<QProcess>();
    m_helper->setProcessEnvironment(m_env);
    m_helper->start(kHelper, QStringList {folder.isEmpty() ? m_folder.path() : folder, kProject} + args);
    // The double answers in this process: wait while serving it, without the pauses of a
    // polling wait between its requests.
    QEventLoop loop;
    connect(m_helper.get(), QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), &loop, &QEventLoop::quit);
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    if (m_helper->state() != QProcess::NotRunning)
        loop.exec();
    return m_helper->readAllStandardOutput();
}

// The store's own answers, with a kill of the helper at the given call (0: the delete, k: the
// k-th create), which then never gets its answer; storedBeforeKill applies that call first.
void tst_PositionsKill::answerPositions(int killAtCall, bool storedBeforeKill)
{
    m_calls = 0;
    m_killed = false;
    auto killHere = [this] {
        m_killed = true;
        m_helper->kill();
        m_helper->waitForFinished(10000);
        return DoubleHttpResponse::silent();
    };
    m_double.document().setHandler(kDeletePath, [=](const DocumentCall &) {
        if (!m_killed && killAtCall == 0 && storedBeforeKill)
            m_store.setCommonPositions(kProject, {});
        if (!m_killed && killAtCall == 0)
            return killHere();
        m_store.setCommonPositions(kProject, {});
        return jsonReply({{"state", "200"}});
    });
    m_double.document().setHandler(kCreatePath, [=](const DocumentCall &call) {
        const bool killNow = !m_killed && ++m_calls == killAtCall;
        if (!killNow || storedBeforeKill) {
            QList<QJsonObject> list = m_store.commonPositions(kProject);
            list.append(QJsonDocument::fromJson(call.request.formValue(QStringLiteral("json")).toUtf8()).object());
            m_store.setCommonPositions(kProject, list);
        }
        if (killNow)
            return killHere();
        return jsonReply({{"state", "200"}, {"contactid", "c"}});
    });
}

// The old list on the service, no note, and a save of the new list killed at the given call;
// the helper's output.
QByteArray tst_PositionsKill::saveKilledAt(int killAtCall, bool storedBeforeKill)
{
    QList<QJsonObject> old;
    for (const QString &position : kOld)
        old << positionObject(position);
    m_store.setCommonPositions(kProject, old);
    QFile::remove(YDKPositionReplacement::notePath(kProject));
    answerPositions(killAtCall, storedBeforeKill);
    return runHelper(QStringList(QStringLiteral("save")) + kNew);
}

void tst_PositionsKill::killedWhileReplacing_data()
{
    QTest::addColumn<int>("killAtCall");
    QTest::addColumn<bool>("storedBeforeKill");
    QTest::newRow("at the delete, not done") << 0 << false;
    QTest::newRow("at the delete, done") << 0 << true;
    for (int k = 1; k <= kNew.size(); ++k) {
        // Odd calls die before the service stores the position, even ones after.
        const bool done = k % 2 == 0;
        QTest::addRow("at create %d, %s", k, done ? "stored" : "not stored") << k << done;
    }
}

void tst_PositionsKill::killedWhileReplacing()
{
    QFETCH(int, killAtCall);
    QFETCH(bool, storedBeforeKill);
    const QByteArray saving = saveKilledAt(killAtCall, storedBeforeKill);
    QCOMPARE(m_helper->state(), QProcess::NotRunning);
    QVERIFY2(m_killed, saving.constData());
    QCOMPARE(m_helper->exitStatus(), QProcess::CrashExit);
    // Killed half way: neither list is whole on the service.
    QVERIFY(stored() != kOld || killAtCall == 0);
    QVERIFY(stored() != kNew);

    // The next start.
    const QByteArray opening = runHelper({QStringLiteral("open")});
    QCOMPARE(m_helper->state(), QProcess::NotRunning);
    QCOMPARE(m_helper->exitStatus(), QProcess::NormalExit);
    QVERIFY2(opening.endsWith("done\n"), opening.constData());
    QVERIFY2(!opening.contains("box:"), opening.constData());
    const QStringList now = stored();
    QVERIFY2(now == kOld || now == kNew, qPrintable(now.join(QLatin1Char(' '))));
    QVERIFY(!QFile::exists(YDKPositionReplacement::notePath(kProject)));
}

void tst_PositionsKill::savedElsewhereAfterTheKill_data()
{
    QTest::addColumn<int>("killAtCall");
    QTest::addColumn<bool>("storedBeforeKill");
    QTest::newRow("at the delete, done") << 0 << true;
    QTest::newRow("at create 5, stored") << 5 << true;
    QTest::newRow("at the last create, not stored") << int(kNew.size()) << false;
}

// Killed half way on this computer; before it starts again, another computer saves its own
// list. The next start here keeps that list, drops the note and says so once.
void tst_PositionsKill::savedElsewhereAfterTheKill()
{
    QFETCH(int, killAtCall);
    QFETCH(bool, storedBeforeKill);
    saveKilledAt(killAtCall, storedBeforeKill);
    QVERIFY(m_killed);
    QVERIFY(QFile::exists(YDKPositionReplacement::notePath(kProject)));

    const QStringList elsewhere = positions(2, 1, 1, QStringLiteral("别处"));
    QTemporaryDir otherComputer;
    QVERIFY(otherComputer.isValid());
    const QByteArray saving = runHelper(QStringList(QStringLiteral("save")) + elsewhere, otherComputer.path());
    QVERIFY2(saving == "done\n", saving.constData());
    QCOMPARE(stored(), elsewhere);

    const QByteArray opening = runHelper({QStringLiteral("open")});
    QCOMPARE(opening,
        QByteArray("box: 上次未完成的常用部位保存已放弃：其间常用部位已在别处修改，现保留修改后的部位\ndone\n"));
    QCOMPARE(stored(), elsewhere);
    QVERIFY(!QFile::exists(YDKPositionReplacement::notePath(kProject)));
    QCOMPARE(runHelper({QStringLiteral("open")}), QByteArray("done\n"));
    QCOMPARE(stored(), elsewhere);
}

QTEST_MAIN(tst_PositionsKill)
#include "tst_positionskill.moc"
