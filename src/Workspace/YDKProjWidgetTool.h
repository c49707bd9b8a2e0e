// The tools group of a project window's ribbon and the window's end point for requests from the
// construction-log window and the test ledger: they ask through its signals for new tables and
// deletions, which the window forwards to the table page. It has no visible content of its own.
#pragma once

#include "YDKProjectData.h"

#include <QString>
#include <QStringList>
#include <QWidget>

class QTreeWidget;
class QTreeWidgetItem;
class YDKContextCreator;
class YDKExcelWidget;
class YDKProject;

namespace ribbon {
class RibbonBar;
} // namespace ribbon

class YDKProjWidgetTool : public QWidget
{
    Q_OBJECT
public:
    // None of the pointers is owned. editable false keeps every changing action disabled.
    YDKProjWidgetTool(YDKProject *project, QTreeWidget *projectTree, YDKExcelWidget *excelWidget,
        YDKProjectTreeItems *treeItems, ribbon::RibbonBar *ribbonBar, bool editable, QWidget *parent = nullptr);
    ~YDKProjWidgetTool() override;

    QString logTemplateID() const { return m_logTemplateId; }
    bool isEditable() const { return m_editable; }

    // Node id of the construction-log template node, set while the project tree is built; the
    // construction-log copies go under it.
    QString logNodeId;

signals:
    // (table name, template id, filling values, new table id (out), date)
    void doNewExcel(const QString &tableName, const QString &templateId, QStringList &values, QString &tableId,
        const QString &date);
    void deleteExcelOfItem(QTreeWidgetItem *item);
    void createContextCreator(YDKContextCreator *creator);

public slots:
    void setLogTemplateID(const QString &templateId);

private:
    YDKProject *m_project;
    QTreeWidget *m_projectTree;
    ribbon::RibbonBar *m_ribbonBar;
    YDKExcelWidget *m_excelWidget;
    YDKProjectTreeItems *m_treeItems;
    QString m_logTemplateId;
    bool m_editable;
};
