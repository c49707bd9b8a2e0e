/*
 * Runs YDKProjectManager against a service double inside the test process and checks its cached
 * project list, the company bindings, creating, copying and deleting projects, and the working
 * copies of table files; the functions that walk tree items are tested here too. Before each test
 * or data row, init() sets up a new store with two projects of user u1, a new program folder and a
 * logged-in user, and cleanup() releases the manager so that its caches do not reach the next one.
 * Most checks pair a returned value with callsTo(), since the number of requests shows whether an
 * answer came from the cache or from the service.
 */
#include "DocumentStore.h"
#include "ProgramFolder.h"
#include "ServiceDouble.h"
#include "YDKConstants.h"
#include "YDKException.h"
#include "YDKProject.h"
#include "YDKProjectManager.h"
#include "YDKServerManager.h"
#include "YDKTableFile.h"
#include "YDKTreeItemWalkers.h"
#include "YDKUserManager.h"

#include <QDir>
#include <QProcess>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTreeWidgetItem>
#include <QtTest>

#include <memory>

namespace {

const QString kListPath = QStringLiteral("/api/v2/interface/proj/getProjList");
const QString kBindingPath = QStringLiteral("/api/v4/qcompanyproject/findCompanyIdByProId");

// A file that cannot be opened gives "<missing>" rather than empty bytes, so a comparison cannot
// mistake it for an empty file.
QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// "id|name" of every listed project, in list order.
QStringList describe(const YDKProjectInfoListPtr &projects)
{
    QStringList out;
    for (const YDKProjectInfo *p : *projects)
        out << p->proId + QLatin1Char('|') + p->proName;
    return out;
}

DocumentStore::Project storedProject(const QString &id, const QString &name)
{
    DocumentStore::Project p;
    p.id = id;
    p.userId = QStringLiteral("u1");
    p.name = name;
    // copyProject expects hy 0 and location 0 on a copy of a project stored with this discipline
    // and province.
    p.discipline = QStringLiteral("建筑工程");
    p.province = QStringLiteral("河北省");
    p.created = QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5));
    return p;
}

// The tree the walkers run on: a(a1(a11, a12), a2), b, c(c1).
struct Tree
{
    // The items belong to no QTreeWidget, so a top-level item has neither a parent nor a view that
    // would lead to its neighbours. Parents must be added before their children, because add()
    // looks the parent up and uses it unchecked.
    Tree()
    {
        for (const char *name : {"a", "b", "c"})
            top << new QTreeWidgetItem(QStringList {QLatin1String(name)});
        add("a1", "a");
        add("a11", "a1");
        add("a12", "a1");
        add("a2", "a");
        add("c1", "c");
    }
    // Deleting a QTreeWidgetItem deletes its children as well, so the top-level items are enough.
    ~Tree() { qDeleteAll(top); }
    void add(const char *name, const char *parent) { item(parent)->addChild(new QTreeWidgetItem(QStringList {name})); }
    QTreeWidgetItem *item(const QString &name) const
    {
        for (QTreeWidgetItem *t : top) {
            if (t->text(0) == name)
                return t;
            // Walks one top-level subtree with nextTreeItem, which comes back to the top-level
            // item at the end: a, a1, a11, a12, a2, a. The comparison with t ends the loop there;
            // for b, which has no children, the walk gives null at once. The lookup thus depends
            // on one of the functions under test.
            for (QTreeWidgetItem *found = t; (found = nextTreeItem(found)) && found != t;) {
                if (found->text(0) == name)
                    return found;
            }
        }
        return nullptr;
    }
    QList<QTreeWidgetItem *> top;
};

// Gives a missing item a name, so a data row can expect "null" like any other result.
QString nameOf(QTreeWidgetItem *item)
{
    return item ? item->text(0) : QStringLiteral("null");
}

} // namespace

class tst_ProjectManager : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void listLoadedOnce();
    void failedListNotKept_data();
    void failedListNotKept();
    void listNeedsLogin();
    void createProject();
    void createProjectFails();
    void copyProject_data();
    void copyProject();
    void deleteProject_data();
    void deleteProject();
    void setProjectName();
    void bindInfos();
    void tableFilePath_data();
    void tableFilePath();
    void tableFilePathCacheCopiedOnce();
    void tableFilePathDownloadFails();
    void tableFilePathLocalWriteFails_data();
    void tableFilePathLocalWriteFails();
    void clearReadFolder();
    void walkers_data();
    void walkers();

private:
    int callsTo(const QString &path);

    ServiceDouble m_double;
    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<DocumentStore> m_store;
};

void tst_ProjectManager::initTestCase()
{
    QVERIFY(m_double.start());
    // Set once for the whole run, before a test makes the first request; the double keeps running
    // at this address until the end.
    qputenv(serviceUrlVariable(YDKService::Document).toLatin1().constData(), m_double.document().baseUrl().toLatin1());
}

void tst_ProjectManager::init()
{
    m_folder.reset(new QTemporaryDir);
    // Each test gets its own program folder, so the cache, edit and read files of one test cannot
    // be found by the next.
    platform::setProgramFolderOverride(m_folder->path());
    m_store.reset(new DocumentStore);
    m_store->addProject(storedProject("p1", "一号楼"));
    m_store->addProject(storedProject("p2", "二号楼"));
    // createProject takes its folder tree from this template root; its single node is why that
    // test expects a tree of size 1.
    DocumentStore::TemplateRoot root;
    root.id = QStringLiteral("r1");
    root.name = QStringLiteral("建筑");
    DocumentStore::Node node;
    node.treeId = QStringLiteral("n1");
    node.nodeName = QStringLiteral("A");
    root.nodes << node;
    m_store->addTemplateRoot(root);
    m_store->install(m_double.document());
    // The counts from callsTo() start at zero here, so the numbers in a test are its own requests.
    m_double.document().clearCalls();
    // The user manager outlives the single test, and some tests log out or switch to u2, so both
    // the id and the login are set again.
    YDKUserManager::instance()->setUserId(QStringLiteral("u1"));
    YDKUserManager::instance()->markLoggedIn();
}

void tst_ProjectManager::cleanup()
{
    // The next instance() call then starts without a project list, bindings or a current project.
    // This happens while the program folder of the test is still set.
    YDKProjectManager::release();
    platform::setProgramFolderOverride(QString());
}

void tst_ProjectManager::cleanupTestCase()
{
    // These two singletons are shared by all tests and are released only after the last one.
    YDKServerManager::releaseInstance();
    YDKUserManager::releaseInstance();
}

int tst_ProjectManager::callsTo(const QString &path)
{
    int count = 0;
    // Adds 1 for each recorded request whose path matches exactly, and 0 for the others.
    for (const DocumentCall &call : m_double.document().calls())
        count += QString::fromUtf8(call.request.path) == path;
    return count;
}

void tst_ProjectManager::listLoadedOnce()
{
    YDKProjectManager *manager = YDKProjectManager::instance();
    QCOMPARE(describe(manager->projectList()), (QStringList {"p1|一号楼", "p2|二号楼"}));
    QCOMPARE(manager->projectList(), manager->projectList());
    // Three calls of projectList() so far and one request; the comparison above also shows that
    // the same list object is returned and not a copy.
    QCOMPARE(callsTo(kListPath), 1);
    // An account switch: the next list is the new user's.
    manager->clearProjects();
    YDKUserManager::instance()->setUserId(QStringLiteral("u2"));
    // The store has no projects for u2, so this empty list is a real answer, unlike the one after
    // a failed request.
    QCOMPARE(describe(manager->projectList()), QStringList());
    QCOMPARE(callsTo(kListPath), 2);
    // A user without projects has an empty list, which is kept.
    manager->projectList();
    QCOMPARE(callsTo(kListPath), 2);
}

void tst_ProjectManager::failedListNotKept_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("HTTP 500") << 500 << QByteArray("{}");
    // The status says success but the body is no JSON, so the status alone does not decide whether
    // the list was loaded.
    QTest::newRow("unreadable reply") << 200 << QByteArray("<html>");
}

void tst_ProjectManager::failedListNotKept()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    m_double.document().setRawReply(kListPath, body, status);
    YDKProjectManager *manager = YDKProjectManager::instance();
    // A failed request gives an empty list and no exception. If that list were kept, the user
    // would seem to have no projects until the next clearing.
    QVERIFY(manager->projectList()->isEmpty());
    // The service is back: the next call loads the list.
    m_store->install(m_double.document());
    QCOMPARE(manager->projectList()->count(), 2);
    // The failed request and the successful one; the raw reply had been replaced by installing the
    // store again.
    QCOMPARE(callsTo(kListPath), 2);
}

void tst_ProjectManager::listNeedsLogin()
{
    YDKUserManager::instance()->logout();
    try {
        YDKProjectManager::instance()->projectList();
        QFAIL("no exception");
    } catch (const YDKException &e) {
        QCOMPARE(e.message(), QStringLiteral("用户未登录"));
    }
    // The login is checked before anything is sent, so the service sees no request.
    QCOMPARE(callsTo(kListPath), 0);
}

void tst_ProjectManager::createProject()
{
    YDKProjectManager *manager = YDKProjectManager::instance();
    YDKProjectInfo info;
    info.hy = 0;
    info.location = 0;
    info.userId = QStringLiteral("u1");
    info.proName = QStringLiteral("三号楼");
    info.city = QStringLiteral("石家庄市");
    info.infoType = 4;
    QList<YDKDirectoryTreeNodeInfo> tree;
    const QString id = manager->createProject(info, &tree, QStringLiteral("r1"));
    QVERIFY(!id.isEmpty());
    // The caller's list is filled with the folders the service made from template r1.
    QCOMPARE(tree.size(), 1);
    const YDKProjectInfoListPtr projects = manager->projectList();
    // The new project stands at the end of the list under the id that createProject returned.
    QCOMPARE(describe(projects).last(), id + "|三号楼");
    const YDKProjectInfo *created = projects->at(projects->count() - 1);
    QCOMPARE(created->city, QStringLiteral("石家庄市"));
    QCOMPARE(created->infoType, 4);
    // The folders are handed back through tree only; the record in the list has no roots yet.
    QVERIFY(created->roots.isEmpty());
    // One request for the list covers both the creation and the later projectList() call.
    QCOMPARE(callsTo(kListPath), 1);
    // Its binding was asked for and is kept.
    QCOMPARE(callsTo(kBindingPath), 1);
    // The one binding request so far was for the new project. p1 and p2 were not asked for by
    // creating it.
    QVERIFY(manager->bindInfos().contains(id));
}

void tst_ProjectManager::createProjectFails()
{
    YDKProjectManager *manager = YDKProjectManager::instance();
    YDKProjectInfo info;
    info.hy = 0;
    info.location = 0;
    info.userId = QStringLiteral("u1");
    info.proName = QStringLiteral("一号楼"); // taken: the service answers 300
    // A refusal shows as an empty id, without an exception. The null tree is allowed, the list
    // stays at two projects, and no binding is asked for.
    QCOMPARE(manager->createProject(info, nullptr, QStringLiteral("r1")), QString());
    QCOMPARE(manager->projectList()->count(), 2);
    QCOMPARE(callsTo(kBindingPath), 0);
}

void tst_ProjectManager::copyProject_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("newName");
    QTest::addColumn<bool>("otherAccount");
    // 1 means copied, 3 that the name is taken, and -1 that the service refused, as it does for
    // the unknown p9.
    QTest::addColumn<int>("result");
    QTest::addColumn<bool>("kept"); // the copy joins the cached list
    QTest::addColumn<bool>("sourceCached");
    QTest::newRow("own account") << "p1"
                                 << "一号楼副本" << false << 1 << true << true;
    QTest::newRow("source not cached") << "p1"
                                       << "一号楼副本" << false << 1 << true << false;
    // The copy succeeds but belongs to someone else, so it must not appear in this user's list.
    QTest::newRow("another account") << "p1"
                                     << "一号楼副本" << true << 1 << false << true;
    QTest::newRow("name exists") << "p1"
                                 << "二号楼" << false << 3 << false << true;
    QTest::newRow("refused") << "p9"
                             << "x" << false << -1 << false << true;
}

void tst_ProjectManager::copyProject()
{
    QFETCH(QString, source);
    QFETCH(QString, newName);
    QFETCH(bool, otherAccount);
    QFETCH(int, result);
    QFETCH(bool, kept);
    QFETCH(bool, sourceCached);
    YDKProjectManager *manager = YDKProjectManager::instance();
    if (!sourceCached) {
        const YDKProjectInfoListPtr cached = manager->projectList();
        // Removes the source from the cached list only; the service still has it. The list holds
        // plain pointers, so the record is deleted before its entry is erased, and the loop runs
        // backwards so that erasing does not shift entries still to be visited.
        for (int i = cached->count() - 1; i >= 0; --i) {
            if (cached->at(i)->proId == source) {
                delete cached->at(i);
                cached->erase(i);
            }
        }
    }
    // Taken after the removal above, so the count that follows is right for an uncached source
    // too: one project before, two after.
    const QStringList before = describe(manager->projectList());
    QCOMPARE(manager->copyProject(QStringLiteral("u1"), source, newName, otherAccount), result);
    const YDKProjectInfoListPtr projects = manager->projectList();
    if (!kept) {
        QCOMPARE(describe(projects), before);
        return;
    }
    QCOMPARE(projects->count(), before.size() + 1);
    const YDKProjectInfo *copy = projects->at(projects->count() - 1);
    // The copy must carry the id given by the service and not that of its source.
    QVERIFY(copy->proId.startsWith("proj-"));
    QCOMPARE(copy->proName, newName);
    QCOMPARE(copy->userId, QStringLiteral("u1"));
    // hy and location are checked only when the source record was in the list.
    if (sourceCached) {
        QCOMPARE(copy->hy, 0);
        QCOMPARE(copy->location, 0);
    }
    // The copy gets the current time, not the creation time of its source; a minute is allowed for
    // a slow run.
    QVERIFY(qAbs(copy->createDateStr.secsTo(QDateTime::currentDateTime())) < 60);
}

void tst_ProjectManager::deleteProject_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<bool>("listFirst");
    QTest::addColumn<int>("result");
    QTest::addColumn<QStringList>("left");
    QTest::addColumn<QStringList>("bindings");
    QTest::newRow("cached") << "p1" << true << 1 << QStringList {"p2|二号楼"} << QStringList {"p2"};
    // When the service refuses, both the list and the bindings stay complete.
    QTest::newRow("unknown to the service")
        << "p9" << true << -1 << QStringList {"p1|一号楼", "p2|二号楼"} << QStringList {"p1", "p2"};
    // The project is deleted by its id alone, without having been in the loaded list.
    QTest::newRow("not cached") << "p1" << false << 1 << QStringList {"p2|二号楼"} << QStringList {"p2"};
}

void tst_ProjectManager::deleteProject()
{
    QFETCH(QString, id);
    QFETCH(bool, listFirst);
    QFETCH(int, result);
    QFETCH(QStringList, left);
    QFETCH(QStringList, bindings);
    YDKProjectManager *manager = YDKProjectManager::instance();
    // Fills the bindings first, so that the test can see whether deleting a project also removes
    // its binding.
    manager->bindInfos();
    if (!listFirst)
        manager->clearProjects();
    QCOMPARE(manager->deleteProject(id), result);
    QCOMPARE(QStringList(manager->bindInfos().keys()), bindings);
    QCOMPARE(describe(manager->projectList()), left);
}

void tst_ProjectManager::setProjectName()
{
    YDKProjectManager *manager = YDKProjectManager::instance();
    manager->projectList();
    // The list is loaded but no project is current yet, so there is nothing to rename. An id that
    // is not in the list, p9 below, fails in the same way.
    QVERIFY(!manager->setProjectName(QStringLiteral("x")));
    manager->setCurrentProjectId(QStringLiteral("p2"));
    // The "#" has to arrive in the list unchanged.
    QVERIFY(manager->setProjectName(QStringLiteral("二号楼#B")));
    QCOMPARE(describe(manager->projectList()), (QStringList {"p1|一号楼", "p2|二号楼#B"}));
    manager->setCurrentProjectId(QStringLiteral("p9"));
    QVERIFY(!manager->setProjectName(QStringLiteral("y")));
}

void tst_ProjectManager::bindInfos()
{
    YDKProjectManager *manager = YDKProjectManager::instance();
    QCOMPARE(manager->bindInfos().size(), 2);
    // One request per project, so two for the first call and none for the second. Refreshing asks
    // for both again, which makes four, and the two projects of u2 bring it to six.
    QCOMPARE(callsTo(kBindingPath), 2);
    manager->bindInfos();
    QCOMPARE(callsTo(kBindingPath), 2);
    manager->refreshBindInfos();
    QCOMPARE(callsTo(kBindingPath), 4);

    // Another account with as many projects: its own bindings, none of the first account's.
    DocumentStore::Project p3 = storedProject("p3", "三号楼"), p4 = storedProject("p4", "四号楼");
    p3.userId = p4.userId = QStringLiteral("u2");
    m_store->addProject(p3);
    m_store->addProject(p4);
    m_store->install(m_double.document());
    manager->clearProjects();
    YDKUserManager::instance()->setUserId(QStringLiteral("u2"));
    QCOMPARE(QStringList(manager->bindInfos().keys()), (QStringList {"p3", "p4"}));
    QCOMPARE(callsTo(kBindingPath), 6);
    YDKUserManager::instance()->setUserId(QStringLiteral("u1"));
}

void tst_ProjectManager::tableFilePath_data()
{
    QTest::addColumn<QStringList>("present"); // folders holding the table: cache, edit, read
    QTest::addColumn<QByteArray>("working"); // the edit copy afterwards
    QTest::addColumn<int>("downloads");
    QTest::newRow("cache only") << QStringList {"cache"} << QByteArray("cache") << 0;
    // The edit copy wins over the cache, because it may hold changes that the user has not sent
    // yet.
    QTest::newRow("cache and edit: edit kept") << QStringList {"cache", "edit"} << QByteArray("edit") << 0;
    QTest::newRow("edit and read") << QStringList {"edit", "read"} << QByteArray("edit") << 0;
    QTest::newRow("read only") << QStringList {"read"} << QByteArray("read") << 0;
    // Only when none of the three folders has the table is the service asked.
    QTest::newRow("nowhere: downloaded") << QStringList() << QByteArray("service") << 1;
}

void tst_ProjectManager::tableFilePath()
{
    QFETCH(QStringList, present);
    QFETCH(QByteArray, working);
    QFETCH(int, downloads);
    QTemporaryDir scratch;
    const QString served = scratch.filePath("t.ydk");
    // The content "service" tells the downloaded table from the local copies, whose first part is
    // the name of their folder.
    QVERIFY(writeTableFile("service", "config", served));
    DocumentStore::Table table;
    table.id = QStringLiteral("t1");
    table.projectId = QStringLiteral("p1");
    table.file = contents(served);
    m_store->addTable(table);

    YDKProjectInfo info;
    info.userId = QStringLiteral("u1");
    info.proId = QStringLiteral("p1");
    YDKProject project(info);
    const QHash<QString, QString> folders {
        {"cache", project.cachePath()}, {"edit", project.editPath()}, {"read", project.readPath()}};
    // Each copy is a table file whose first part names its folder.
    for (const QString &where : present)
        QVERIFY(writeTableFile(where.toUtf8(), "config", folders.value(where) + "t1.ydk"));

    const QString path = YDKProjectManager::instance()->tableFilePath(&project, QStringLiteral("t1"));
    // Whatever the source, the result is the path in the edit folder; the other folders only
    // supply the content.
    QCOMPARE(path, project.editPath() + "t1.ydk");
    QByteArray part1, part2;
    QVERIFY(readTableFile(path, part1, part2));
    QCOMPARE(part1, working);
    if (downloads)
        QCOMPARE(contents(project.readPath() + "t1.ydk"), table.file);
    QCOMPARE(callsTo("/api/v2/interface/table/downloadTable"), downloads);
}

void tst_ProjectManager::tableFilePathCacheCopiedOnce()
{
    YDKProjectInfo info;
    info.userId = QStringLiteral("u1");
    info.proId = QStringLiteral("p1");
    YDKProject project(info);
    QVERIFY(writeTableFile("v1", "config", project.cachePath() + "t1.ydk"));
    YDKProjectManager *manager = YDKProjectManager::instance();
    const QString path = manager->tableFilePath(&project, QStringLiteral("t1"));
    // Changes the cached file after the edit copy was made. The second call has to return the same
    // path with "v1" still inside; copying again would overwrite work done in the edit folder.
    QVERIFY(writeTableFile("v2", "config", project.cachePath() + "t1.ydk"));
    QCOMPARE(manager->tableFilePath(&project, QStringLiteral("t1")), path);
    QByteArray part1, part2;
    QVERIFY(readTableFile(path, part1, part2));
    QCOMPARE(part1, QByteArray("v1"));
}

void tst_ProjectManager::tableFilePathDownloadFails()
{
    YDKProjectInfo info;
    info.userId = QStringLiteral("u1");
    info.proId = QStringLiteral("p1");
    YDKProject project(info);
    try {
        YDKProjectManager::instance()->tableFilePath(&project, QStringLiteral("missing"));
        QFAIL("no exception");
    } catch (const YDKException &e) {
        QCOMPARE(e.message(), QStringLiteral("文件下载失败"));
        QCOMPARE(e.code(), -1);
    }
    // A failed download must leave no empty or partial file in either folder, since a later call
    // would take it for the table.
    QCOMPARE(QDir(project.editPath()).entryList(QDir::Files), QStringList());
    QCOMPARE(QDir(project.readPath()).entryList(QDir::Files), QStringList());
}

void tst_ProjectManager::tableFilePathLocalWriteFails_data()
{
    QTest::addColumn<QString>("folder"); // the project folder that refuses files
    QTest::addColumn<QString>("mountOptions");
    QTest::addColumn<QString>("why");
    QTest::newRow("read folder read-only") << "read"
                                           << "ro,size=64k"
                                           << "（文件夹只读，没有写入权限）";
    // The table is 256 KiB and the file system holds 16 KiB, so the folder accepts a file but runs
    // full while it is written.
    QTest::newRow("read folder full") << "read"
                                      << "size=16k"
                                      << "（磁盘空间不足）";
    // The read folder takes files in this row, so the error has to come from writing the working
    // copy.
    QTest::newRow("edit folder read-only") << "edit"
                                           << "ro,size=64k"
                                           << "（文件夹只读，没有写入权限）";
}

// The service sends the table but the local disk does not take it: the user is told that the
// folder failed, not the download.
void tst_ProjectManager::tableFilePathLocalWriteFails()
{
    QFETCH(QString, folder);
    QFETCH(QString, mountOptions);
    QFETCH(QString, why);
    // Random bytes do not shrink, so the table outgrows the small file system.
    QByteArray large(256 * 1024, Qt::Uninitialized);
    // A fixed seed gives the same bytes in each run. The 262144 bytes are filled as 65536 numbers
    // of four bytes.
    QRandomGenerator(7).fillRange(reinterpret_cast<quint32 *>(large.data()), large.size() / 4);
    QTemporaryDir scratch;
    QVERIFY(writeTableFile(large, "config", scratch.filePath("t.ydk")));
    DocumentStore::Table table;
    table.id = QStringLiteral("t1");
    table.projectId = QStringLiteral("p1");
    table.file = contents(scratch.filePath("t.ydk"));
    m_store->addTable(table);

    YDKProjectInfo info;
    info.userId = QStringLiteral("u1");
    info.proId = QStringLiteral("p1");
    YDKProject project(info);
    // Without the trailing slash, as the expected message names the folder in that form.
    const QString refusing = QDir::cleanPath(folder == "read" ? project.readPath() : project.editPath());
    // Mounts a small file system over this one folder, which must exist by then; without the
    // rights to do so the row is skipped.
    if (QProcess::execute("mount", {"-t", "tmpfs", "-o", mountOptions, "tmpfs", refusing}) != 0)
        QSKIP("a refusing folder needs mount rights");
    // Made only after the mount has succeeded. It also runs when a failed check returns early;
    // otherwise the mount would stay and the temporary folder could not be removed.
    auto unmount = qScopeGuard([&] { QProcess::execute("umount", {refusing}); });
    try {
        YDKProjectManager::instance()->tableFilePath(&project, QStringLiteral("t1"));
        QFAIL("no exception");
    } catch (const YDKException &e) {
        QCOMPARE(e.message(), QStringLiteral("文件生成失败：无法写入文件夹 ") + refusing + why);
    }
    // The table did arrive, in a single request; a local write error does not lead to another
    // download.
    QCOMPARE(callsTo("/api/v2/interface/table/downloadTable"), 1);
    QVERIFY(!QFileInfo::exists(project.editPath() + "t1.ydk"));
}

void tst_ProjectManager::clearReadFolder()
{
    YDKProjectInfo info;
    info.userId = QStringLiteral("u1");
    info.proId = QStringLiteral("p1");
    YDKProject project(info);
    // Files are removed whatever their ending, so notes.txt has to go as well.
    for (const char *name : {"t1.ydk", "t2.ydk", "notes.txt"})
        QVERIFY(writeFile(project.readPath() + name, "x"));
    // The dot in the name makes the folder look like a file with an ending; it has to stay all the
    // same.
    QVERIFY(QDir().mkpath(project.readPath() + "sub.folder"));
    QVERIFY(writeFile(project.editPath() + "t1.ydk", "x"));
    YDKProjectManager::instance()->clearReadFolder(&project);
    QCOMPARE(QDir(project.readPath()).entryList(QDir::Files), QStringList());
    QVERIFY(QFileInfo(project.readPath() + "sub.folder").isDir());
    QVERIFY(QFile::exists(project.editPath() + "t1.ydk"));
}

void tst_ProjectManager::walkers_data()
{
    QTest::addColumn<QString>("from");
    // Next goes down to the first child, then to the next sibling, then up to an ancestor's next
    // sibling. After the last item it returns the top-level item, so the walk stays within one
    // top-level subtree.
    QTest::addColumn<QString>("next");
    QTest::addColumn<QString>("previous");
    QTest::addColumn<QString>("last");
    // The item that follows once the whole subtree is skipped: from a1 that is a2, not a11. Where
    // no sibling follows on the way up, it is the top-level item.
    QTest::addColumn<QString>("afterSubtree");
    // a(a1(a11, a12), a2), b, c(c1)
    QTest::newRow("top-level with children") << "a"
                                             << "a1"
                                             << "a2"
                                             << "a2"
                                             << "a";
    // Without children only next gives null; the other three return b itself.
    QTest::newRow("top-level without children") << "b"
                                                << "null"
                                                << "b"
                                                << "b"
                                                << "b";
    QTest::newRow("first child") << "a1"
                                 << "a11"
                                 << "a"
                                 << "a12"
                                 << "a2";
    QTest::newRow("deep first child") << "a11"
                                      << "a12"
                                      << "a1"
                                      << "a11"
                                      << "a12";
    // a12 has no sibling after it, so both next and afterSubtree climb to a1 and take its sibling
    // a2.
    QTest::newRow("deep last child") << "a12"
                                     << "a2"
                                     << "a11"
                                     << "a12"
                                     << "a2";
    // Nothing follows a2 below a, so the walk returns to a and does not go on to b. Backwards it
    // enters the subtree of a1 from its end, at a12.
    QTest::newRow("last item under a top-level item") << "a2"
                                                      << "a"
                                                      << "a12"
                                                      << "a2"
                                                      << "a";
    QTest::newRow("only child") << "c1"
                                << "c"
                                << "c"
                                << "c1"
                                << "c";
}

void tst_ProjectManager::walkers()
{
    QFETCH(QString, from);
    QFETCH(QString, next);
    QFETCH(QString, previous);
    QFETCH(QString, last);
    QFETCH(QString, afterSubtree);
    Tree tree;
    QTreeWidgetItem *item = tree.item(from);
    QVERIFY(item);
    QCOMPARE(nameOf(nextTreeItem(item)), next);
    QCOMPARE(nameOf(previousTreeItem(item)), previous);
    QCOMPARE(nameOf(lastDescendantItem(item)), last);
    QCOMPARE(nameOf(nextSiblingOrUpItem(item)), afterSubtree);
}

// QTreeWidgetItem works without a view, so no QApplication is needed; a test that creates a
// QTreeWidget would need another main macro.
QTEST_GUILESS_MAIN(tst_ProjectManager)
#include "tst_projectmanager.moc"
