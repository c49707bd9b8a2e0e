// One row of the works list: the work's division, sub-item, position and dates, with a copy
// button (opening a panel for the copy's position) and a delete button shown while the mouse
// is over the row. Every change of the list goes out through signalToWork.
#pragma once

#include "YDKProjectRecords.h"

#include <QString>
#include <QVariantList>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class YDKProject;

class YDKProjectWorkItem : public QWidget
{
    Q_OBJECT

public:
    YDKProjectWorkItem(YDKProject *project, YDKProjWorkInfo *work, int row, QWidget *parent = nullptr);

    QPushButton *copyButton() const { return m_copyButton; }
    QPushButton *deleteButton() const { return m_deleteButton; }
    QWidget *copyPanel() const { return m_copyPanel; }
    QLineEdit *positionEdit() const { return m_positionEdit; }
    QLabel *titleLabel() const { return m_titleLabel; }
    const YDKProjWorkInfo &copyRecord() const { return m_copy; }

signals:
    void signalToWork(ENEditOKSignal kind, YDKProjWorkInfo work);

public slots:
    void doDelWork();
    void doCopyWork();
    void doHideCpyWidget();
    void doShowCpyWidget();
    void getNewTableID(const QVariantList &values);

protected:
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    void enterEvent(QEnterEvent *event) override;
#else
    void enterEvent(QEvent *event) override;
#endif
    void leaveEvent(QEvent *event) override;

private:
    void findStandardForms();
    QString takeMainTemplate(QStringList &ids) const;

    YDKProject *m_project;
    QString m_hiddenWorksId;
    QString m_inspectionId;
    QLabel *m_iconLabel = nullptr;
    QLabel *m_titleLabel = nullptr;
    QLabel *m_subItemLabel = nullptr;
    QLabel *m_positionLabel = nullptr;
    QLabel *m_startLabel = nullptr;
    QLabel *m_endLabel = nullptr;
    QPushButton *m_copyButton = nullptr;
    QPushButton *m_deleteButton = nullptr;
    QWidget *m_copyPanel = nullptr;
    QLineEdit *m_positionEdit = nullptr;
    YDKProjWorkInfo m_copy;
    YDKProjWorkInfo *m_work;
    int m_row;
};
