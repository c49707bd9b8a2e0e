// What goes over the wire for each table operation and what comes back: request frames,
// failure values, the mapping of replies to results and the log lines.
#include "TableOperationsTest.h"

#include "DebugLog.h"
#include "OperationTable.h"
#include "YDKRegion.h"
#include "YDKServiceName.h"

#include <QtTest>

using namespace tableops;

// Drives the client through one operation after another against the double and checks both sides
// of the exchange: what was sent, and what each kind of reply turns into. The cases are tables: a
// _data function fills the rows, and its partner reads them with QFETCH, sets the reply with
// script() where the row has one, calls run() and compares. Order matters, since script() has to
// come before run(), while the recorded calls, the log and the target file can only be read after
// it.
void tst_TableOperations::requestFrames_data()
{
    QTest::addColumn<QString>("op");
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QByteArray>("target");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("contentType"); // empty: none
    QTest::addColumn<bool>("token");
    const QByteArray form = "application/x-www-form-urlencoded";
    const QByteArray octets = "application/octet-stream";
    const QByteArray none;
    const QByteArray api = "/api/v2/interface/";
    const QByteArray company = "/api/v4/qcompanyproject/";
    const QByteArray get = "GET", post = "POST";
    // "#" and "&" reach the service as "%23" and "%26"; "%" and "+" survive as well.
    const QByteArray tableName = percentText(QStringLiteral("表")).toLatin1() + "%231%262%20%25%2B";
    // Data functions run before init(), so the fixture members read in them, such as m_tableFile,
    // have to be ready by the end of initTestCase().
    const QByteArray tableFile = m_tableFile;
    QTest::newRow("getProjTables") << "getProjTables" << get << api + "table/getProTable?projid=p1&random=123"
                                   << QByteArray() << none << true;
    // model_id stands in the query twice, first as 4 and later as m9. Since the whole target is
    // compared, both values and their places are part of the check, as is the empty relation_tag.
    QTest::newRow("uploadNewExcel") << "uploadNewExcel" << post
                                    << api + "table/uploadTable?table_id=t1&table_name=" + tableName
            + "&pro_id=p1&model_id=4&pro_tree_id=f1&relation_tag=&relation_tag_usr=t1&table_counter=7&model_id=m9"
                                    << tableFile << octets << true;
    QTest::newRow("saveTableRelationsUsr")
        << "saveTableRelationsUsr" << post << api + "table/saveTableRelationsUsr?table_id=t1&relation_tag_usr=a%2Cb"
        << QByteArray() << form << true;
    QTest::newRow("getTableRelationsUsr")
        << "getTableRelationsUsr" << get << api + "table/getTableRelationsUsr?table_id=t1" << QByteArray() << form
        << true;
    QTest::newRow("downloadTable") << "downloadTable" << get
                                   << api + "table/downloadTable?table_id=t1&version_info=" << QByteArray() << octets
                                   << true;
    QTest::newRow("downloadTemplate") << "downloadTemplate" << get << api + "modeltable/downloadTable?table_id=m1"
                                      << QByteArray() << octets << true;
    QTest::newRow("deleteTable") << "deleteTable" << post << api + "table/delTable?table_id=t1" << QByteArray() << form
                                 << true;
    QTest::newRow("editTableName") << "editTableName" << post
                                   << api + "table/editTableName?table_id=t1&table_name="
            + percentText(QStringLiteral("新")).toLatin1() + "%23%26" + percentText(QStringLiteral("名")).toLatin1()
                                   << QByteArray() << form << true;
    QTest::newRow("changeTableParent") << "changeTableParent" << post
                                       << api + "table/changeParentNode?tableid=t1&pid=f2" << QByteArray() << form
                                       << true;
    QTest::newRow("changeCounter") << "changeCounter" << post << api + "table/changeCounter?table_id=t1&counter=12"
                                   << QByteArray() << form << true;
    QTest::newRow("getTemplateRelations")
        << "getTemplateRelations" << get << api + "modeltable/getTableRelations/getRelationUsr?table_id=m1"
        << QByteArray() << form << true;
    QTest::newRow("getTemplateCloseRelations")
        << "getTemplateCloseRelations" << get << api + "modeltable/getTableRelations/getRelation?table_id=m1"
        << QByteArray() << form << true;
    QTest::newRow("downloadAcsoryIDs") << "downloadAcsoryIDs" << get << api + "table/getAttid?tableid=t1&random=123"
                                       << QByteArray() << octets << true;
    // The name parameter is the file name without its folder, encoded once: a#b&c%d+e.txt becomes
    // a%23b%26c%25d%2Be.txt. The body is the file's bytes as they are, with no form wrapping
    // around them.
    QTest::newRow("uploadAcesoryFile") << "uploadAcesoryFile" << post
                                       << api + "table/upload?tableid=t1&name=a%23b%26c%25d%2Be.txt&projid=p1"
                                       << QByteArray("attachment bytes") << octets << true;
    QTest::newRow("downloadAcsoryFile") << "downloadAcsoryFile" << get << api + "table/download?attid=att1"
                                        << QByteArray() << octets << true;
    QTest::newRow("deleteAcsoryFile") << "deleteAcsoryFile" << post << api + "table/delete?attid=att1" << QByteArray()
                                      << form << true;
    QTest::newRow("downloadDivisionTree")
        << "downloadDivisionTree" << get
        << api + "jianyanpi/getJyp?jyp_type=2&location=" + percentText(regionName(33)).toLatin1() << QByteArray()
        << form << true;
    // The company project calls go to another base path and carry no token, so their rows end in
    // false.
    QTest::newRow("checkProjBinded") << "checkProjBinded" << get << company + "findCompanyIdByProId?pro_id=p1"
                                     << QByteArray() << form << false;
    // The company id goes first although it is the last argument.
    QTest::newRow("bindCompanyProject") << "bindCompanyProject" << post
                                        << company
            + "createQcompanyprojectForBind?company_id=c1&pro_id=p1"
              "&initiator_type=1&tel_project=138&name_project="
            + percentText(QStringLiteral("工程&1")).toLatin1()
                                        << QByteArray() << form << false;
    QTest::newRow("unbindCompanyProject") << "unbindCompanyProject" << post
                                          << company
            + "deleteQcompanyprojectForUnBind?company_id=c1&pro_id=p1"
              "&initiator_type=4" << QByteArray()
                                          << form << false;
    QTest::newRow("downloadTCFile") << "downloadTCFile" << get << api + "downloadTechnical?txtPath=17_5.txt"
                                    << QByteArray() << octets << true;
    QTest::newRow("getAvgTemplate") << "getAvgTemplate" << get
                                    << "/api/v1/interface/weather/getPeriodWeatherOfEverage?location="
            + percentText(QStringLiteral("武汉")).toLatin1() + "&startDate=2026-01-01&endDate=2026-01-03"
                                    << QByteArray() << form << false;
}

void tst_TableOperations::requestFrames()
{
    QFETCH(QString, op);
    QFETCH(QByteArray, method);
    QFETCH(QByteArray, target);
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, contentType);
    QFETCH(bool, token);
    run(op);
    const QList<DocumentCall> &calls = serviceOf(op).calls();
    // Exactly one call also rules out a retry or a preparatory request, and it makes first() below
    // valid, because QCOMPARE leaves the function when it fails.
    QCOMPARE(calls.size(), 1);
    const DocumentCall &call = calls.first();
    QCOMPARE(call.request.method, method);
    QCOMPARE(call.request.target, target);
    QCOMPARE(call.request.body, body);
    QCOMPARE(call.request.header("Content-Type"), contentType);
    // Compared both ways: a token sent to a service that expects none fails the row just as a
    // missing one does.
    QCOMPARE(call.request.hasHeader("servicecheckrole"), token);
    if (token)
        QVERIFY2(call.tokenValid, qPrintable(call.token));
}

void tst_TableOperations::failureValues_data()
{
    QTest::addColumn<QString>("op");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("result");
    const QByteArray html = "<html>busy</html>";
    const QByteArray refused = R"({"state":"500","id":"x","sum":"0","data":[{"modelTableId":"m","recordId":"r"}]})";
    const QByteArray refusedText = "500";
    // One row holds an operation's expected result for three failures: an HTTP error, a body that
    // is not JSON and a well-formed refusal. textReply marks the operations answered in bare text,
    // for which the refusal is the text 500 in place of the JSON object.
    struct Row
    {
        const char *op;
        const char *network;
        const char *badJson;
        const char *otherState;
        bool textReply;
    };
    // Twenty entries become sixty rows. The failure values are not uniform: deleteAcsoryFile tells
    // an HTTP error (0) from a refusal (-1), while downloadTemplate gives 0 for all three.
    // downloadAcsoryIDs also shows the caller's map, which must keep the entry it had.
    const Row rows[] = {
        {"getProjTables", "null", "null", "null", false},
        // Only a confirmed upload counts.
        {"uploadNewExcel", "-1", "-1", "-1", false},
        {"saveTableRelationsUsr", "-1", "-1", "-1", true},
        // An error page is no list of ids; a bare number cannot be told from one.
        {"getTableRelationsUsr", "[]", "[]", "[\"500\"]", true},
        {"downloadTable", "-1", "-1", "-1", false},
        {"downloadTemplate", "0", "0", "0", false},
        {"deleteTable", "-1", "-1", "-1", true},
        {"editTableName", "-1", "-1", "-1", true},
        {"changeTableParent", "-1", "-1", "-1", false},
        {"changeCounter", "-1", "-1", "-1", false},
        {"getTemplateRelations", "{}", "{}", "{}", false},
        {"getTemplateCloseRelations", "{}", "{}", "{}", false},
        {"downloadAcsoryIDs", "-1 {old=kept}", "-1 {old=kept}", "-1 {old=kept}", false},
        {"uploadAcesoryFile", "null", "null", "null", false},
        {"deleteAcsoryFile", "0", "-1", "-1", false},
        // A tree the service refused is not stored.
        {"downloadDivisionTree", "false", "false", "false", false},
        {"checkProjBinded", "0||", "0||", "0||", false},
        {"bindCompanyProject", "false", "false", "false", false},
        {"unbindCompanyProject", "false", "false", "false", false},
        {"getAvgTemplate", "[]", "[]", "[]", false},
    };
    for (const Row &row : rows) {
        QTest::addRow("%s network", row.op) << row.op << 500 << refused << row.network;
        QTest::addRow("%s bad JSON", row.op) << row.op << 200 << html << row.badJson;
        QTest::addRow("%s other state", row.op)
            << row.op << 200 << (row.textReply ? refusedText : refused) << row.otherState;
    }
    QTest::newRow("downloadAcsoryFile network") << "downloadAcsoryFile" << 500 << html << "-1";
    QTest::newRow("downloadAcsoryFile empty") << "downloadAcsoryFile" << 200 << QByteArray() << "-1";
    QTest::newRow("downloadTCFile network") << "downloadTCFile" << 404 << html << "-1";
    QTest::newRow("downloadTCFile empty") << "downloadTCFile" << 200 << QByteArray() << "-1";
    QTest::newRow("downloadTable empty") << "downloadTable" << 200 << QByteArray() << "-1";
    // The first 40 bytes of a real table file: the beginning is right, so only a check that
    // reaches further can turn it down.
    QTest::newRow("downloadTable truncated table file") << "downloadTable" << 200 << m_tableFile.left(40) << "-1";
    // Error pages of any length never become the cached template.
    const QByteArray errorStart = R"({"state":"500","msg":")";
    // Pads the message so that the reply is exactly 100 bytes: 22 for the opening, 76 of filler
    // and 2 to close. That is above the 80 bytes a template must have, so length alone cannot
    // reject it.
    const QByteArray jsonError = errorStart + QByteArray(100 - errorStart.size() - 2, 'x') + R"("})";
    QTest::newRow("downloadTemplate 100-byte JSON error") << "downloadTemplate" << 200 << jsonError << "0";
    QTest::newRow("downloadTemplate HTML page")
        << "downloadTemplate" << 200 << "<html><body>" + QByteArray(300, 'x') + "</body></html>"
        << "0";
    QTest::newRow("downloadTemplate truncated table file")
        << "downloadTemplate" << 200 << m_templateFile.left(m_templateFile.size() - 5) << "0";
    // A service error reply never becomes the disclosure text.
    QTest::newRow("downloadTCFile error reply")
        << "downloadTCFile" << 200 << QByteArray(R"({"state":"500","msg":"no such text"})") << "-1";
    QTest::newRow("downloadTCFile numeric error state")
        << "downloadTCFile" << 200 << QByteArray(R"({"state":404})") << "-1";
}

void tst_TableOperations::failureValues()
{
    QFETCH(QString, op);
    QFETCH(int, status);
    QFETCH(QByteArray, reply);
    QFETCH(QString, result);
    script(op, reply, status);
    QCOMPARE(run(op), result);
    QCOMPARE(serviceOf(op).calls().size(), 1);
    // An unreadable or refused reply is not logged, apart from the lines some operations
    // write for every reply.
    if (status == 200) {
        // These are beginnings of lines, since sizes, addresses or reply text follow them. Rows
        // with status 404 or 500 skip the check because a transport error does write lines;
        // logLines() covers those for status 500.
        const QStringList always {"download url : ", "responce size : ", "download responce : ", "download size : ",
            "ChangeParentNode:: ", "get template url : ", "get template responce : ", "responce json error :"};
        for (const QString &line : qAsConst(DebugLog::messages())) {
            const bool expected
                = std::any_of(always.begin(), always.end(), [&](const QString &p) { return line.startsWith(p); });
            QVERIFY2(expected, qPrintable(line));
        }
    }
    // A failed download writes nothing.
    if (!targetOf(op).isEmpty())
        QVERIFY(!QFile::exists(targetOf(op)));
}

void tst_TableOperations::resultMapping_data()
{
    QTest::addColumn<QString>("op");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("result");

    // The model id shown is the second part of modelId: "4,m9" gives m9, "m9" and "4," give
    // nothing, and text after a second comma is dropped. isDel hides a table only as the boolean
    // true, not as the text "true". tableCounter is the reverse: the text "7" gives 7, while the
    // number 7 and the text "x" give 0.
    QTest::newRow("tables") << "getProjTables" << QByteArray(R"({"state":"200","data":[
        {"tableId":"t1","tableName":"表#&1","modelId":"4,m9","searchTag":"xLog","proTreeId":"f1","isDel":false,
         "tableCounter":"7"},
        {"tableId":"t2","tableName":"b","modelId":"m9","proTreeId":"f1","isDel":true,"tableCounter":7},
        {"tableId":"t3","tableName":"c","modelId":"4,","isDel":"true","tableCounter":"x"},
        {"tableId":"t4","modelId":"1,is_user_import_file,extra"}]})")
                            << "[t1|t1|表#&1|表#&1|表#&1|f1|m9|xLog|shown|7|0|0, t2|t2|b|b|b|f1||"
                               "|hidden|0|0|0, t3|t3|c|c|c||||shown|0|0|0, t4|t4|||||is_user_import_file||shown|0|0|0]";
    // An empty list gives null, the same as a failure, so a caller cannot tell a project without
    // tables from an error. The number 200 as state, in the next row, counts as a refusal too.
    QTest::newRow("no tables") << "getProjTables" << QByteArray(R"({"state":"200","data":[]})") << "null";
    QTest::newRow("tables, state as number")
        << "getProjTables" << QByteArray(R"({"state":200,"data":[{"tableId":"t1"}]})") << "null";

    QTest::newRow("uploaded") << "uploadNewExcel" << QByteArray(R"({"state":"200"})") << "1";

    QTest::newRow("relations saved") << "saveTableRelationsUsr" << QByteArray("200") << "1";
    QTest::newRow("relations saved, JSON reply") << "saveTableRelationsUsr" << QByteArray(R"({"state":"200"})") << "-1";
    // The text is split at each comma and nothing more: the empty middle part and the trailing
    // blank are kept. For the same reason an empty body gives one empty id and not an empty list.
    QTest::newRow("relations") << "getTableRelationsUsr" << QByteArray("a,,b ") << "[\"a\",\"\",\"b \"]";
    QTest::newRow("no relations") << "getTableRelationsUsr" << QByteArray() << "[\"\"]";
    // The message contains a comma, so a plain split would return two made-up ids. Even a JSON
    // reply with state 200 gives an empty list, since this operation expects bare text.
    QTest::newRow("relations, JSON error reply")
        << "getTableRelationsUsr" << QByteArray(R"({"state":"500","msg":"no, table"})") << "[]";
    QTest::newRow("relations, JSON 200 reply") << "getTableRelationsUsr" << QByteArray(R"({"state":"200"})") << "[]";
    // One id that is no plain name discards the whole list, the usable t2 included.
    QTest::newRow("relations, id leaving the folder")
        << "getTableRelationsUsr" << QByteArray("t2,../../escaped") << "[]";
    QTest::newRow("table deleted") << "deleteTable" << QByteArray("200") << "1";
    // The whole text must equal 200: a reply that merely begins with it is a failure.
    QTest::newRow("table delete, other number") << "deleteTable" << QByteArray("2000") << "-1";
    QTest::newRow("table renamed") << "editTableName" << QByteArray("200") << "1";
    QTest::newRow("table moved") << "changeTableParent" << QByteArray(R"({"state":"200"})") << "1";
    QTest::newRow("counter changed") << "changeCounter" << QByteArray(R"({"state":"200"})") << "1";

    // m2 occurs twice and both names must survive, hence a multi map. QMultiMap puts the value
    // inserted last first among equal keys, so 乙 comes before 甲 in the result.
    const QByteArray relations = R"({"state":"200","data":[{"modelTableId":"m2","tableName":"甲"},
        {"modelTableId":"m2","tableName":"乙"},{"modelTableId":"m3","tableName":"丙"}]})";
    QTest::newRow("template relations") << "getTemplateRelations" << relations << "{m2=乙,m2=甲,m3=丙}";
    QTest::newRow("template close relations") << "getTemplateCloseRelations" << relations << "{m2=乙,m2=甲,m3=丙}";
    QTest::newRow("template relations, none")
        << "getTemplateRelations" << QByteArray(R"({"state":"200","data":[]})") << "{}";

    // Names are decoded exactly once: x%2523.txt becomes x%23.txt and must not go on to x#.txt.
    // The entries are added to the map the caller passes in, so old=kept stays, and r1 may hold
    // two names.
    QTest::newRow("attachments") << "downloadAcsoryIDs" << QByteArray(R"({"state":"200","data":[
        {"recordId":"r1","name":"a%23b%26c%25d.txt"},{"recordId":"r1","name":"x%2523.txt"},
        {"recordId":"r2","name":"plain"}]})")
                                 << "1 {old=kept,r1=a#b&c%d.txt,r1=x%23.txt,r2=plain}";
    QTest::newRow("no attachments") << "downloadAcsoryIDs" << QByteArray(R"({"state":"200","data":[]})")
                                    << "-1 {old=kept}";
    QTest::newRow("attachment uploaded") << "uploadAcesoryFile" << QByteArray(R"({"state":"200","id":"att9"})")
                                         << "\"att9\"";
    // A success without an id gives an empty string, shown as quotes, while a failure gives null.
    // A caller testing only for emptiness would mix the two.
    QTest::newRow("attachment uploaded, no id") << "uploadAcesoryFile" << QByteArray(R"({"state":"200"})") << "\"\"";
    QTest::newRow("attachment deleted") << "deleteAcsoryFile" << QByteArray(R"({"state":"200"})") << "1";

    // The count must be the text "1" beside the single entry. With "2", or with the number 1, the
    // result is the same as for no binding.
    QTest::newRow("bound") << "checkProjBinded"
                           << QByteArray(R"({"state":"200","sum":"1","data":[{"operate_type":"2","company_id":"c1"}]})")
                           << "2|c1|";
    QTest::newRow("bound, sum differs") << "checkProjBinded"
                                        << QByteArray(R"({"state":"200","sum":"2","data":[{"operate_type":"2",)"
                                                      R"("company_id":"c1"}]})")
                                        << "0||";
    QTest::newRow("bound, sum as number") << "checkProjBinded"
                                          << QByteArray(R"({"state":"200","sum":1,"data":[{"operate_type":"2",)"
                                                        R"("company_id":"c1"}]})")
                                          << "0||";
    QTest::newRow("not bound") << "checkProjBinded" << QByteArray(R"({"state":"200","sum":"0","data":[]})") << "0||";
    QTest::newRow("bind") << "bindCompanyProject" << QByteArray(R"({"state":"200"})") << "true";
    QTest::newRow("bind, state 300") << "bindCompanyProject" << QByteArray(R"({"state":"300"})") << "false";
    QTest::newRow("unbind") << "unbindCompanyProject" << QByteArray(R"({"state":"200"})") << "true";

    // The values come back ordered by date but without the dates. The reply lists 3 January first,
    // yet the result runs from 31 December: a missing temperature gives 0, then comes -1, then 0
    // for the text "9", then 3.5.
    QTest::newRow("temperatures in date order")
        << "getAvgTemplate"
        << QByteArray(R"({"state":"200","data":{"2026-01-03":{"temperature":3.5},"2026-01-01":{"temperature":-1},)"
                      R"("2026-01-02":{"temperature":"9"},"2025-12-31":{}}})")
        << "[0,-1,0,3.5]";
    // The state does not decide here: "error" with an object under data still gives its values.
    // Data that is a list gives an empty result, as the next row shows.
    QTest::newRow("temperatures, state is an error")
        << "getAvgTemplate" << QByteArray(R"({"state":"error","data":{"2026-01-01":{"temperature":2}}})") << "[2]";
    QTest::newRow("temperatures, no data") << "getAvgTemplate" << QByteArray(R"({"state":"200","data":[1,2]})") << "[]";
}

void tst_TableOperations::resultMapping()
{
    QFETCH(QString, op);
    QFETCH(QByteArray, reply);
    QFETCH(QString, result);
    script(op, reply);
    QCOMPARE(run(op), result);
}

void tst_TableOperations::logLines_data()
{
    QTest::addColumn<QString>("op");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QStringList>("log"); // a line ending in "*" matches by its beginning
    const QString base = m_double.document().baseUrl();
    const QString transferError = "Error transferring *";
    struct Row
    {
        const char *op;
        QStringList log;
    };
    // The 401 in these lines is no HTTP status: it is QNetworkReply::InternalServerError, the code
    // Qt gives for the status 500 sent here. An empty list demands silence, as for changeCounter.
    // Both relation operations log under the same name, getTableRelations, so the log does not
    // tell which one failed.
    const Row network[] = {
        {"getProjTables", {"getProjTables reply error:: 401"}},
        {"uploadNewExcel", {"uploadNewExcel reply error:: 401 " + transferError}},
        {"saveTableRelationsUsr", {"saveTableRelationsUsr reply error:: 401"}},
        {"getTableRelationsUsr", {"getTableRelationsUsr reply error:: 401"}},
        {"downloadTable", {"downloadTable reply error:: 401"}},
        {"downloadTemplate",
            {"download url : " + base + "/api/v2/interface/modeltable/downloadTable?table_id=m1", transferError}},
        {"deleteTable", {"deleteTable reply error:: 401"}},
        {"editTableName", {"editTableName reply error:: 401"}},
        {"changeTableParent", {"ChangeParentNode:: 401"}},
        {"changeCounter", {}},
        {"getTemplateRelations", {"getTableRelations reply error:: 401"}},
        {"getTemplateCloseRelations", {"getTableRelations reply error:: 401"}},
        {"downloadAcsoryIDs", {"401"}},
        {"uploadAcesoryFile", {"att file reply error:: 401"}},
        {"downloadAcsoryFile", {"downloadAttid reply error:: 401"}},
        {"deleteAcsoryFile", {"att file reply error:: 401"}},
        {"downloadDivisionTree", {transferError}},
        {"checkProjBinded", {"401"}},
        {"bindCompanyProject", {}},
        {"unbindCompanyProject", {}},
        {"downloadTCFile", {"401"}},
        {"getAvgTemplate",
            {"get template url : " + m_double.weather().baseUrl() + "*", "get template error : 401 " + transferError}},
    };
    for (const Row &row : network)
        QTest::addRow("%s network", row.op) << row.op << 500 << QByteArray("{}") << row.log;

    const QByteArray ok = R"({"state":"200"})";
    QTest::newRow("changeTableParent reply")
        << "changeTableParent" << 200 << ok << QStringList {"ChangeParentNode:: " + QString::fromUtf8(ok)};
    QTest::newRow("changeCounter reply") << "changeCounter" << 200 << ok << QStringList();
    // A reply this short, 15 bytes, has its text logged along with its size. For 80 bytes that are
    // no table file, further down, only the address and the size are logged.
    QTest::newRow("downloadTemplate short")
        << "downloadTemplate" << 200 << ok
        << QStringList {"download url : *", "responce size : 15", "download responce : " + QString::fromUtf8(ok),
               "download size : 15"};
    QTest::newRow("downloadTemplate written")
        << "downloadTemplate" << 200 << m_templateFile
        << QStringList {"download url : *", "responce size : " + QString::number(m_templateFile.size()),
               "download file success!"};
    QTest::newRow("downloadTemplate not a table file")
        << "downloadTemplate" << 200 << QByteArray(80, 'x') << QStringList {"download url : *", "responce size : 80"};
    QTest::newRow("downloadDivisionTree written")
        << "downloadDivisionTree" << 200 << QByteArray(R"({"state":"200"})") << QStringList {"download file success!"};
    QTest::newRow("getAvgTemplate reply")
        << "getAvgTemplate" << 200 << QByteArray("{\"state\"")
        << QStringList {"get template url : *", "get template responce : {\"state\"", "responce json error :*"};
}

void tst_TableOperations::logLines()
{
    QFETCH(QString, op);
    QFETCH(int, status);
    QFETCH(QByteArray, reply);
    QFETCH(QStringList, log);
    script(op, reply, status);
    run(op);
    // Comparing the counts first catches extra or missing lines and keeps at(i) in range, because
    // QCOMPARE returns from the function on failure.
    QCOMPARE(DebugLog::messages().size(), log.size());
    for (int i = 0; i < log.size(); ++i) {
        const QString &want = log.at(i);
        const bool matches = want.endsWith('*') ? DebugLog::messages().at(i).startsWith(want.chopped(1))
                                                : DebugLog::messages().at(i) == want;
        QVERIFY2(matches, qPrintable(DebugLog::messages().at(i) + " <> " + want));
    }
}

// The single main of the test program: it also runs the tests defined in the other source file, as
// they are slots of the same class. A guiless main creates a QCoreApplication, so no display is
// needed.
QTEST_GUILESS_MAIN(tst_TableOperations)
