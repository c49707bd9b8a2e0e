// Tables loaded without a tab: the load, its failure, and the write-back into the table file
// and the upload queue's copy.
#include "CellControl.h"
#include "CllTestTable.h"
#include "ProgramFolder.h"
#include "QAxWidget.h"
#include "YDKCllConfig.h"
#include "YDKException.h"
#include "YDKHiddenTable.h"
#include "YDKProject.h"
#include "YDKSaveTempFile.h"
#include "YDKTableFile.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>
#include <unistd.h>

class tst_HiddenTable : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void writesEditAndCache();
    void outsideEditInPlaceOnly();
    void keptConfigurationSavedOnce();
    void unreadableFileThrows_data();
    void unreadableFileThrows();
    void failedSaveChangesNothing();
    void squattersDoNotStopTheSave();

private:
    QString copyTemplate(const QString &path);

    QTemporaryDir m_dir;
    std::unique_ptr<YDKProject> m_project;
};

void tst_HiddenTable::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("tmp")));
    qputenv("TMPDIR", QFile::encodeName(m_dir.path() + QStringLiteral("/tmp")));
    platform::setProgramFolderOverride(m_dir.path());
    CellControl::registerControl();
    YDKProjectInfo info;
    info.userId = QStringLiteral("u1");
    info.proId = QStringLiteral("p1");
    m_project = std::make_unique<YDKProject>(info);
}

QString tst_HiddenTable::copyTemplate(const QString &path)
{
    QFile::remove(path);
    return QFile::copy(QStringLiteral(YDK_TEMPLATE_DIR "/demo-tpl-05.ydk"), path) ? path : QString();
}

void tst_HiddenTable::writesEditAndCache()
{
    const QString path = copyTemplate(m_project->editPath() + QStringLiteral("t1.ydk"));
    // An older pending copy is replaced.
    QVERIFY(writeTableFile("old", "old", m_project->cachePath() + QStringLiteral("t1.ydk")));
    {
        YDKHiddenTable table(m_project.get(), path);
        QVERIFY(table.control());
        QCOMPARE(table.config()->requestFormCount(), 1);
        table.control()->dynamicCall("SetCellString(int, int, int, QString)", 2, 5, 0, QStringLiteral("新值"));
        QVERIFY(table.writeBack());
    }
    QCOMPARE(clltest::savedCellText(path, 2, 5), QStringLiteral("新值"));
    QCOMPARE(clltest::savedCellText(m_project->cachePath() + QStringLiteral("t1.ydk"), 2, 5), QStringLiteral("新值"));
    QByteArray document, config, templDocument, templConfig;
    QVERIFY(readTableFile(path, document, config));
    QVERIFY(readTableFile(QStringLiteral(YDK_TEMPLATE_DIR "/demo-tpl-05.ydk"), templDocument, templConfig));
    QCOMPARE(config, templConfig);
    QCOMPARE(QDir(YDKSaveTempFile::folder()).entryList(QDir::Files | QDir::Hidden), QStringList());
}

void tst_HiddenTable::outsideEditInPlaceOnly()
{
    const QString path = copyTemplate(m_project->orignalPath() + QStringLiteral("o1.ydk"));
    {
        YDKHiddenTable table(m_project.get(), path);
        table.control()->dynamicCall("SetCellString(int, int, int, QString)", 2, 5, 0, QStringLiteral("原"));
        QVERIFY(table.writeBack());
    }
    QCOMPARE(clltest::savedCellText(path, 2, 5), QStringLiteral("原"));
    QVERIFY(!QFile::exists(m_project->cachePath() + QStringLiteral("o1.ydk")));
}

// A write-back that keeps the configuration's changes (替换全部 over closed tables) saves the
// configuration as it stands, once: the table opens again with every rule.
void tst_HiddenTable::keptConfigurationSavedOnce()
{
    const QString path = copyTemplate(m_project->editPath() + QStringLiteral("kept.ydk"));
    QByteArray expected;
    {
        YDKHiddenTable table(m_project.get(), path);
        table.keepConfigChanges();
        QVERIFY(table.config()->fillingRuleCount() > 0);
        const QString key = table.config()->fillingRuleAt(0).name;
        QCOMPARE(table.config()->setUserValue(key, QStringLiteral("替换后")), 1);
        table.config()->writeXml(expected);
        QVERIFY(table.writeBack());
    }
    QByteArray document, config;
    QVERIFY(readTableFile(path, document, config));
    QCOMPARE(config, expected);
    YDKCllConfig reread(nullptr, config, QString());
    QVERIFY(!reread.isRefused());
    QVERIFY(reread.fillingRuleCount() > 0);
    QCOMPARE(reread.fillingRuleAt(0).value, QStringLiteral("替换后"));
}

void tst_HiddenTable::unreadableFileThrows_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("missing") << QByteArray();
    QTest::newRow("not a table file") << QByteArray("no table here");
}

void tst_HiddenTable::unreadableFileThrows()
{
    QFETCH(QByteArray, bytes);
    const QString path = m_project->editPath() + QStringLiteral("bad.ydk");
    QFile::remove(path);
    if (!bytes.isEmpty()) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    QString message;
    try {
        YDKHiddenTable table(m_project.get(), path);
    } catch (const YDKException &e) {
        message = e.message();
    }
    QCOMPARE(message, QStringLiteral("文件打开失败"));
}

void tst_HiddenTable::failedSaveChangesNothing()
{
    const QString path = copyTemplate(m_project->editPath() + QStringLiteral("t2.ydk"));
    {
        YDKHiddenTable table(m_project.get(), path);
        table.control()->dynamicCall("SetCellString(int, int, int, QString)", 2, 5, 0, QStringLiteral("丢"));
        clltest::cellOf(table.control())->setFailingSaves(-1);
        QVERIFY(!table.writeBack());
    }
    QCOMPARE(clltest::savedCellText(path, 2, 5), QString());
    QVERIFY(!QFile::exists(m_project->cachePath() + QStringLiteral("t2.ydk")));
}

// Whatever sits in the temporary folder under the names saves once used or use now, the save
// goes through a private file of its own.
void tst_HiddenTable::squattersDoNotStopTheSave()
{
    const QString temp = QDir::tempPath() + QLatin1Char('/');
    for (const char *folder : {"YDK", "YDK1", "YDK2", "YDK3", "YDK4"})
        QVERIFY(QDir().mkpath(temp + QLatin1String(folder) + QStringLiteral("/ydksave.ydk")));
    const QString fixed = temp + QStringLiteral("ydk-save-") + QString::number(::getuid());
    QDir(fixed).removeRecursively();
    QVERIFY(QDir().mkdir(fixed));
    QVERIFY(QFile::setPermissions(fixed, QFileDevice::Permissions(0x7777)));
    const QString path = copyTemplate(m_project->editPath() + QStringLiteral("t3.ydk"));
    {
        YDKHiddenTable table(m_project.get(), path);
        table.control()->dynamicCall("SetCellString(int, int, int, QString)", 2, 5, 0, QStringLiteral("存"));
        QVERIFY(table.writeBack());
    }
    QCOMPARE(clltest::savedCellText(path, 2, 5), QStringLiteral("存"));
    QVERIFY(YDKSaveTempFile::folder() != fixed);
    QCOMPARE(QDir(YDKSaveTempFile::folder()).entryList(QDir::Files | QDir::Hidden), QStringList());
    for (const char *folder : {"YDK", "YDK1", "YDK2", "YDK3", "YDK4"})
        QVERIFY(QDir(temp + QLatin1String(folder)).removeRecursively());
    QDir(fixed).removeRecursively();
}

QTEST_MAIN(tst_HiddenTable)
#include "tst_hiddentable.moc"
