// Moving a contact to another role survives being killed: the contacts editor runs in a helper
// process and is killed (SIGKILL) right after the service handled its k-th request, for every k
// of the save. After the next opening the service lists the contact under exactly one role, the
// old or the new one, and the other contacts as they were.
#include "DocumentStore.h"
#include "ProgramFolder.h"
#include "ServiceDouble.h"
#include "YDKConstants.h"
#include "YDKContactMove.h"

#include <QEventLoop>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <algorithm>
#include <memory>

namespace {

const QString kHelper = QStringLiteral(CONTACTMOVE_HELPER);
const QString kProject = QStringLiteral("proj-move");

QJsonObject entry(const QString &id, const QString &type, const QString &role, const QString &name)
{
    return {{"cantactId", id}, {"comType", type}, {"company", QStringLiteral("甲公司")}, {"contactName", name},
        {"isDefault", false}, {"position", role}, {"phone", "138"}, {"memo", ""}, {"order_index", "0"}, {"tagName", ""},
        {"isChanged", false}, {"Mail", ""}, {"QQ", ""}, {"isDel", false}};
}

const QStringList kOld {QStringLiteral("张三/项目经理"), QStringLiteral("李四/总监理工程师")};
const QStringList kNew {QStringLiteral("张三/试验员"), QStringLiteral("李四/总监理工程师")};

} // namespace

class tst_ContactMove : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void killedWhileMoving_data();
    void killedWhileMoving();

private:
    void reset();
    // The live contacts as "name/role", sorted.
    QStringList listed() const;
    // Runs the helper to its end, killing it right after the service handled its request number
    // killAt (0: never); the number of requests the service handled from it, and its output.
    int runHelper(const QStringList &args, int killAt, QByteArray *output);

    ServiceDouble m_double;
    std::unique_ptr<DocumentStore> m_store;
    QTemporaryDir m_folder;
    QProcessEnvironment m_env;
    int m_saveRequests = 0;
};

void tst_ContactMove::initTestCase()
{
    QVERIFY(QFile::exists(kHelper));
    QVERIFY(m_folder.isValid());
    QVERIFY(m_double.start());
    platform::setProgramFolderOverride(m_folder.path());
    m_env = QProcessEnvironment::systemEnvironment();
    m_env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    m_env.insert(serviceUrlVariable(YDKService::Document), m_double.document().baseUrl());
    // A whole save, to learn how many requests it makes.
    reset();
    QByteArray output;
    m_saveRequests = runHelper({QStringLiteral("save"), QStringLiteral("张三"), QStringLiteral("试验员")}, 0, &output);
    QVERIFY2(output == "done\n", output.constData());
    QCOMPARE(listed(), kNew);
    QVERIFY(m_saveRequests >= 3);
}

void tst_ContactMove::cleanupTestCase()
{
    platform::setProgramFolderOverride(QString());
}

void tst_ContactMove::reset()
{
    // What the last row's killed helper sent and the double has not read yet is answered
    // from that row's store.
    m_double.serveArrived();
    m_store = std::make_unique<DocumentStore>();
    DocumentStore::Project project;
    project.id = kProject;
    m_store->addProject(project);
    m_store->addContact(kProject,
        entry(QStringLiteral("c1"), QStringLiteral("施工单位"), QStringLiteral("项目经理"), QStringLiteral("张三")));
    m_store->addContact(kProject,
        entry(
            QStringLiteral("c2"), QStringLiteral("监理单位"), QStringLiteral("总监理工程师"), QStringLiteral("李四")));
    m_store->install(m_double.document());
    QFile::remove(YDKContactMove::notePath(kProject));
}

QStringList tst_ContactMove::listed() const
{
    QStringList contacts;
    for (const DocumentStore::Contact &c : m_store->contacts()) {
        if (!c.entry.value(QLatin1String("isDel")).toBool())
            contacts << c.entry.value(QLatin1String("contactName")).toString() + QLatin1Char('/')
                    + c.entry.value(QLatin1String("position")).toString();
    }
    std::sort(contacts.begin(), contacts.end());
    return contacts;
}

int tst_ContactMove::runHelper(const QStringList &args, int killAt, QByteArray *output)
{
    QProcess helper;
    helper.setProcessEnvironment(m_env);
    int handled = 0;
    const QMetaObject::Connection counting
        = connect(&m_double.document().http(), &DoubleHttpServer::requestHandled, this, [&](const DoubleHttpRequest &) {
              // The request took effect; its answer is not sent yet.
              if (++handled == killAt) {
                  helper.kill();
                  helper.waitForFinished(10000);
              }
          });
    helper.start(kHelper, QStringList {m_folder.path(), kProject} + args);
    // The double answers in this process: wait while serving it.
    QEventLoop loop;
    connect(&helper, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), &loop, &QEventLoop::quit);
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    if (helper.state() != QProcess::NotRunning)
        loop.exec();
    disconnect(counting);
    *output = helper.readAllStandardOutput();
    return handled;
}

void tst_ContactMove::killedWhileMoving_data()
{
    QTest::addColumn<int>("killAt");
    for (int k = 1; k < m_saveRequests; ++k)
        QTest::addRow("after request %d", k) << k;
}

void tst_ContactMove::killedWhileMoving()
{
    QFETCH(int, killAt);
    reset();
    QByteArray output;
    runHelper({QStringLiteral("save"), QStringLiteral("张三"), QStringLiteral("试验员")}, killAt, &output);
    QVERIFY2(!output.contains("done"), output.constData());

    // The next opening.
    runHelper({QStringLiteral("open")}, 0, &output);
    QVERIFY2(output == "done\n", output.constData());
    const QStringList now = listed();
    QVERIFY2(now == kOld || now == kNew, qPrintable(now.join(QLatin1Char(' '))));
    QVERIFY(!QFile::exists(YDKContactMove::notePath(kProject)));
}

QTEST_MAIN(tst_ContactMove)
#include "tst_contactmove.moc"
