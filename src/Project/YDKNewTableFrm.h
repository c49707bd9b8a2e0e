// Asks for the name of a new table made from one template and for the related templates to be
// made with it. A position chosen in the box is written into the end of the name; special
// characters go into the name or the box. newExcel() carries the choice to the workspace.
#pragma once

#include "YDKWidget.h"

#include <QStringList>

class QCheckBox;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QTableWidget;
class YDKPosComboBox;
class YDKProject;
class YDKSpecialCharPopup;

class YDKNewTableFrm : public YDKWidget
{
    Q_OBJECT
public:
    static const QString kPlaceholder;

    YDKNewTableFrm(YDKProject *project, const QString &templateId, QWidget *parent = nullptr);
    ~YDKNewTableFrm() override;

    // Ids of the ticked related templates: the inspection-batch list, then the supporting
    // list, then the supervision list, each top to bottom; every id once.
    QStringList tickedRelations() const;

    QTableWidget *nameTable() const { return m_nameTable; }
    QListWidget *inspectionList() const { return m_inspectionList; }
    QListWidget *supportingList() const { return m_supportingList; }
    QListWidget *supervisionList() const { return m_supervisionList; }
    YDKPosComboBox *positionBox() const { return m_positionBox; }
    QPushButton *specialCharButton() const { return m_specialCharButton; }
    int insertTarget() const { return m_insertTarget; }
    QString tableName() const { return m_tableName; }

signals:
    // The receiver may fill tableId; the dialog does not read it.
    void newExcel(QString name, QString templateId, QStringList &relations, QString &tableId);
    void closeWidget();

public slots:
    void showSpeChat();
    void showReleationTalbes(const QString &templateId);
    void doNewTable();
    void checkInitText();
    void setTableEditText(const QString &position);
    void closeAllWidget();
    void insertSpeChar(const QString &text);
    void setEnableSpeBtn(bool enabled);
    void setTableName();
    void setSiteName();

private:
    void addRelation(QListWidget *list, const QString &id, const QString &name, bool ticked, bool styled);
    void readPositions();

    QString m_tableName;
    YDKProject *m_project;
    QString m_templateId;
    QTableWidget *m_nameTable;
    QListWidget *m_inspectionList;
    QListWidget *m_supportingList;
    QListWidget *m_supervisionList;
    QPushButton *m_specialCharButton;
    YDKPosComboBox *m_positionBox;
    QStringList m_positionNames;
    int m_insertTarget = 0;
    YDKSpecialCharPopup *m_specialCharPopup;
};
