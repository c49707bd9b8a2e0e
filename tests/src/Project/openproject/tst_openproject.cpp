#include "DocumentStore.h"
#include "FileSync.h"
#include "ProgramFolder.h"
#include "ReadOnlyFolder.h"
#include "ServiceDouble.h"
#include "YDKConstants.h"
#include "YDKFolderProbe.h"
#include "YDKMessageBox.h"
#include "YDKProject.h"
#include "YDKProjectData.h"
#include "YDKServerManager.h"

#include <QDir>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <optional>

namespace {

// "key: a, b" per division, keys in map order.
QStringList describe(const YDKDivisionTree &tree)
{
    QStringList out;
    for (auto it = tree.cbegin(); it != tree.cend(); ++it)
        out << it.key() + QLatin1String(": ") + it.value().join(QLatin1String(", "));
    return out;
}

YDKProjectInfo projectInfo(int location = 0)
{
    YDKProjectInfo info;
    info.userId = QStringLiteral("u1");
    info.proId = QStringLiteral("p1");
    info.location = location;
    return info;
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

const QByteArray kSmallTree = R"({"state":"200","data":[
    {"id":"7","jyp_name":"主体结构","flood_type":"0","jyp_pid":"0"},
    {"id":3,"jyp_name":" 地基\n与基础 ","flood_type":"0","jyp_pid":"0"},
    {"id":"12","jyp_name":"基坑支护","flood_type":"1","jyp_pid":"3"},
    {"id":"10","jyp_name":"地基","flood_type":"1","jyp_pid":3}]})";

} // namespace

class tst_OpenProject : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void folders();
    void readOnlyProgramFolder();
    void leftoversRemovedOnOpening();
    void parseDivisionTree_data();
    void parseDivisionTree();
    void divisionTreeDownloadedOnce();
    void divisionTreeDownloadFails();
    void divisionTreeRootOnlyIsReadAgain();
    void divisionTreeFileName_data();
    void divisionTreeFileName();
    void templatePaths();
    void treeItemsRegistered();

private:
    ServiceDouble m_double;
    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<DocumentStore> m_store;
    std::unique_ptr<YDKMessageBoxScript> m_boxes;
    QString m_root; // program folder with "/"
};

void tst_OpenProject::initTestCase()
{
    QVERIFY(m_double.start());
    qputenv(serviceUrlVariable(YDKService::Document).toLatin1().constData(), m_double.document().baseUrl().toLatin1());
}

void tst_OpenProject::init()
{
    m_folder.reset(new QTemporaryDir);
    platform::setProgramFolderOverride(m_folder->path());
    m_root = m_folder->path() + QLatin1Char('/');
    m_store.reset(new DocumentStore);
    m_store->install(m_double.document());
    m_double.document().clearCalls();
    m_boxes.reset(new YDKMessageBoxScript);
}

void tst_OpenProject::cleanup()
{
    platform::setProgramFolderOverride(QString());
}

void tst_OpenProject::cleanupTestCase()
{
    YDKServerManager::releaseInstance();
}

void tst_OpenProject::folders()
{
    // Some folders are there already (a project opened before), some are not.
    QVERIFY(QDir().mkpath(m_root + "Projects/u1/p1/Edit"));
    YDKProject project(projectInfo());
    const QString base = m_root + "Projects/u1/p1/";
    QCOMPARE(project.userPath(), m_root + "Projects/u1/");
    QCOMPARE(project.projectPath(), base);
    QCOMPARE(project.readPath(), base + "Read/");
    QCOMPARE(project.editPath(), base + "Edit/");
    QCOMPARE(project.cachePath(), base + "Edit/Cache/");
    QCOMPARE(project.configPath(), base + "config/");
    QCOMPARE(project.attFilePath(), base + "attFile/");
    QCOMPARE(project.orignalPath(), base + "orignal/");
    for (const QString &path : {project.userPath(), project.projectPath(), project.readPath(), project.editPath(),
             project.cachePath(), project.configPath(), project.attFilePath(), project.orignalPath()}) {
        QVERIFY2(QFileInfo(path).isDir(), qPrintable(path));
    }
    QCOMPARE(project.projectData()->projectInfo().proId, QStringLiteral("p1"));
    QVERIFY(project.save());
    QVERIFY(folderAcceptsFiles(project.editPath()));
    QVERIFY(folderAcceptsFiles(project.cachePath()));
}

// A program folder that takes no file (a read-only file system) is seen before the first table
// fails, so the program can say so.
void tst_OpenProject::readOnlyProgramFolder()
{
    std::optional<ReadOnlyFolder> closed;
    bool mounted = false;
    auto unmount = qScopeGuard([&] {
        if (mounted)
            QProcess::execute("umount", {m_folder->path()});
    });
    if (ReadOnlyFolder::modeStops())
        QVERIFY(closed.emplace(m_folder->path()).isSet());
    else if (!(mounted
                 = QProcess::execute("mount", {"-t", "tmpfs", "-o", "ro,size=64k", "tmpfs", m_folder->path()}) == 0))
        QSKIP("a read-only folder needs mount rights");
    YDKProject project(projectInfo());
    QVERIFY(!folderAcceptsFiles(project.editPath()));
    QVERIFY(!QFileInfo::exists(project.editPath()));
    QVERIFY(!folderAcceptsFiles(m_folder->path()));
}

void tst_OpenProject::leftoversRemovedOnOpening()
{
    // What writers cut short before their rename left behind, beside files that stay: tables,
    // other hidden files and a temporary file another writer still holds.
    const QString edit = m_root + "Projects/u1/p1/Edit/";
    const QString cache = edit + "Cache/";
    const QString templates = m_root + "Template/p1/";
    for (const QString &folder : {cache, templates})
        QVERIFY(QDir().mkpath(folder));
    const QStringList strays {
        edit + ".t1.ydk.ydk-part-a1B2c3", cache + ".t1.ydk.ydk-part-Zz9Yy8", templates + ".m1.ydk.ydk-part-q0Q0q0"};
    const QStringList kept {edit + "t1.ydk", cache + "t2.ydk", edit + ".hidden", cache + ".t2.ydk.ydk-part-busy12"};
    for (const QString &path : strays + kept) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("bytes");
    }
    QFile busy(kept.last());
    QVERIFY(busy.open(QIODevice::ReadWrite));
    QVERIFY(platform::markBeingWritten(busy.handle()));

    YDKProject project(projectInfo());
    for (const QString &path : strays)
        QVERIFY2(!QFile::exists(path), qPrintable(path));
    for (const QString &path : kept)
        QVERIFY2(QFile::exists(path), qPrintable(path));
}

void tst_OpenProject::parseDivisionTree_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QStringList>("tree");
    const QString root = QStringLiteral("00单位工程: 00单位工程");
    QTest::newRow("not JSON") << QByteArray("<html>") << QStringList {root};
    QTest::newRow("state 500") << QByteArray(R"({"state":"500","data":[{"id":"1","jyp_name":"a","flood_type":"0"}]})")
                               << QStringList {root};
    QTest::newRow("state as a number") << QByteArray(R"({"state":200,"data":[{"id":"1","jyp_name":"a"}]})")
                                       << QStringList {root};
    QTest::newRow("divisions by id, sub-divisions by id, names cleaned")
        << kSmallTree << QStringList {root, "01地基与基础: 01地基, 02基坑支护", "02主体结构: "};
    QTest::newRow("sub-division type as a number is not found")
        << QByteArray(R"({"state":"200","data":[{"id":"1","jyp_name":"a","flood_type":"0"},
               {"id":"2","jyp_name":"b","flood_type":1,"jyp_pid":"1"}]})")
        << QStringList {root, "01a: ", "02b: "};
    QByteArray many = R"({"state":"200","data":[{"id":"1","jyp_name":"d","flood_type":"0"})";
    for (int i = 1; i <= 11; ++i)
        many += R"(,{"id":")" + QByteArray::number(100 + i) + R"(","jyp_name":"s)" + QByteArray::number(i)
            + R"(","flood_type":"1","jyp_pid":"1"})";
    many += "]}";
    QTest::newRow("ten and more sub-divisions")
        << many << QStringList {root, "01d: 01s1, 02s2, 03s3, 04s4, 05s5, 06s6, 07s7, 08s8, 09s9, 10s10, 11s11"};
}

void tst_OpenProject::parseDivisionTree()
{
    QFETCH(QByteArray, json);
    QFETCH(QStringList, tree);
    QCOMPARE(describe(YDKProjectData::parseDivisionTree(json)), tree);
}

void tst_OpenProject::divisionTreeDownloadedOnce()
{
    m_store->setDivisionTree(0, QStringLiteral("河北省"), kSmallTree);
    YDKProject project(projectInfo(0));
    YDKProjectData *data = project.projectData();
    QCOMPARE(data->divisionTree().size(), 3);
    QVERIFY(QFile::exists(project.editPath() + "projectWorkDivision河北省StandardTree.txt"));
    QCOMPARE(m_double.document().calls().size(), 1);
    QCOMPARE(m_double.document().calls().first().request.target,
        QByteArray("/api/v2/interface/jianyanpi/getJyp?jyp_type=0&location=")
            + QUrl::toPercentEncoding(QStringLiteral("河北省")));
    // Kept: neither the service nor the file is asked again.
    QFile::remove(project.editPath() + "projectWorkDivision河北省StandardTree.txt");
    QCOMPARE(describe(data->divisionTree()), describe(YDKProjectData::parseDivisionTree(kSmallTree)));
    QCOMPARE(m_double.document().calls().size(), 1);
    QVERIFY(m_boxes->texts().isEmpty());
}

void tst_OpenProject::divisionTreeDownloadFails()
{
    YDKProject project(projectInfo(0));
    QVERIFY(project.projectData()->divisionTree().isEmpty());
    QCOMPARE(m_boxes->texts(), QStringList {"文件下载失败"});
    QVERIFY(!QFile::exists(project.projectData()->divisionTreeFilePath()));
}

void tst_OpenProject::divisionTreeRootOnlyIsReadAgain()
{
    YDKProject project(projectInfo(0));
    YDKProjectData *data = project.projectData();
    const QString path = data->divisionTreeFilePath();
    QVERIFY(writeFile(path, R"({"state":"300"})"));
    QCOMPARE(data->divisionTree().size(), 1);
    QVERIFY(writeFile(path, kSmallTree));
    QCOMPARE(data->divisionTree().size(), 3);
    // An empty file leaves what is kept.
    QVERIFY(writeFile(path, QByteArray()));
    QCOMPARE(data->divisionTree().size(), 3);
    QCOMPARE(m_double.document().calls().size(), 0);
}

void tst_OpenProject::divisionTreeFileName_data()
{
    QTest::addColumn<int>("location");
    QTest::addColumn<QString>("name");
    QTest::newRow("province 0") << 0 << "projectWorkDivision河北省StandardTree.txt";
    QTest::newRow("no province") << -1 << "projectWorkDivisionStandardTree.txt";
}

void tst_OpenProject::divisionTreeFileName()
{
    QFETCH(int, location);
    QFETCH(QString, name);
    YDKProject project(projectInfo(location));
    QCOMPARE(project.projectData()->divisionTreeFilePath(), project.editPath() + name);
}

void tst_OpenProject::templatePaths()
{
    YDKProject project(projectInfo());
    const QString folder = m_root + "Template/p1/";
    QCOMPARE(project.projectData()->templateFolderPath(), folder);
    QVERIFY(!QFileInfo::exists(folder));
    QCOMPARE(project.projectData()->templateFilePath("B2-4 工程报验单"), folder + "B2-4 工程报验单.ydk");
    QVERIFY(QFileInfo(folder).isDir());
}

void tst_OpenProject::treeItemsRegistered()
{
    YDKProject project(projectInfo());
    QCOMPARE(project.projectData()->projectTreeItems(), nullptr);
    YDKProjectTreeItems items;
    project.projectData()->setProjectTreeItems(&items);
    QCOMPARE(project.projectData()->projectTreeItems(), &items);
}

QTEST_MAIN(tst_OpenProject)
#include "tst_openproject.moc"
