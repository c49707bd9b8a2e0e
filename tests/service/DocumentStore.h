// The document service double's data: template roots with their trees, and per project its
// list entry, overview items, directory tree and the user's own folders; tables with their
// files and relations, template files and relations, attachments, division trees per type and
// province, enterprise bindings, disclosure texts, contacts, project works and positions,
// common positions, test-ledger entries and the weather service's daily temperatures. install() answers the service
// calls from it, so a test or the local run works against a service that remembers. A test scripts a failure by
// replacing one path's handler afterwards.
#pragma once

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>

class DocumentServiceDouble;
struct DoubleHttpRequest;

class DocumentStore
{
public:
    struct Node
    {
        QString treeId;
        QString nodeName;
        QString parentId = QStringLiteral("0");
        QString searchTag;
        QString modelId; // sent as "tabeleId" when nodeType is 1
        int orderIndex = 0;
        int treeType = 1;
        int nodeType = 0;
        bool hide = false;
    };
    struct TemplateRoot
    {
        QString id;
        QString name;
        QString discipline; // names, as the client sends them
        QString province;
        QDate date;
        QList<Node> nodes; // the top-level node's parentId is "0"
    };
    struct Project
    {
        QString id;
        QString userId;
        QString name; // with "#" as the user typed it
        QString discipline;
        QString province;
        QDateTime created;
        QDateTime updated; // invalid: the list sends no "update_date"
        bool deleted = false;
        bool creating = false;
        QList<QPair<QString, QString>> infos; // overview items in the order stored
        QList<Node> tree;
        QList<Node> userNodes;
        QStringList changedTemplates;
    };

    struct Table
    {
        QString id;
        QString projectId;
        QString name; // as the user typed it
        QString orderIndex; // the first "model_id" of the upload
        QString templateId; // the second one
        QString parentId;
        QString searchTag;
        int counter = 0;
        bool deleted = false;
        QString userRelations; // "relation_tag_usr": ids joined by ","
        QByteArray file;
    };
    struct Attachment
    {
        QString id;
        QString tableId;
        QString name;
        QByteArray bytes;
    };
    struct Binding
    {
        QString companyId;
        QString projectName;
        QString telephone;
        int operateType = 1;
    };
    using Relations = QList<QPair<QString, QString>>; // template id, template name
    struct Contact
    {
        QString projectId;
        QJsonObject entry; // as the list sends it, "cantactId" and "isDel" included
    };
    // A project work or, with "null" in its division fields, a standalone position; texts as
    // the client sent them.
    struct Work
    {
        QString id;
        QString projectId;
        QString division;
        QString subDivision;
        QString breakDown;
        QString workPosition;
        QString createDate;
        QString endDate;
        QString tableId;
        QString relationTables;
    };
    // One test-ledger entry: its fields under the request keys ("bw", "make_date", ...).
    struct LedgerEntry
    {
        QString id;
        QString projectId;
        QHash<QString, QString> fields;
    };

    void addTemplateRoot(const TemplateRoot &root) { m_templates.append(root); }
    void addTable(const Table &table) { m_tables.append(table); }
    Table *table(const QString &id);
    const QList<Table> &tables() const { return m_tables; }
    void setTemplateFile(const QString &templateId, const QByteArray &bytes) { m_templateFiles[templateId] = bytes; }
    QByteArray templateFile(const QString &templateId) const { return m_templateFiles.value(templateId); }
    // The related templates of one template: the user-chosen ones, or the close ones.
    void setTemplateRelations(const QString &templateId, const Relations &relations, bool close);
    void addAttachment(const Attachment &attachment) { m_attachments.append(attachment); }
    const QList<Attachment> &attachments() const { return m_attachments; }
    // The division tree of a type (1 national) and province name, as the JSON text the
    // service sends decrypted.
    void setDivisionTree(int type, const QString &location, const QByteArray &json);
    const QHash<QString, Binding> &bindings() const { return m_bindings; } // by project id
    // Sets a project's binding as the enterprise side left it (any state, 0 to 8 and beyond).
    void setBinding(const QString &projectId, const Binding &binding) { m_bindings[projectId] = binding; }
    void setDisclosureText(const QString &txtPath, const QByteArray &bytes) { m_disclosureTexts[txtPath] = bytes; }
    // A sub-item's disclosure text and its pictures (number -> bytes), served under the names
    // the program asks for: "河北省_<sub-item>.txt" and "河北省_<number>.jpg".
    void setDisclosure(const QString &subItem, const QByteArray &text, const QMap<QString, QByteArray> &pictures = {});
    void setTemperature(const QString &location, const QDate &day, double temperature);
    // Answers the period averages of any city, making up the days not stored (see DemoWeather).
    void setMadeUpTemperatures(bool on) { m_madeUpTemperatures = on; }
    // Adds a project as it stands (for lists with deleted entries or one still being created).
    void addProject(const Project &project) { m_projects.append(project); }
    Project *project(const QString &id);
    const QList<Project> &projects() const { return m_projects; }

    void addContact(const QString &projectId, const QJsonObject &entry);
    const QList<Contact> &contacts() const { return m_contacts; }
    void addWork(const Work &work) { m_works.append(work); }
    // A standalone position of the project: a work record without division ("null" parts).
    void addPosition(const QString &projectId, const QString &name)
    {
        Work position;
        position.id = QStringLiteral("pos-") + QString::number(m_works.size());
        position.projectId = projectId;
        position.workPosition = name;
        position.division = position.subDivision = position.breakDown = QStringLiteral("null");
        m_works.append(position);
    }
    const QList<Work> &works() const { return m_works; }
    // The common positions of a project: objects with "floor", "isParent" and "name".
    const QList<QJsonObject> commonPositions(const QString &projectId) const
    {
        return m_commonPositions.value(projectId);
    }
    void setCommonPositions(const QString &projectId, const QList<QJsonObject> &positions)
    {
        m_commonPositions[projectId] = positions;
    }
    const QList<LedgerEntry> &ledger() const { return m_ledger; }
    // Stores a ledger entry as the add operation would (fields under the request keys, "lb"
    // among them) and returns its new id.
    QString addLedgerEntry(const QString &projectId, const QHash<QString, QString> &fields);

    // Answers the document service's paths from this store.
    void install(DocumentServiceDouble &service);
    // Answers the weather service's period averages from this store.
    void installWeather(DocumentServiceDouble &weather);

private:
    QString newId(const char *prefix);
    Node *userNode(const QString &nodeId, Project **owner);
    Project *projectNamed(const QString &userId, const QString &name);

    QJsonObject createProject(const DoubleHttpRequest &request);
    QJsonObject updateProjInfos(const DoubleHttpRequest &request);
    QJsonObject copyProject(const DoubleHttpRequest &request);
    QJsonObject projectList(const DoubleHttpRequest &request);
    QJsonObject addTreeNode(const DoubleHttpRequest &request);
    QJsonObject deleteTreeNode(const DoubleHttpRequest &request);
    QJsonObject changeParentNode(const DoubleHttpRequest &request);
    void installTables(DocumentServiceDouble &service);
    void installAttachments(DocumentServiceDouble &service);
    void installOthers(DocumentServiceDouble &service);
    QJsonObject uploadTable(const DoubleHttpRequest &request);
    QJsonObject projectTables(const DoubleHttpRequest &request);
    QJsonObject uploadAttachment(const DoubleHttpRequest &request);
    QJsonObject bind(const DoubleHttpRequest &request);
    QJsonObject periodTemperatures(const DoubleHttpRequest &request);
    void installContacts(DocumentServiceDouble &service);
    void installWorks(DocumentServiceDouble &service);
    void installLedger(DocumentServiceDouble &service);
    QJsonObject storeWork(const DoubleHttpRequest &request, bool create);

    QList<TemplateRoot> m_templates;
    QList<Project> m_projects;
    QList<Table> m_tables;
    QHash<QString, QByteArray> m_templateFiles;
    QHash<QString, Relations> m_userRelations;
    QHash<QString, Relations> m_closeRelations;
    QList<Attachment> m_attachments;
    QHash<QString, QByteArray> m_divisionTrees; // "<type>|<location>"
    QHash<QString, Binding> m_bindings;
    QHash<QString, QByteArray> m_disclosureTexts;
    QHash<QString, QMap<QDate, double>> m_temperatures; // by location
    bool m_madeUpTemperatures = false;
    QList<Contact> m_contacts;
    QList<Work> m_works;
    QHash<QString, QList<QJsonObject>> m_commonPositions;
    QList<LedgerEntry> m_ledger;
    int m_lastId = 0;
};
