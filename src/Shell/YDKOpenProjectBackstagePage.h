// The backstage page "打开工程": one row per project of the user's list (the project manager's
// cached list, in its order, so row i always shows record i). A double click asks the main
// window to open the project; each row copies the project into the own account, shares a copy
// into another member's account, or asks the main window to delete it. The list is rebuilt on
// every show.
#pragma once

#include "RibbonBackstagePage.h"

#include <QModelIndex>
#include <QString>

class QLabel;
class QTableWidget;
class YDKCustomWaitingBox;
class YDKProjWidgetItem;
struct YDKProjectInfo;

class YDKOpenProjectBackstagePage : public ribbon::RibbonBackstagePage
{
    Q_OBJECT
public:
    explicit YDKOpenProjectBackstagePage(QWidget *parent = nullptr);
    ~YDKOpenProjectBackstagePage() override;

    QTableWidget *tableWidget() const { return m_table; }
    QWidget *busyPanel() const { return m_form->loadProgressWidget; }
    QWidget *emptyPanel() const { return m_form->loadNoProjWidget; }
    YDKCustomWaitingBox *waitingBox() const { return m_form->waitingBox; }
    // The row widget of a row; null outside the table.
    YDKProjWidgetItem *rowWidget(int row) const;
    int currentRow() const { return m_currentRow; }
    int previousRow() const { return m_previousRow; }

    // Rebuilds the rows from the project manager's list: the busy panel while it is asked for,
    // then the empty panel (no projects, or none could be had) or the table.
    void loadProjects();

signals:
    // The chosen project, and false (not a new project).
    void signalOpenProject(YDKProjectInfo &projectInfo, bool isNew);
    // The id of a project whose deletion the user confirmed; the receiver deletes it before
    // the emission returns, and the page then shows the project manager's list again.
    void signalDeleted(QString &projectId);
    // For the hosts; the page itself never emits them.
    void signalOpened();
    void widgetClose();

public slots:
    void openProject(const QModelIndex &index);
    void showToolTip(const QModelIndex &index);
    void setButtonShow(const QModelIndex &index);
    void copyProj(const QString &projectId, const QString &newName);
    void shareProj(const QString &account, const QString &projectId, const QString &projectName);
    void doShowCopyWidget(bool open);
    void deleteTableRow(QString &projectId);

protected:
    bool event(QEvent *event) override;

private:
    void buildForm();
    void setRowButtonsVisible(int row, bool visible);

    struct Form
    {
        QLabel *titleLabel = nullptr;
        QWidget *loadProgressWidget = nullptr;
        YDKCustomWaitingBox *waitingBox = nullptr;
        QWidget *loadNoProjWidget = nullptr;
    };

    Form *m_form;
    QTableWidget *m_table = nullptr;
    int m_currentRow = -1;
    int m_previousRow = -1;
};
