// The working page of an open project: the project tree's items by node id and the record
// actions the table area switches. Its tree, ribbon groups and table area come with the page's
// later parts; what is here answers the table container's questions.
#pragma once

#include "YDKExcelWidgetOwner.h"
#include "YDKProjectData.h"
#include "YDKWidget.h"

class YDKProject;

class YDKProjWidget : public YDKWidget, public YDKExcelWidgetOwner
{
    Q_OBJECT
public:
    // Registers the page's item table with the project while the page lives.
    explicit YDKProjWidget(YDKProject *project, QWidget *parent = nullptr);
    ~YDKProjWidget() override;

    // Node id -> the project tree's item (a table's node id is its table id).
    YDKProjectTreeItems &treeItems() { return m_treeItems; }

    // The column-0 text of the template item the table was made from; empty when the table or
    // its template has no item.
    QString templateNameOfTable(const QString &tableId) const override;
    // The NodeNameRole of the item whose NodeIdRole is id; empty when none.
    QString nodeNameById(const QString &id) const override;

    // The construction-log template's id, taken while the project tree is built.
    QString logTemplateId() const { return m_logTemplateId; }
    void setLogTemplateId(const QString &templateId) { m_logTemplateId = templateId; }

    bool isEditable() const { return m_editable; }
    // What the record actions are set to; the ribbon applies it once it exists.
    bool recordActionsEnabled() const { return m_recordEnabled; }

    // Calls the slot or signal of the program's main window by name ("showProjWnd",
    // "doShowProjWorkWnd"); the window sits above the workspace. Nothing before it exists.
    static void callMainWindow(const char *member);

public slots:
    // Also the answer to the bus topic "ExcelWidget/recordEnable".
    void recordButtonEnable(const QVariantList &values) override;

private:
    YDKProject *m_project;
    YDKProjectTreeItems m_treeItems;
    QString m_logTemplateId;
    bool m_editable = true;
    bool m_recordEnabled = false;
};
