// The backstage page "关联": lists the user's projects with each one's binding to an enterprise
// account as the document service reports it, and sends the applications to link a project to
// an enterprise or to unlink it. Rebuilt from the project manager on every show.
#pragma once

#include "RibbonBackstagePage.h"
#include "YDKProjectRecords.h"

#include <QMap>
#include <QString>

class QLabel;
class QModelIndex;
class QPushButton;
class QTableWidget;
class YDKCustomWaitingBox;
class YDKLinkProjWidgetItem;

class YDKLinkProjectBackstagePage : public ribbon::RibbonBackstagePage
{
    Q_OBJECT
public:
    explicit YDKLinkProjectBackstagePage(QWidget *parent = nullptr);
    ~YDKLinkProjectBackstagePage() override;

    bool event(QEvent *event) override;

    // Fills the table from the project manager's list and binding map.
    void loadProjects();
    // Hides or shows the busy panel, the empty panel and the table; the load-failure panel is
    // hidden by every call.
    void showPanels(bool hideProgress, bool hideNoProject, bool hideLoadFail, bool hideTable);

    QTableWidget *tableWidget() const { return m_table; }
    YDKLinkProjWidgetItem *rowItem(int row) const;
    int currentRow() const { return m_currentRow; }

public slots:
    // Asks the service again for every project's binding, then reloads.
    void updateStatus();
    void showToolTip(const QModelIndex &index);
    void setRowWidgetItemShow(const QModelIndex &index);
    void showLinkProject(int row, bool open);
    // Sends the link application; the row whose item sent it shows the outcome.
    void doLinkEnterprise(
        const QString &projectId, const QString &name, const QString &phone, const QString &enterpriseId);

private:
    void buildForm();
    YDKLinkProjWidgetItem *itemOfProject(const QString &projectId) const;

    struct Form;
    Form *m_form;
    QTableWidget *m_table = nullptr;
    int m_currentRow = -1;
    QMap<QString, ProjBindInfo> m_bindInfos;
};
