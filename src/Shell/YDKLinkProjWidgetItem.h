// One row of the link-project page: the project's header line with its enterprise-binding
// state, and below it the link panel in which the user types the enterprise's account. The
// row sends unlink applications itself and hands link applications to the page.
#pragma once

#include "YDKProjectRecords.h"

#include <QString>
#include <QWidget>

class QFrame;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;

class YDKLinkProjWidgetItem : public QWidget
{
    Q_OBJECT
public:
    YDKLinkProjWidgetItem(const QString &projectName, const QString &regionName, const QString &disciplineName,
        const QString &date, const QString &userName, ProjBindInfo bindInfo, int row, QWidget *parent = nullptr);

    int row() const { return m_row; }
    QString projectId() const { return m_projectId; }
    void setProjectId(const QString &projectId) { m_projectId = projectId; }
    const ProjBindInfo &bindInfo() const { return m_bindInfo; }
    bool isLinkPanelOpen() const;

    // The row shows the link as applied for (state 1).
    void setBindPending();
    // Runs the clerk-name dialog modally; true, with the name as typed, only when the user
    // confirmed it. Closing the dialog by its frame counts as cancelling.
    bool inputClerkName(QString *name);

signals:
    void signalLinkEnterprise(
        const QString &projectId, const QString &name, const QString &phone, const QString &enterpriseId);
    void signalShowLinkWidget(int row, bool open);

public slots:
    // Opens the link panel when it is closed, else closes it.
    void showLinkWidget(bool checked = false);
    void hideLinkWidget();
    void doLinkEnterprise();
    void doUnBindEnterprise();
    void setInputZLYName(bool ok, const QString &name);

private:
    QWidget *buildHeader(const QString &projectName, const QString &regionName, const QString &disciplineName,
        const QString &date, const QString &userName);
    QWidget *buildLinkPanel();
    void fillStateArea();
    void setLinkPanelOpen(bool open);

    int m_row;
    QLabel *m_nameLabel = nullptr;
    QLabel *m_regionLabel = nullptr;
    QLabel *m_disciplineLabel = nullptr;
    QLabel *m_dateLabel = nullptr;
    QLabel *m_leaderLabel = nullptr;
    QPushButton *m_applyButton = nullptr;
    QLabel *m_stateLabel = nullptr;
    QPushButton *m_unbindButton = nullptr;
    QLabel *m_unbindPendingLabel = nullptr;
    QHBoxLayout *m_stateArea = nullptr;
    QString m_projectId;
    ProjBindInfo m_bindInfo;
    QFrame *m_separator = nullptr;
    QLabel *m_accountLabel = nullptr;
    QLineEdit *m_accountEdit = nullptr;
    QPushButton *m_sendButton = nullptr;
    QPushButton *m_cancelButton = nullptr;
    QWidget *m_linkPanel = nullptr;
    // The clerk-name dialog's answer of the current run.
    bool m_clerkNameAccepted = false;
    QString m_clerkName;
};
