/*
 * Plays the document service from memory: projects, folders, tables, attachments, enterprise links
 * and temperatures live in the store's containers, and the handlers read and change them.
 * install() registers the document handlers group by group, while installWeather() adds the period
 * averages to the weather double. A request is checked first, and its outcome is a state code in
 * JSON or, for some table calls, a bare number as text. The handlers capture the store itself, so
 * it has to stay alive for as long as the services answer requests, and a reply reflects the state
 * at the time of the request.
 */
#include "DocumentStore.h"

#include "DemoWeather.h"
#include "DocumentServiceDouble.h"
#include "DocumentStore_p.h"
#include "DoubleCrypto.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

using namespace documentstore;

namespace {

// The numeric fields go out as text. The model id is added only for nodes of type 1, under the key
// "tabeleId", which has to keep this spelling.
QJsonObject nodeJson(const DocumentStore::Node &node)
{
    QJsonObject object {{"treeId", node.treeId}, {"nodeName", node.nodeName}, {"parentId", node.parentId},
        {"isHide", node.hide}, {"orderIndex", QString::number(node.orderIndex)},
        {"treeType", QString::number(node.treeType)}, {"searchTag", node.searchTag},
        {"nodeType", QString::number(node.nodeType)}};
    if (node.nodeType == 1)
        object.insert(QStringLiteral("tabeleId"), node.modelId);
    return object;
}

QJsonArray nodesJson(const QList<DocumentStore::Node> &nodes)
{
    QJsonArray out;
    for (const DocumentStore::Node &node : nodes)
        out.append(nodeJson(node));
    return out;
}

// Qt::ISODate writes whole seconds, so milliseconds do not reach the client.
QString isoTime(const QDateTime &time)
{
    return time.toString(Qt::ISODate);
}

// Copies of nodes under fresh ids, their parents mapped along; "0" stays the root.
QList<DocumentStore::Node> renumbered(const QList<DocumentStore::Node> &nodes, const QString &prefix)
{
    QList<DocumentStore::Node> out;
    for (DocumentStore::Node node : nodes) {
        // The parent is looked up in the untouched input list, so a child may stand before its
        // parent. With the prefix "proj-7-", node "12" under "3" becomes "proj-7-12" under
        // "proj-7-3", while a parent outside the list, such as "0", keeps its id.
        const bool parentCopied = std::any_of(nodes.begin(), nodes.end(),
            [&](const DocumentStore::Node &other) { return other.treeId == node.parentId; });
        node.treeId = prefix + node.treeId;
        if (parentCopied)
            node.parentId = prefix + node.parentId;
        out.append(node);
    }
    return out;
}

// The reply of the calls that answer with a bare number.
DoubleHttpResponse textReply(bool done)
{
    DoubleHttpResponse r = DoubleHttpResponse::withBody(done ? "200" : "500");
    r.contentType = "text/plain; charset=utf-8";
    return r;
}

DoubleHttpResponse fileReply(const QByteArray &bytes)
{
    DoubleHttpResponse r = DoubleHttpResponse::withBody(bytes);
    r.contentType = "application/octet-stream";
    return r;
}

// Tables and templates that are missing come back as a short error text, as the service
// sends it; the client must not take it for a file.
DoubleHttpResponse missingTableFile()
{
    return DoubleHttpResponse::withBody(R"({"state":"500","msg":"no such table"})");
}

// The attachment list escapes "%" first, then "#" and "&", so the client's reverse order
// restores every name.
QString escapedAttachmentName(QString name)
{
    name.replace(QLatin1Char('%'), QLatin1String("%25"));
    name.replace(QLatin1Char('#'), QLatin1String("%23"));
    name.replace(QLatin1Char('&'), QLatin1String("%26"));
    return name;
}

// Joins both parts of the key into one text, so type 2 and location "X" give "2|X". Storing and
// looking up both go through here and so cannot drift apart.
QString divisionKey(int type, const QString &location)
{
    return QString::number(type) + QLatin1Char('|') + location;
}

} // namespace

// Finds deleted tables as well, so callers that must not touch those check the flag themselves.
// The pointer leads into m_tables and holds only until that list is next changed in size.
DocumentStore::Table *DocumentStore::table(const QString &id)
{
    for (Table &t : m_tables) {
        if (t.id == id)
            return &t;
    }
    return nullptr;
}

// The flag picks one of two separate maps, which the getRelation and getRelationUsr calls serve. A
// second call for the same template replaces its list.
void DocumentStore::setTemplateRelations(const QString &templateId, const Relations &relations, bool close)
{
    (close ? m_closeRelations : m_userRelations)[templateId] = relations;
}

void DocumentStore::setDivisionTree(int type, const QString &location, const QByteArray &json)
{
    m_divisionTrees[divisionKey(type, location)] = json;
}

// A temperature stored here takes precedence over a made-up one for the same day, see
// periodTemperatures().
void DocumentStore::setTemperature(const QString &location, const QDate &day, double temperature)
{
    m_temperatures[location][day] = temperature;
}

// Returns deleted projects too: delProj needs them to tell a second deletion from an unknown id.
// The pointer leads into m_projects, so it must not be used after a project is appended.
DocumentStore::Project *DocumentStore::project(const QString &id)
{
    for (Project &p : m_projects) {
        if (p.id == id)
            return &p;
    }
    return nullptr;
}

// One counter serves every prefix, so the ids may run "proj-1", "diy-2", "att-3". Drawing an id at
// another point shifts the later ones, and DemoService replays stored requests that may name them.
QString DocumentStore::newId(const char *prefix)
{
    return QLatin1String(prefix) + QString::number(++m_lastId);
}

// Searches the user folders of every project, since the folder calls send no project id. The owner
// is set only when a folder is found, so callers test the result before they use it.
DocumentStore::Node *DocumentStore::userNode(const QString &nodeId, Project **owner)
{
    for (Project &p : m_projects) {
        for (Node &node : p.userNodes) {
            if (node.treeId == nodeId) {
                *owner = &p;
                return &node;
            }
        }
    }
    return nullptr;
}

// Deleted projects are passed over, so deleting a project frees its name for the same user. Other
// users' projects do not count, and the comparison is exact, upper and lower case included.
DocumentStore::Project *DocumentStore::projectNamed(const QString &userId, const QString &name)
{
    for (Project &p : m_projects) {
        if (!p.deleted && p.userId == userId && p.name == name)
            return &p;
    }
    return nullptr;
}

void DocumentStore::install(DocumentServiceDouble &service)
{
    // Puts the API prefix before the path and encodes what the handler returns. The handler runs
    // anew for each request; only the reference to the service is limited to the time of this
    // method, and the stored lambda does not hold it.
    auto answer = [&service](const QString &path, Encoding encoding,
                      std::function<QJsonObject(const DoubleHttpRequest &)> handler) {
        service.setHandler(kApi + path, [encoding, handler](const DocumentCall &call) {
            return DoubleHttpResponse::withBody(DocumentServiceDouble::encode(handler(call.request), encoding));
        });
    };
    using R = const DoubleHttpRequest &;

    answer(QStringLiteral("proj/createProject"), Encoding::Aes128, [this](R r) { return createProject(r); });
    answer(QStringLiteral("proj/updateProjInfos"), Encoding::Plain, [this](R r) { return updateProjInfos(r); });
    answer(QStringLiteral("proj/copyProject"), Encoding::Plain, [this](R r) { return copyProject(r); });
    answer(QStringLiteral("proj/getProjList"), Encoding::Aes128, [this](R r) { return projectList(r); });
    answer(QStringLiteral("proj/delProj"), Encoding::Plain, [this](R r) {
        Project *p = project(r.formValue(QStringLiteral("projid")));
        if (!p)
            return state("500");
        // The project is only marked as deleted, which keeps the answers apart: 500 for an unknown
        // id, 300 for a second deletion. The project list goes on showing it with "isDel".
        if (p->deleted)
            return state("300");
        p->deleted = true;
        return state("200");
    });
    answer(QStringLiteral("proj/getProjInfos"), Encoding::Aes128, [this](R r) {
        const Project *p = project(r.queryValue(QStringLiteral("projid")));
        if (!p || p->deleted)
            return state("500");
        QJsonArray data;
        for (const auto &info : p->infos) {
            // The project name alone is sent in its wire form, as updateProjInfos() decodes that
            // one value on the way in. The other values go out as they were stored.
            const QString value = info.first == QLatin1String("projectName") ? toWire(info.second) : info.second;
            data.append(QJsonObject {{"infoName", info.first}, {"infoValue", value}});
        }
        QJsonObject reply = state("200");
        reply.insert(QStringLiteral("data"), data);
        return reply;
    });
    answer(QStringLiteral("proj/getProjectTree"), Encoding::Aes128, [this](R r) {
        const Project *p = project(r.queryValue(QStringLiteral("pid")));
        if (!p || p->deleted)
            return state("500");
        QJsonObject reply = state("200");
        reply.insert(QStringLiteral("data"), nodesJson(p->tree));
        return reply;
    });
    answer(QStringLiteral("proj/checkName"), Encoding::Plain, [this](R r) {
        const QString name = fromWire(r.queryValue(QStringLiteral("projName")));
        // A blank name is an error rather than a name that is taken. For the rest the state is 200
        // and the answer lies in "data", as the text "true" or "false".
        if (name.trimmed().isEmpty())
            return state("500");
        QJsonObject reply = state("200");
        const bool free = !projectNamed(r.queryValue(QStringLiteral("userid")), name);
        reply.insert(QStringLiteral("data"), free ? QStringLiteral("true") : QStringLiteral("false"));
        return reply;
    });
    answer(QStringLiteral("proj/getTModelTreeByHyAndLocation"), Encoding::Aes128, [this](R r) {
        QJsonArray data;
        // A root must match both discipline and province exactly. When none does, the reply is
        // still 200 with an empty list.
        for (const TemplateRoot &root : qAsConst(m_templates)) {
            if (root.discipline == r.queryValue(QStringLiteral("hy"))
                && root.province == r.queryValue(QStringLiteral("location"))) {
                data.append(QJsonObject {{"model_tree_id", root.id}, {"node_name", root.name},
                    {"root_id_time", root.date.toString(QStringLiteral("yyyy-MM-dd"))}});
            }
        }
        QJsonObject reply = state("200");
        reply.insert(QStringLiteral("data"), data);
        return reply;
    });
    answer(QStringLiteral("proj/checkProject"), Encoding::Aes128, [this](R r) {
        const Project *p = project(r.queryValue(QStringLiteral("projid")));
        if (!p)
            return state("500");
        QJsonObject reply = state("200");
        // This only asks: the list of changed templates stays as it is until updateProject hands
        // it out.
        reply.insert(QStringLiteral("isUpdate"), p->changedTemplates.isEmpty() ? "false" : "true");
        return reply;
    });
    answer(QStringLiteral("proj/updateProject"), Encoding::Aes128, [this](R r) {
        Project *p = project(r.queryValue(QStringLiteral("projid")));
        if (!p)
            return state("500");
        QJsonObject reply = state("200");
        // The service lists each changed table with a trailing comma, or null for none.
        reply.insert(QStringLiteral("dowload_id"),
            p->changedTemplates.isEmpty() ? QJsonValue() : QJsonValue(p->changedTemplates.join(',') + ','));
        // Handing out the list settles it, so checkProject then answers "false" and a second
        // updateProject gets null.
        p->changedTemplates.clear();
        return reply;
    });

    answer(QStringLiteral("DiyTree/addTreeNode"), Encoding::Plain, [this](R r) { return addTreeNode(r); });
    answer(QStringLiteral("DiyTree/editTreeNode"), Encoding::Plain, [this](R r) {
        Project *owner = nullptr;
        Node *node = userNode(r.queryValue(QStringLiteral("nodeid")), &owner);
        const QString name = r.queryValue(QStringLiteral("name"));
        // The result is tested before any use, and an empty name is refused, so a folder keeps its
        // old name when the request fails.
        if (!node || name.isEmpty())
            return state("500");
        node->nodeName = name;
        return state("200");
    });
    answer(QStringLiteral("DiyTree/delTreeNode"), Encoding::Plain, [this](R r) { return deleteTreeNode(r); });
    answer(QStringLiteral("DiyTree/changeParentNode"), Encoding::Plain, [this](R r) { return changeParentNode(r); });
    answer(QStringLiteral("DiyTree/getTree"), Encoding::Aes128, [this](R r) {
        const Project *p = project(r.queryValue(QStringLiteral("projid")));
        if (!p)
            return state("500");
        QJsonArray data;
        for (const Node &node : p->userNodes) {
            data.append(QJsonObject {{"treeId", node.treeId}, {"nodeName", node.nodeName}, {"parentId", node.parentId},
                {"treeType", QString::number(node.treeType)}, {"orderIndex", QString::number(node.orderIndex)},
                {"isHide", node.hide}});
        }
        QJsonObject reply = state("200");
        reply.insert(QStringLiteral("data"), data);
        return reply;
    });

    installTables(service);
    installAttachments(service);
    installOthers(service);
    installContacts(service);
    installWorks(service);
    installLedger(service);
}

void DocumentStore::installTables(DocumentServiceDouble &service)
{
    using R = const DoubleHttpRequest &;
    // This local hides the method of the same name, which is why the lambdas below write
    // this->table(...).
    const QString table = kApi + QLatin1String("table/");
    answerJson(service, table + "getProTable", Encoding::Aes128, [this](R r) { return projectTables(r); });
    answerJson(service, table + "uploadTable", Encoding::Aes128, [this](R r) { return uploadTable(r); });
    answerRaw(service, table + "saveTableRelationsUsr", [this](R r) {
        Table *t = this->table(r.queryValue(QStringLiteral("table_id")));
        // The key has to be present, but its value may be empty, which clears the stored
        // relations. Without the key test a request lacking the parameter would wipe them.
        if (!t || t->deleted || !r.hasQueryKey(QStringLiteral("relation_tag_usr")))
            return textReply(false);
        t->userRelations = r.queryValue(QStringLiteral("relation_tag_usr"));
        return textReply(true);
    });
    // A saved table's new file; the project's tables only, never an empty body.
    answerJson(service, table + "saveTable", Encoding::Plain, [this](R r) {
        Table *t = this->table(r.queryValue(QStringLiteral("table_id")));
        if (!t || t->deleted || r.body.isEmpty())
            return state("500");
        t->file = r.body;
        return state("200");
    });
    answerRaw(service, table + "getTableRelationsUsr", [this](R r) {
        const Table *t = this->table(r.queryValue(QStringLiteral("table_id")));
        // An unknown table gives an empty body here, the same as a table without relations, and
        // not an error text.
        DoubleHttpResponse reply = DoubleHttpResponse::withBody(t ? t->userRelations.toUtf8() : QByteArray());
        reply.contentType = "text/plain; charset=utf-8";
        return reply;
    });
    answerRaw(service, table + "downloadTable", [this](R r) {
        const Table *t = this->table(r.queryValue(QStringLiteral("table_id")));
        if (!t || t->deleted || t->file.isEmpty())
            return missingTableFile();
        return fileReply(t->file);
    });
    answerRaw(service, kApi + "modeltable/downloadTable", [this](R r) {
        // Template files are kept apart from the project's tables, so this call looks up a
        // template id although the parameter is also named "table_id".
        const auto file = m_templateFiles.constFind(r.queryValue(QStringLiteral("table_id")));
        return file == m_templateFiles.cend() ? missingTableFile() : fileReply(*file);
    });
    answerRaw(service, table + "delTable", [this](R r) {
        Table *t = this->table(r.queryValue(QStringLiteral("table_id")));
        if (!t || t->deleted)
            return textReply(false);
        // Only marked: the table calls above and below that test the flag now refuse it, while
        // projectTables() still lists it with "isDel" set.
        t->deleted = true;
        return textReply(true);
    });
    answerRaw(service, table + "editTableName", [this](R r) {
        Table *t = this->table(r.queryValue(QStringLiteral("table_id")));
        const QString name = r.queryValue(QStringLiteral("table_name"));
        if (!t || t->deleted || name.trimmed().isEmpty())
            return textReply(false);
        t->name = name;
        return textReply(true);
    });
    answerJson(service, table + "changeParentNode", Encoding::Plain, [this](R r) {
        Table *t = this->table(r.queryValue(QStringLiteral("tableid")));
        const QString parentId = r.queryValue(QStringLiteral("pid"));
        if (!t || t->deleted || parentId.isEmpty())
            return state("500");
        t->parentId = parentId;
        return state("200");
    });
    answerJson(service, table + "changeCounter", Encoding::Plain, [this](R r) {
        Table *t = this->table(r.queryValue(QStringLiteral("table_id")));
        bool ok = false;
        // toInt() gives 0 for text that is no number, so only the flag tells a bad counter from a
        // real 0.
        const int counter = r.queryValue(QStringLiteral("counter")).toInt(&ok);
        if (!t || t->deleted || !ok)
            return state("500");
        t->counter = counter;
        return state("200");
    });
    // Both relation calls share this. The map is passed in at request time, so relations set after
    // the installation are seen, and a template without any gets state 200 with an empty list.
    auto relations = [](const QHash<QString, Relations> &all, R r) {
        QJsonArray data;
        for (const auto &relation : all.value(r.queryValue(QStringLiteral("table_id"))))
            data.append(QJsonObject {{"modelTableId", relation.first}, {"tableName", relation.second}});
        QJsonObject reply = state("200");
        reply.insert(QStringLiteral("data"), data);
        return reply;
    };
    answerJson(service, kApi + "modeltable/getTableRelations/getRelationUsr", Encoding::Aes128,
        [this, relations](R r) { return relations(m_userRelations, r); });
    answerJson(service, kApi + "modeltable/getTableRelations/getRelation", Encoding::Aes128,
        [this, relations](R r) { return relations(m_closeRelations, r); });
}

QJsonObject DocumentStore::projectTables(const DoubleHttpRequest &r)
{
    const Project *p = project(r.queryValue(QStringLiteral("projid")));
    if (!p || p->deleted)
        return state("500");
    QJsonArray data;
    for (const Table &t : qAsConst(m_tables)) {
        // Deleted tables of the project are listed as well; the client learns of the deletion from
        // "isDel".
        if (t.projectId != p->id)
            continue;
        // "modelId" holds two values in one text: order index "3" and template "T12" go out as
        // "3,T12". On upload the same pair arrives as two separate parameters.
        data.append(QJsonObject {{"tableId", t.id}, {"tableName", t.name},
            {"modelId", QString(t.orderIndex + QLatin1Char(',') + t.templateId)}, {"searchTag", t.searchTag},
            {"proTreeId", t.parentId}, {"isDel", t.deleted}, {"tableCounter", QString::number(t.counter)}});
    }
    QJsonObject reply = state("200");
    reply.insert(QStringLiteral("data"), data);
    return reply;
}

QJsonObject DocumentStore::uploadTable(const DoubleHttpRequest &r)
{
    Table t;
    t.id = r.queryValue(QStringLiteral("table_id"));
    t.projectId = r.queryValue(QStringLiteral("pro_id"));
    t.name = r.queryValue(QStringLiteral("table_name"));
    // The parameter has to come exactly twice, the order index first and the template id second,
    // as in model_id=3&model_id=T12. Another count is refused below, which also makes the two at()
    // calls valid.
    const QStringList models = r.queryValues(QStringLiteral("model_id"));
    t.parentId = r.queryValue(QStringLiteral("pro_tree_id"));
    bool counterOk = false;
    t.counter = r.queryValue(QStringLiteral("table_counter")).toInt(&counterOk);
    // Everything is tested before the list is touched, so a refused upload leaves the stored
    // tables as they were.
    const Project *p = project(t.projectId);
    if (!p || p->deleted || t.id.isEmpty() || t.name.trimmed().isEmpty() || models.size() != 2 || !counterOk
        || r.body.isEmpty()) {
        return state("500");
    }
    t.orderIndex = models.at(0);
    t.templateId = models.at(1);
    t.file = r.body;
    // Uploading a known id replaces that table in place, but only within its own project. An id
    // that belongs to another project is refused, so one project cannot overwrite the table of
    // another.
    if (Table *old = table(t.id)) {
        if (old->projectId != t.projectId)
            return state("500");
        // The upload request carries neither of these two values, so they are taken over from the
        // old table before it is overwritten.
        t.userRelations = old->userRelations;
        t.searchTag = old->searchTag;
        *old = t;
    } else {
        m_tables.append(t);
    }
    return state("200");
}

void DocumentStore::installAttachments(DocumentServiceDouble &service)
{
    using R = const DoubleHttpRequest &;
    const QString table = kApi + QLatin1String("table/");
    answerJson(service, table + "getAttid", Encoding::Aes128, [this](R r) {
        const QString tableId = r.queryValue(QStringLiteral("tableid"));
        QJsonArray data;
        // Attachments of all tables share one list, so it is filtered by table. An unknown table
        // id gets an empty list with state 200.
        for (const Attachment &a : qAsConst(m_attachments)) {
            if (a.tableId == tableId)
                data.append(QJsonObject {{"recordId", a.id}, {"name", escapedAttachmentName(a.name)}});
        }
        QJsonObject reply = state("200");
        reply.insert(QStringLiteral("data"), data);
        return reply;
    });
    answerJson(service, table + "upload", Encoding::Plain, [this](R r) { return uploadAttachment(r); });
    answerRaw(service, table + "download", [this](R r) {
        const QString id = r.queryValue(QStringLiteral("attid"));
        for (const Attachment &a : qAsConst(m_attachments)) {
            if (a.id == id)
                return fileReply(a.bytes);
        }
        return DoubleHttpResponse::withBody(R"({"state":"404"})", 404);
    });
    answerJson(service, table + "delete", Encoding::Plain, [this](R r) {
        const QString id = r.queryValue(QStringLiteral("attid"));
        const auto it
            = std::find_if(m_attachments.begin(), m_attachments.end(), [&](const Attachment &a) { return a.id == id; });
        // erase() must not be given the end iterator, so an unknown id leaves here. Unlike a
        // table, an attachment is really removed, and a second deletion of it answers 500.
        if (it == m_attachments.end())
            return state("500");
        m_attachments.erase(it);
        return state("200");
    });
}

QJsonObject DocumentStore::uploadAttachment(const DoubleHttpRequest &r)
{
    const Table *t = table(r.queryValue(QStringLiteral("tableid")));
    Attachment a;
    a.name = r.queryValue(QStringLiteral("name"));
    // The table has to belong to the project named in the request. The content is not tested, so
    // an empty file is accepted.
    if (!t || t->deleted || t->projectId != r.queryValue(QStringLiteral("projid")) || a.name.isEmpty())
        return state("500");
    // Drawn only after the checks, so a refused upload uses up no number.
    a.id = newId("att-");
    a.tableId = t->id;
    a.bytes = r.body;
    m_attachments.append(a);
    QJsonObject reply = state("200");
    reply.insert(QStringLiteral("id"), a.id);
    return reply;
}

void DocumentStore::installOthers(DocumentServiceDouble &service)
{
    using R = const DoubleHttpRequest &;
    // The stored text goes out as it is, encrypted.
    service.setHandler(kApi + "jianyanpi/getJyp", [this](const DocumentCall &call) {
        bool ok = false;
        const int type = call.request.queryValue(QStringLiteral("jyp_type")).toInt(&ok);
        const auto tree
            = m_divisionTrees.constFind(divisionKey(type, call.request.queryValue(QStringLiteral("location"))));
        // A type that is no number parses as 0, so the flag is tested too; otherwise it would find
        // a tree stored under type 0. The error text is encrypted like a tree, so the client
        // decodes both the same way.
        const QByteArray json = ok && tree != m_divisionTrees.cend() ? *tree : QByteArray(R"({"state":"500"})");
        return DoubleHttpResponse::withBody(DoubleCrypto::documentReply(json));
    });

    const QString company = QStringLiteral("/api/v4/qcompanyproject/");
    answerJson(service, company + "findCompanyIdByProId", Encoding::Aes128, [this](R r) {
        QJsonArray data;
        const auto binding = m_bindings.constFind(r.queryValue(QStringLiteral("pro_id")));
        if (binding != m_bindings.cend()) {
            data.append(QJsonObject {
                {"operate_type", QString::number(binding->operateType)}, {"company_id", binding->companyId}});
        }
        QJsonObject reply = state("200");
        // There is at most one link per project, so the count is "0" or "1", sent as text.
        reply.insert(QStringLiteral("sum"), QString::number(data.size()));
        reply.insert(QStringLiteral("data"), data);
        return reply;
    });
    answerJson(service, company + "createQcompanyprojectForBind", Encoding::Plain, [this](R r) { return bind(r); });
    answerJson(service, company + "deleteQcompanyprojectForUnBind", Encoding::Plain, [this](R r) {
        const QString projectId = r.queryValue(QStringLiteral("pro_id"));
        const auto binding = m_bindings.constFind(projectId);
        // Ending a link takes initiator type 4 and the very company the project is linked to,
        // while bind() expects type 1. The entry is removed altogether, so the project can be
        // linked again at once.
        if (r.queryValue(QStringLiteral("initiator_type")) != QLatin1String("4") || binding == m_bindings.cend()
            || binding->companyId != r.queryValue(QStringLiteral("company_id"))) {
            return state("500");
        }
        m_bindings.remove(projectId);
        return state("200");
    });
    // The enterprise calls come without the token.
    for (const char *path : {"findCompanyIdByProId", "createQcompanyprojectForBind", "deleteQcompanyprojectForUnBind"})
        service.setTokenFree(company + QLatin1String(path));

    answerRaw(service, kApi + "downloadTechnical", [this](R r) {
        const auto text = m_disclosureTexts.constFind(r.queryValue(QStringLiteral("txtPath")));
        if (text == m_disclosureTexts.cend())
            return DoubleHttpResponse::withBody(R"({"state":"404"})", 404);
        return fileReply(*text);
    });
}

// Builds the file names under one fixed province: sub-item "A" gives "河北省_A.txt", and a picture
// with the key "A1" gives "河北省_A1.jpg".
void DocumentStore::setDisclosure(
    const QString &subItem, const QByteArray &text, const QMap<QString, QByteArray> &pictures)
{
    const QString province = QStringLiteral("河北省");
    setDisclosureText(QStringLiteral("%1_%2.txt").arg(province, subItem), text);
    for (auto it = pictures.cbegin(); it != pictures.cend(); ++it)
        setDisclosureText(QStringLiteral("%1_%2.jpg").arg(province, it.key()), it.value());
}

QJsonObject DocumentStore::bind(const DoubleHttpRequest &r)
{
    const QString projectId = r.queryValue(QStringLiteral("pro_id"));
    Binding binding;
    binding.companyId = r.queryValue(QStringLiteral("company_id"));
    binding.telephone = r.queryValue(QStringLiteral("tel_project"));
    binding.projectName = r.queryValue(QStringLiteral("name_project"));
    const Project *p = project(projectId);
    if (!p || p->deleted || binding.companyId.isEmpty()
        || r.queryValue(QStringLiteral("initiator_type")) != QLatin1String("1"))
        return state("500");
    // One enterprise per project: a pending or standing link (or a pending unlink) refuses a
    // second application; a refused or ended one does not.
    const auto existing = m_bindings.constFind(projectId);
    if (existing != m_bindings.cend() && QList<int> {1, 2, 4, 6}.contains(existing->operateType))
        return state("300");
    // insert() replaces an existing entry, so a refused or ended link gives way to the new
    // application, which starts from the values of a fresh Binding.
    m_bindings.insert(projectId, binding);
    return state("200");
}

// Goes on the weather double, not the document double, although the temperatures live in this
// store. The reply is plain JSON, and the call needs no token.
void DocumentStore::installWeather(DocumentServiceDouble &weather)
{
    const QString path = QStringLiteral("/api/v1/interface/weather/getPeriodWeatherOfEverage");
    answerJson(weather, path, Encoding::Plain, [this](const DoubleHttpRequest &r) { return periodTemperatures(r); });
    weather.setTokenFree(path);
}

QJsonObject DocumentStore::periodTemperatures(const DoubleHttpRequest &r)
{
    const QString format = QStringLiteral("yyyy-MM-dd");
    const QDate start = QDate::fromString(r.queryValue(QStringLiteral("startDate")), format);
    const QDate end = QDate::fromString(r.queryValue(QStringLiteral("endDate")), format);
    const QString location = r.queryValue(QStringLiteral("location"));
    const auto days = m_temperatures.constFind(location);
    // Made-up values are limited to 366 days with both ends counted: 2024-01-01 to 2024-12-31 is a
    // distance of 365 and passes, one day more does not. Stored temperatures are still served for
    // longer periods.
    const bool madeUp = m_madeUpTemperatures && !location.isEmpty() && start.isValid() && start.daysTo(end) < 366;
    // A location without stored temperatures is an error only when nothing can be made up for it
    // either.
    if (!start.isValid() || !end.isValid() || end < start || (days == m_temperatures.cend() && !madeUp))
        return state("500");
    QMap<QDate, double> stored;
    if (days != m_temperatures.cend())
        stored = *days;
    QJsonObject data;
    // The map is sorted by date, so the walk starts at the first stored day not before the start
    // and stops after the end. Days without a value are simply left out.
    for (auto it = stored.lowerBound(start); it != stored.cend() && it.key() <= end; ++it)
        data.insert(it.key().toString(format), QJsonObject {{"temperature", it.value()}});
    for (QDate day = start; madeUp && day <= end; day = day.addDays(1)) {
        // Only the gaps are filled: with a value stored for the 2nd and a period from the 1st to
        // the 3rd, the 1st and the 3rd are made up.
        if (!stored.contains(day))
            data.insert(day.toString(format), QJsonObject {{"temperature", demoweather::average(location, day)}});
    }
    QJsonObject reply = state("200");
    reply.insert(QStringLiteral("data"), data);
    return reply;
}

QJsonObject DocumentStore::createProject(const DoubleHttpRequest &r)
{
    Project p;
    p.userId = r.queryValue(QStringLiteral("userid"));
    p.name = fromWire(r.queryValue(QStringLiteral("name")));
    p.discipline = r.queryValue(QStringLiteral("hy"));
    p.province = r.queryValue(QStringLiteral("location"));
    if (p.userId.isEmpty() || p.name.trimmed().isEmpty() || p.discipline.isEmpty() || p.province.isEmpty())
        return state("500");
    // A name already used by the same user answers 300, so the client can tell it from missing
    // values, which answer 500.
    if (projectNamed(p.userId, p.name))
        return state("300");
    // The id is needed before the project is stored, because it becomes the prefix of the node
    // ids.
    p.id = newId("proj-");
    p.created = QDateTime::currentDateTime();
    // Cuts the milliseconds off, so the stored time equals the one sent as text.
    p.created.setTime(QTime(p.created.time().hour(), p.created.time().minute(), p.created.time().second()));
    p.updated = p.created;
    // Several roots come in one text: "a_b" names the roots "a" and "b", so a root id must not
    // contain an underscore itself. Empty parts are dropped, and an empty parameter gives a
    // project without a tree.
    const QStringList rootIds = r.queryValue(QStringLiteral("model_tree_ids")).split('_', Qt::SkipEmptyParts);
    for (const QString &rootId : rootIds) {
        const auto root = std::find_if(
            m_templates.cbegin(), m_templates.cend(), [&](const TemplateRoot &t) { return t.id == rootId; });
        // The project is still a local value here, so an unknown root leaves nothing of it in the
        // store.
        if (root == m_templates.cend())
            return state("500");
        // The project id in the prefix keeps the nodes of two projects made from the same root
        // apart.
        p.tree += renumbered(root->nodes, p.id + QLatin1Char('-'));
    }
    m_projects.append(p);
    QJsonObject reply = state("200");
    reply.insert(QStringLiteral("projid"), p.id);
    reply.insert(QStringLiteral("tree"), nodesJson(p.tree));
    return reply;
}

QJsonObject DocumentStore::updateProjInfos(const DoubleHttpRequest &r)
{
    Project *p = project(r.formValue(QStringLiteral("projid")));
    if (!p || p->deleted)
        return state("500");
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(r.formValue(QStringLiteral("json")).toUtf8(), &error);
    // 400 stands for a body that cannot be used: broken JSON, something other than an array, or an
    // entry without a key. An unknown project or a blank name answers 500.
    if (error.error != QJsonParseError::NoError || !doc.isArray())
        return state("400");
    QList<QPair<QString, QString>> infos;
    for (const QJsonValue &entry : doc.array()) {
        const QString key = entry.toObject().value(QLatin1String("key")).toString();
        QString value = entry.toObject().value(QLatin1String("value")).toString();
        if (key.isEmpty())
            return state("400");
        if (key == QLatin1String("projectName")) {
            // The name is decoded once here and then kept in two places, the project itself and
            // its list of values.
            value = fromWire(value);
            if (value.trimmed().isEmpty())
                return state("500");
            p->name = value;
        }
        infos.append({key, value});
    }
    // The list is replaced as a whole, not merged, so a key that the request leaves out is gone
    // afterwards.
    p->infos = infos;
    p->updated = QDateTime::currentDateTime();
    return state("200");
}

QJsonObject DocumentStore::copyProject(const DoubleHttpRequest &r)
{
    const QString userId = r.queryValue(QStringLiteral("userid"));
    const QString name = fromWire(r.queryValue(QStringLiteral("projName")));
    const Project *source = project(r.queryValue(QStringLiteral("projid")));
    // Only the owner can copy a project: a source of another user is answered like an unknown one.
    if (!source || source->deleted || source->userId != userId || name.trimmed().isEmpty())
        return state("500");
    // Both refusals below use state 300, so the "errorMsg" text is what tells them apart.
    if (source->creating) {
        QJsonObject reply = state("300");
        reply.insert(QStringLiteral("errorMsg"), QStringLiteral("the project is being created"));
        return reply;
    }
    if (projectNamed(userId, name)) {
        QJsonObject reply = state("300");
        reply.insert(QStringLiteral("errorMsg"), QStringLiteral("the project name is repeated"));
        return reply;
    }
    // A full copy by value, taken before the append below, which may move the list's elements and
    // leave the source pointer dangling.
    Project copy = *source;
    copy.id = newId("proj-");
    copy.name = name;
    copy.created = QDateTime::currentDateTime();
    copy.updated = copy.created;
    // Pending template changes stay with the source, so checkProject answers "false" for the new
    // copy.
    copy.changedTemplates.clear();
    // The name is also one of the project's values, so it is changed there too; otherwise
    // getProjInfos would go on showing the source's name.
    for (auto &info : copy.infos) {
        if (info.first == QLatin1String("projectName"))
            info.second = name;
    }
    m_projects.append(copy);
    QJsonObject reply = state("200");
    reply.insert(QStringLiteral("new_pro_id"), copy.id);
    return reply;
}

QJsonObject DocumentStore::projectList(const DoubleHttpRequest &r)
{
    const QString userId = r.queryValue(QStringLiteral("userid"));
    QJsonArray data;
    for (const Project &p : qAsConst(m_projects)) {
        // Only the user filter applies: deleted projects stay in the list and in "sum", marked by
        // "isDel".
        if (p.userId != userId)
            continue;
        QJsonObject entry {{"proId", p.id}, {"userId", p.userId}, {"proName", toWire(p.name)}, {"hy", p.discipline},
            {"location", p.province}, {"createDateStr", isoTime(p.created)}, {"isDel", p.deleted}};
        // Without a valid time the key is left out rather than sent empty.
        if (p.updated.isValid())
            entry.insert(QStringLiteral("update_date"), isoTime(p.updated));
        data.append(entry);
    }
    QJsonObject reply = state("200");
    reply.insert(QStringLiteral("sum"), QString::number(data.size()));
    reply.insert(QStringLiteral("data"), data);
    return reply;
}

QJsonObject DocumentStore::addTreeNode(const DoubleHttpRequest &r)
{
    Project *p = project(r.queryValue(QStringLiteral("pro_id")));
    const QString name = r.queryValue(QStringLiteral("name"));
    const QString parentId = r.queryValue(QStringLiteral("pid"));
    bool typeOk = false;
    const int type = r.queryValue(QStringLiteral("type")).toInt(&typeOk);
    if (!p || p->deleted || name.isEmpty() || parentId.isEmpty() || !typeOk)
        return state("500");
    Node node;
    node.treeId = newId("diy-");
    node.nodeName = name;
    node.parentId = parentId;
    node.treeType = type;
    // The new folder goes behind its siblings: with three of them at 0, 1 and 2 it gets 3. Only
    // folders under the same parent are counted.
    node.orderIndex = int(std::count_if(
        p->userNodes.cbegin(), p->userNodes.cend(), [&](const Node &n) { return n.parentId == parentId; }));
    p->userNodes.append(node);
    QJsonObject reply = state("200");
    reply.insert(QStringLiteral("nodeid"), node.treeId);
    return reply;
}

QJsonObject DocumentStore::deleteTreeNode(const DoubleHttpRequest &r)
{
    Project *p = nullptr;
    const QString nodeId = r.queryValue(QStringLiteral("nodeid"));
    if (!userNode(nodeId, &p))
        return state("500");
    // The folder goes with every folder below it.
    QStringList doomed {nodeId};
    // The list grows while it is walked, so it is read by index and its size is tested anew each
    // round. With B in A and C in B, deleting A takes it from A to A, B and then A, B, C. The walk
    // comes to an end because changeParentNode() refuses cycles.
    for (int i = 0; i < doomed.size(); ++i) {
        for (const Node &node : qAsConst(p->userNodes)) {
            if (node.parentId == doomed.at(i))
                doomed.append(node.treeId);
        }
    }
    // Removal waits until the list is complete, since the search above still needs the parent ids
    // of the folders.
    p->userNodes.erase(std::remove_if(p->userNodes.begin(), p->userNodes.end(),
                           [&](const Node &n) { return doomed.contains(n.treeId); }),
        p->userNodes.end());
    return state("200");
}

QJsonObject DocumentStore::changeParentNode(const DoubleHttpRequest &r)
{
    Project *p = nullptr;
    Node *node = userNode(r.queryValue(QStringLiteral("nodeid")), &p);
    const QString parentId = r.queryValue(QStringLiteral("pid"));
    bool indexOk = false;
    const int index = r.queryValue(QStringLiteral("index")).toInt(&indexOk);
    // All checks on the request come before the first change, so a refused move leaves the folder
    // where it was.
    if (!node || parentId.isEmpty() || !indexOk || index < 0)
        return state("500");
    const QString movedId = node->treeId;
    // A folder cannot move below itself.
    for (QString up = parentId; !up.isEmpty();) {
        if (up == movedId)
            return state("500");
        Project *owner = nullptr;
        // The climb stops at the first id that is no user folder, such as "0". Moving A into C,
        // where C is in B and B is in A, climbs C, B, A, meets the moved folder and is refused.
        const Node *above = userNode(up, &owner);
        up = above ? above->parentId : QString();
    }
    node->parentId = parentId;
    // Renumber the new siblings with the moved folder at its index.
    QList<Node *> siblings;
    for (Node &n : p->userNodes) {
        // The moved folder already has the new parent here, so it is left out by its id and put in
        // once at its place below. The pointers stay valid because userNodes does not change in
        // size.
        if (n.parentId == parentId && n.treeId != movedId)
            siblings.append(&n);
    }
    // A stable sort keeps folders with equal indexes in their list order.
    std::stable_sort(siblings.begin(), siblings.end(), [](Node *a, Node *b) { return a->orderIndex < b->orderIndex; });
    // An index beyond the end is cut to the last place. With A, B and C at 0, 1 and 2, moving X to
    // 1 gives A 0, X 1, B 2, C 3, and moving it to 9 gives X 3.
    siblings.insert(qMin(index, siblings.size()), node);
    for (int i = 0; i < siblings.size(); ++i)
        siblings.at(i)->orderIndex = i;
    return state("200");
}
