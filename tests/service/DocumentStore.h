// The document service double's data: template roots with their trees, and per project its
// list entry, overview items, directory tree and the user's own folders. install() answers
// the project and folder calls from it, so a test or the local run works against a service
// that remembers. A test scripts a failure by replacing one path's handler afterwards.
#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

class DocumentServiceDouble;
class QJsonObject;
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

    void addTemplateRoot(const TemplateRoot &root) { m_templates.append(root); }
    // Adds a project as it stands (for lists with deleted entries or one still being created).
    void addProject(const Project &project) { m_projects.append(project); }
    Project *project(const QString &id);
    const QList<Project> &projects() const { return m_projects; }

    // Answers the project and user-folder paths of the service from this store.
    void install(DocumentServiceDouble &service);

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

    QList<TemplateRoot> m_templates;
    QList<Project> m_projects;
    int m_lastId = 0;
};
