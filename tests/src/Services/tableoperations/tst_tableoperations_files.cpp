// The files and names of the table operations: downloads kept or replaced, names from the
// service that must not become paths, and whole round trips through the double's store.
#include "TableOperationsTest.h"

#include "DoubleCrypto.h"
#include "ProgramFolder.h"
#include "YDKException.h"
#include "YDKFileReplacer.h"
#include "YDKProject.h"
#include "YDKProjectData.h"
#include "YDKProjectManager.h"
#include "YDKRegion.h"
#include "YDKServerManager.h"
#include "YDKServiceName.h"
#include "YDKTableFile.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

using namespace tableops;

// Checks what the table operations do to local files and names. Downloads that fail must leave the
// earlier copy as it was, names handed out by the service must not lead out of the folder they
// belong to, and data sent through the client must come back unchanged from the store. Some tests
// replace single replies in the double; others fill m_store, or let the client fill it, and
// compare the client's results with it. The files go below the scratch folder, so a listing of it
// can show what was written.
void tst_TableOperations::failedDownloadKeepsFile_data()
{
    QTest::addColumn<QString>("op");
    QTest::addColumn<QString>("failure");
    QTest::addColumn<QString>("result");
    const char *ops[][2] = {{"downloadTable", "-1"}, {"downloadTemplate", "0"}, {"downloadAcsoryFile", "-1"},
        {"downloadDivisionTree", "false"}, {"downloadTCFile", "-1"}};
    for (const auto &op : ops) {
        for (const char *failure : {"error reply", "empty body", "dropped connection", "server error"}) {
            // An attachment may hold anything: only the transport fails it.
            const bool anyContent = qstrcmp(op[0], "downloadAcsoryFile") == 0;
            // Just this pair is left out. The attachment download still has to fail on an empty
            // body, a dropped connection and a server error.
            if (anyContent && qstrcmp(failure, "error reply") == 0)
                continue;
            QTest::addRow("%s, %s", op[0], failure) << op[0] << failure << op[1];
        }
    }
}

void tst_TableOperations::failedDownloadKeepsFile()
{
    QFETCH(QString, op);
    QFETCH(QString, failure);
    QFETCH(QString, result);
    const QString target = targetOf(op);
    const QByteArray good = "the good copy";
    QVERIFY(writeFile(target, good));
    const Operation &o = operation(op);
    QByteArray body = R"({"state":"500","msg":"the file is not there"})";
    if (o.aes)
        body = DoubleCrypto::documentReply(body);
    if (failure == "empty body")
        body.clear();
    if (failure == "dropped connection") {
        // The connection ends halfway through the body: after half the table file for
        // downloadTable, after 2048 of 4096 bytes for the others. The handler runs later, during
        // run(), so the lambda holds its own copy of the bytes.
        const QByteArray whole = op == "downloadTable" ? m_tableFile : QByteArray(4096, 'x');
        m_double.document().setHandler(QLatin1String(o.path), [whole](const DocumentCall &) {
            DoubleHttpResponse r = DoubleHttpResponse::withBody(whole);
            r.dropAfter = whole.size() / 2;
            return r;
        });
    } else {
        script(op, body, failure == "server error" ? 500 : 200);
    }
    QCOMPARE(run(op), result);
    QCOMPARE(contents(target), good);
    // A file whose name begins with a dot would be the rest of an unfinished download; none may
    // remain beside the kept copy.
    QCOMPARE(
        QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden).filter(QRegularExpression("^\\.")), QStringList());
}

void tst_TableOperations::oldFileCannotBeRemoved_data()
{
    QTest::addColumn<QString>("op");
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("result");
    // The -2 tells the caller that the old file could not be replaced, as opposed to -1 for a
    // failed download. downloadTemplate and downloadDivisionTree make no such distinction and give
    // their usual failure value.
    const char *ops[][2] = {{"downloadTable", "-2"}, {"downloadTemplate", "0"}, {"downloadAcsoryFile", "-2"},
        {"downloadDivisionTree", "false"}, {"downloadTCFile", "-2"}};
    for (const auto &op : ops) {
        QTest::addRow("%s, read-only", op[0]) << op[0] << "read-only" << op[1];
        QTest::addRow("%s, held open elsewhere", op[0]) << op[0] << "refused" << op[1];
    }
}

void tst_TableOperations::oldFileCannotBeRemoved()
{
    QFETCH(QString, op);
    QFETCH(QString, how);
    QFETCH(QString, result);
    const QString target = targetOf(op);
    QVERIFY(writeFile(target, "old"));
    // On POSIX systems a rename succeeds over a read-only file, so there the refusal cannot be
    // left to the rename. The other branch makes each rename fail, as when another program holds
    // the file open. That function is set on the class and not on an object, so it would reach
    // later tests too unless it is put back.
    if (how == "read-only")
        QVERIFY(QFile::setPermissions(target, QFileDevice::ReadOwner));
    else
        YDKFileReplacer::setRenameFunction([](const QString &, const QString &) { return false; });
    // The reply must be acceptable in itself, or the operation would fail before it gets to the
    // old file and the row would prove nothing. That is why tables, templates and the tree get
    // valid content, while the other two take 100 plain bytes.
    QByteArray body = op == "downloadTable" ? m_tableFile
        : op == "downloadTemplate"          ? m_templateFile
                                            : QByteArray(100, 'x');
    if (op == "downloadDivisionTree")
        body = R"({"state":"200","data":[]})";
    script(op, body);
    QCOMPARE(run(op), result);
    QCOMPARE(contents(target), QByteArray("old"));
}

// Two rules have to hold for a template: at least 80 bytes, and a real table file. 80 bytes of
// text pass the first and fail the second; m_tableFile passes the second and fails the first. Of
// the four bodies only m_templateFile meets both.
void tst_TableOperations::templateThreshold_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("result");
    QTest::newRow("79 bytes") << QByteArray(79, 't') << 0;
    QTest::newRow("80 bytes, no table file") << QByteArray(80, 't') << 0;
    QTest::newRow("a table file") << m_templateFile << 1;
    // The length rule still holds for a table file.
    QTest::newRow("a table file under 80 bytes") << m_tableFile << 0;
}

void tst_TableOperations::templateThreshold()
{
    QFETCH(QByteArray, body);
    QFETCH(int, result);
    const QString target = targetOf("downloadTemplate");
    QVERIFY(writeFile(target, "old template"));
    script("downloadTemplate", body);
    QCOMPARE(run("downloadTemplate").toInt(), result);
    QCOMPARE(contents(target), result == 1 ? body : QByteArray("old template"));
}

// Only what follows the last slash or backslash becomes the file name, so ../../evil is saved as
// evil. If that part is empty, as in sub/, or is .., nothing is written and the result is -1.
void tst_TableOperations::attachmentNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("written"); // below the attachment folder; empty: nothing
    QTest::newRow("plain") << "报告 1.pdf" << 1 << "报告 1.pdf";
    QTest::newRow("climbing out") << "../../evil" << 1 << "evil";
    QTest::newRow("absolute") << "/etc/evil.conf" << 1 << "evil.conf";
    QTest::newRow("backslashes") << "..\\..\\evil.txt" << 1 << "evil.txt";
    QTest::newRow("dot dot") << ".." << -1 << "";
    QTest::newRow("ends in a separator") << "sub/" << -1 << "";
    QTest::newRow("empty") << "" << -1 << "";
}

void tst_TableOperations::attachmentNames()
{
    QFETCH(QString, name);
    QFETCH(int, result);
    QFETCH(QString, written);
    // Two levels below the scratch folder, so that ../../evil taken literally would end up in the
    // scratch folder itself, where the listing would show it.
    const QString attachments = m_dir->filePath("project/attFile/");
    QVERIFY(QDir().mkpath(attachments));
    script("downloadAcsoryFile", "attachment");
    QCOMPARE(YDKServerManager::instance()->downloadAcsoryFile("att1", name, attachments), result);
    QStringList everything;
    QDirIterator it(m_dir->path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        everything << QDir(m_dir->path()).relativeFilePath(it.next());
    everything.sort();
    // These two files are in the scratch folder before the download. Both lists are sorted because
    // QDirIterator promises no order.
    QStringList expected {"a#b&c%d+e.txt", "upload.ydk"};
    if (!written.isEmpty())
        expected << "project/attFile/" + written;
    expected.sort();
    QCOMPARE(everything, expected);
}

void tst_TableOperations::disclosureSubFolder()
{
    // A text's name is a plain file name: it never reaches into a sub-folder, even one that
    // exists, and nothing is asked of the service for it.
    YDKServerManager *client = YDKServerManager::instance();
    // The text is stored under exactly this name and the folder is created, so neither a missing
    // text nor a missing folder can be the reason for the -1.
    m_store->setDisclosureText("sub/17_5.txt", "交底内容");
    QVERIFY(QDir(m_dir->path()).mkdir("sub"));
    QCOMPARE(client->downloadTCFile("sub/17_5.txt", folder()), -1);
    QVERIFY(!QFile::exists(m_dir->filePath("sub/17_5.txt")));
    QCOMPARE(m_double.document().calls().size(), 0);
    QCOMPARE(client->downloadTCFile("missing.txt", folder()), -1);
}

void tst_TableOperations::hostileNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("parent then name") << QStringLiteral("../x");
    QTest::newRow("two parents") << QStringLiteral("../../escaped-table");
    QTest::newRow("six parents") << QStringLiteral("../../../../../../root-table");
    QTest::newRow("sub-folder") << QStringLiteral("a/b");
    QTest::newRow("parent") << QStringLiteral("..");
    QTest::newRow("self") << QStringLiteral(".");
    QTest::newRow("empty") << QString();
    QTest::newRow("300 characters") << QString(300, QLatin1Char('n'));
    // The length 3 is given because fromUtf16 would otherwise stop at the NUL, and the row would
    // test the plain name a.
    QTest::newRow("NUL") << QString::fromUtf16(u"a\0b", 3);
    QTest::newRow("backslash") << QStringLiteral("\\x");
    QTest::newRow("line feed") << QStringLiteral("a\nb");
}

// Every operation that turns a name from the service into a path refuses the name: its failure
// value, and nothing appears anywhere in the scratch tree (the project's folders included).
void tst_TableOperations::hostileNames()
{
    QFETCH(QString, name);
    // The service would hand out a real table, template, text and attachment under any name.
    for (const char *path : {"table/downloadTable", "modeltable/downloadTable", "downloadTechnical"})
        m_double.document().setRawReply(QStringLiteral("/api/v2/interface/") + path, m_templateFile);
    m_double.document().setRawReply(QStringLiteral("/api/v2/interface/table/download"), "attachment");
    // The list holds the row's name and an ordinary t2, so the test can tell dropping one entry
    // from rejecting the whole list.
    m_double.document().setRawReply(QStringLiteral("/api/v2/interface/table/getProTable"),
        DoubleCrypto::documentReply(
            QJsonDocument(QJsonObject {{"state", "200"},
                              {"data", QJsonArray {QJsonObject {{"tableId", name}}, QJsonObject {{"tableId", "t2"}}}}})
                .toJson()));

    // Seven folders deep plus program, so that even six parents stay inside the scratch folder,
    // where the listing can see a file that got out.
    const QString scratch = m_dir->path() + QStringLiteral("/deep/er/still/more/levels/to/go");
    QVERIFY(QDir().mkpath(scratch + "/program"));
    platform::setProgramFolderOverride(scratch + "/program");
    auto listing = [&] {
        QStringList all;
        QDirIterator it(m_dir->path(), QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
            QDirIterator::Subdirectories);
        while (it.hasNext())
            all << it.next();
        all.sort();
        return all;
    };
    YDKProjectInfo plain;
    plain.userId = QStringLiteral("u1");
    plain.proId = QStringLiteral("p1");
    YDKProject project(plain);
    // The project's template folder exists before, as after any template lookup.
    QVERIFY(!project.projectData()->templateFilePath(QStringLiteral("m1")).isEmpty());
    // Taken after the project and its template folder exist, so that a later difference can only
    // come from the calls made with the bad name.
    const QStringList before = listing();

    YDKServerManager *client = YDKServerManager::instance();
    QCOMPARE(client->downloadTable(name, project.readPath(), QString()), -1);
    QCOMPARE(client->downloadTCFile(name, project.editPath()), -1);
    // An attachment keeps only the last part of its name, which must pass the rule itself.
    const QString lastPart
        = name.mid(qMax(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\'))) + 1);
    QCOMPARE(
        client->downloadAcsoryFile("att1", name, project.attFilePath()), YDKServiceName::isPlain(lastPart) ? 1 : -1);
    const QString templateFile = project.projectData()->templateFilePath(name);
    QVERIFY(templateFile.isEmpty());
    QCOMPARE(client->downloadTemplate(QStringLiteral("m1"), templateFile), 0);
    QVERIFY_EXCEPTION_THROWN(YDKProjectManager::instance()->tableFilePath(&project, name), YDKException);
    // getProjTables() hands over a list the caller owns, hence the unique_ptr. The entry with the
    // bad id is dropped and t2 stays, unlike getTableRelationsUsr(), which empties its whole list
    // for one id that leads out of the folder.
    std::unique_ptr<QList<YDKDirectoryTreeNodeInfo>> tables(client->getProjTables("p1", "123"));
    QVERIFY(tables);
    QCOMPARE(tables->size(), 1);
    QCOMPARE(tables->first().tableId, QStringLiteral("t2"));

    // A project or user id that would leave the program folder gets no folders at all.
    for (bool asUser : {false, true}) {
        YDKProjectInfo hostile = plain;
        (asUser ? hostile.userId : hostile.proId) = name;
        QVERIFY(!YDKProject::acceptsIds(hostile));
        YDKProject refused(hostile);
        QVERIFY(refused.editPath().isEmpty());
        // The template folder is named by the project id alone.
        QCOMPARE(refused.projectData()->templateFilePath(QStringLiteral("m1")).isEmpty(), !asUser);
    }

    QStringList after = listing();
    // The one new file allowed is the attachment saved under a plain last part. Where that part
    // was refused, removeAll() finds nothing and the two lists must be equal as they are.
    after.removeAll(project.attFilePath() + lastPart);
    QCOMPARE(after, before);
    platform::setProgramFolderOverride(QString());
}

void tst_TableOperations::divisionTreeLocation_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("region");
    QTest::addColumn<QString>("location");
    QTest::newRow("national whatever the region") << 1 << 33 << QStringLiteral("全国");
    QTest::newRow("national, no region") << 1 << -1 << QStringLiteral("全国");
    QTest::newRow("province") << 0 << 33 << regionName(33);
    QTest::newRow("no region") << 2 << -1 << QString();
}

void tst_TableOperations::divisionTreeLocation()
{
    QFETCH(int, type);
    QFETCH(int, region);
    QFETCH(QString, location);
    const QByteArray tree = QStringLiteral(R"({"state":"200","data":[{"id":"1","name":"地基与基础"}]})").toUtf8();
    m_store->setDivisionTree(type, location, tree);
    const QString path = m_dir->filePath("division.json");
    QVERIFY(YDKServerManager::instance()->downloadDivisionTree(path, type, YDKRegion(region)));
    QCOMPARE(m_double.document().calls().first().request.queryValue("location"), location);
    // Asked separately because an empty value and a missing key can look alike when only the value
    // is compared; the row without a region needs the key.
    QVERIFY(m_double.document().calls().first().request.hasQueryKey("location"));
    // The decrypted text is stored as the service sent it.
    QCOMPARE(contents(path), tree);
}

void tst_TableOperations::uploadWithoutWaiting()
{
    // The service holds the reply back: the call returns at once and the table still arrives.
    const QString path = QStringLiteral("/api/v2/interface/table/uploadTable");
    // Without a reply, a waiting call could return only through its time-out. The last argument,
    // true, asks for no waiting, and the 1 then means no more than that the upload was started.
    m_double.document().setSilent(path);
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(YDKServerManager::instance()->uploadNewExcel(
                 "t1", "x", "m8", "p1", 5, "f1", "m0", 1, m_dir->filePath("upload.ydk"), true),
        1);
    QVERIFY(clock.elapsed() < 10000); // a waiting call would wait for the 30 s time-out
    QTRY_COMPARE_WITH_TIMEOUT(m_double.document().calls().size(), 1, 10000);
    QCOMPARE(m_double.document().calls().at(0).request.path, path.toLatin1());
}

void tst_TableOperations::tablesThroughTheStore()
{
    DocumentStore::Project project;
    project.id = QStringLiteral("p1");
    project.userId = QStringLiteral("u1");
    m_store->addProject(project);
    YDKServerManager *client = YDKServerManager::instance();
    // A project without tables gives null. The cast is needed because QCOMPARE takes two values of
    // the same type.
    QCOMPARE(client->getProjTables("p1", "123"), static_cast<QList<YDKDirectoryTreeNodeInfo> *>(nullptr));

    const QString name = QStringLiteral("检验批#1&2 %20+");
    const QString upload = m_dir->filePath("upload.ydk");
    QCOMPARE(client->uploadNewExcel("t1", name, "m9", "p1", 4, "f1", "m0", 7, upload, false), 1);
    QCOMPARE(client->uploadNewExcel("t2", "二", "m8", "p1", 5, "f1", "m0", 1, upload, false), 1);
    QCOMPARE(client->uploadNewExcel("t3", "x", "m8", "nope", 5, "f1", "m0", 1, upload, false), -1);
    QCOMPARE(
        client->uploadNewExcel("t4", "x", "m8", "p1", 5, "f1", "m0", 1, m_dir->filePath("missing.ydk"), false), -1);
    QCOMPARE(m_double.document().calls().size(), 4); // nothing sent for the unreadable file
    QCOMPARE(m_store->table("t1")->userRelations, QString());

    // Uploaded and downloaded, the file is byte for byte the same.
    const QString read = m_dir->filePath("read/");
    QVERIFY(QDir().mkpath(read));
    QCOMPARE(client->downloadTable("t1", read, QString()), 1);
    QCOMPARE(contents(read + "t1.ydk"), m_tableFile);
    QByteArray part1, part2;
    QVERIFY(readTableFile(read + "t1.ydk", part1, part2));
    QCOMPARE(part1, QByteArray("<sheet>表</sheet>"));

    QCOMPARE(client->editTableName("t2", QStringLiteral("改#&%25")), 1);
    QCOMPARE(client->editTableName("t2", QStringLiteral(" ")), -1);
    QCOMPARE(client->changeTableParent("t2", "f9"), 1);
    QCOMPARE(client->changeTableParent("nope", "f9"), -1);
    QCOMPARE(client->changeCounter("t2", 12), 1);
    QCOMPARE(client->saveTableRelationsUsr("t1", {"t2", "t3"}), 1);
    QCOMPARE(client->getTableRelationsUsr("t1"), (QStringList {"t2", "t3"}));
    QCOMPARE(client->saveTableRelationsUsr("t1", {}), 1);
    // An empty list is saved as empty text, and splitting that gives back one empty id.
    QCOMPARE(client->getTableRelationsUsr("t1"), QStringList {""});
    QCOMPARE(client->saveTableRelationsUsr("nope", {"t1"}), -1);
    QCOMPARE(client->deleteTable("t1"), 1);
    QCOMPARE(client->deleteTable("t1"), -1);

    std::unique_ptr<QList<YDKDirectoryTreeNodeInfo>> tables(client->getProjTables("p1", "123"));
    QVERIFY(tables);
    // t1 is still listed although it was deleted, with visible set to false; t3 and t4 were never
    // accepted.
    QCOMPARE(tables->size(), 2);
    QCOMPARE(tables->at(0).tableName, name);
    QCOMPARE(tables->at(0).modelId, QStringLiteral("m9"));
    QCOMPARE(tables->at(0).tableCounter, 7);
    QVERIFY(!tables->at(0).visible);
    QCOMPARE(tables->at(1).tableName, QStringLiteral("改#&%25"));
    QCOMPARE(tables->at(1).parentId, QStringLiteral("f9"));
    QCOMPARE(tables->at(1).tableCounter, 12);
    QVERIFY(tables->at(1).visible);

    // A deleted table is no file: the service's error text leaves the local copy alone.
    QCOMPARE(client->downloadTable("t1", read, QString()), -1);
    QCOMPARE(contents(read + "t1.ydk"), m_tableFile);

    QByteArray sheet;
    // Changing digits, beginning 0, 856, 703, compress badly, so the file stays above the 80 bytes
    // below which a template is refused. The check after it guards this.
    for (int i = 0; i < 400; ++i)
        sheet += QByteArray::number(i * 7919 % 1009);
    const QByteArray templateFile = tableFileBytes(sheet, "<config/>");
    QVERIFY(templateFile.size() >= 80);
    m_store->setTemplateFile("m9", templateFile);
    QCOMPARE(client->downloadTemplate("m9", m_dir->filePath("m9.ydk")), 1);
    QCOMPARE(contents(m_dir->filePath("m9.ydk")), templateFile);
    QCOMPARE(client->downloadTemplate("m7", m_dir->filePath("m7.ydk")), 0);
    m_store->setTemplateRelations("m9", {{"m1", "甲"}, {"m1", "乙"}}, false);
    m_store->setTemplateRelations("m9", {{"m2", "丙"}}, true);
    QCOMPARE(mapText(client->getTemplateRelations("m9")), QStringLiteral("{m1=乙,m1=甲}"));
    QCOMPARE(mapText(client->getTemplateCloseRelations("m9")), QStringLiteral("{m2=丙}"));
}

void tst_TableOperations::attachmentsThroughTheStore()
{
    DocumentStore::Project project;
    project.id = QStringLiteral("p1");
    m_store->addProject(project);
    DocumentStore::Table table;
    table.id = QStringLiteral("t1");
    table.projectId = QStringLiteral("p1");
    m_store->addTable(table);
    YDKServerManager *client = YDKServerManager::instance();

    const QString odd = m_dir->filePath("a#b&c%d+e.txt");
    const QString id = client->uploadAcesoryFile("t1", odd, "p1");
    QVERIFY(!id.isEmpty());
    QCOMPARE(m_store->attachments().first().name, QStringLiteral("a#b&c%d+e.txt"));
    // Null, not just empty: an unknown project and an unreadable file are failures, while a
    // successful reply without an id gives an empty string.
    QVERIFY(client->uploadAcesoryFile("t1", odd, "p2").isNull());
    QVERIFY(client->uploadAcesoryFile("t1", m_dir->filePath("missing"), "p1").isNull());
    const QString second = client->uploadAcesoryFile("t1", m_dir->filePath("upload.ydk"), "p1");

    QMultiMap<QString, QString> attachments;
    QCOMPARE(client->downloadAcsoryIDs("t1", "123", attachments), 1);
    QCOMPARE(attachments.size(), 2);
    QCOMPARE(attachments.value(id), QStringLiteral("a#b&c%d+e.txt"));

    const QString attFolder = m_dir->filePath("attFile/");
    QVERIFY(QDir().mkpath(attFolder));
    QCOMPARE(client->downloadAcsoryFile(id, attachments.value(id), attFolder), 1);
    QCOMPARE(contents(attFolder + "a#b&c%d+e.txt"), QByteArray("attachment bytes"));
    QCOMPARE(client->downloadAcsoryFile("nope", "x", attFolder), -1);

    QCOMPARE(client->deleteAcsoryFile(id), 1);
    QCOMPARE(client->deleteAcsoryFile(id), -1);
    // The second attachment goes too, because the check below needs a table without any: the list
    // call then gives -1 and leaves the map empty.
    QCOMPARE(client->deleteAcsoryFile(second), 1);
    QMultiMap<QString, QString> none;
    QCOMPARE(client->downloadAcsoryIDs("t1", "123", none), -1);
    QVERIFY(none.isEmpty());
}

void tst_TableOperations::bindingsAndWeatherThroughTheStore()
{
    DocumentStore::Project project;
    project.id = QStringLiteral("p1");
    m_store->addProject(project);
    YDKServerManager *client = YDKServerManager::instance();
    QCOMPARE(client->checkProjBinded("p1").company_id, QString());
    QVERIFY(client->bindCompanyProject("p1", QStringLiteral("工程 #1&"), "138 0000", "c&1"));
    // While c&1 is bound, another company is turned down, and unbinding likewise needs the company
    // that is bound. The & in the id shows that it travels as one value.
    QVERIFY(!client->bindCompanyProject("p1", "x", "1", "c2"));
    QCOMPARE(m_store->bindings().value("p1").projectName, QStringLiteral("工程 #1&"));
    const ProjBindInfo bound = client->checkProjBinded("p1");
    QCOMPARE(bound.company_id, QStringLiteral("c&1"));
    QCOMPARE(bound.operate_type, 1);
    QVERIFY(!client->unbindCompanyProject("p1", "c2"));
    QVERIFY(client->unbindCompanyProject("p1", "c&1"));
    QCOMPARE(client->checkProjBinded("p1").company_id, QString());

    const QString place = QStringLiteral("武汉");
    // The dates are set out of order, and 9 January lies outside the range asked for. The result
    // has three values for four days: 2 January has none and is skipped, not filled with 0, so
    // position alone does not give the date.
    m_store->setTemperature(place, QDate(2026, 1, 3), 3.5);
    m_store->setTemperature(place, QDate(2025, 12, 31), -2);
    m_store->setTemperature(place, QDate(2026, 1, 1), 0.25);
    m_store->setTemperature(place, QDate(2026, 1, 9), 20);
    QCOMPARE(client->getAvgTemplate(place, "2025-12-31", "2026-01-03"), (QVector<double> {-2, 0.25, 3.5}));
    QCOMPARE(client->getAvgTemplate(place, "2026-02-01", "2026-01-03"), QVector<double>());
}
