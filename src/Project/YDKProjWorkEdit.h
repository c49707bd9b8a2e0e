// The form in which the user creates or edits a project work: the division tree of the chosen
// quality-acceptance standard, the sub-items of a division as buttons, the work position, the
// dates and the reference tables to make. "确定" creates, deletes or renames exactly the tables
// the change needs through the project workspace's topics and stores the work on the document
// service; every outcome reaches the works list through signalOkByNewExcel.
#pragma once

#include "YDKProjectRecords.h"
#include "YDKWidget.h"

#include "VKPModel.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QVariantList>

class QAbstractButton;
class QButtonGroup;
class QDateTime;
class QListWidget;
class QListWidgetItem;
class QModelIndex;
class QPushButton;
class QStandardItemModel;
class QTreeView;
class QTreeWidget;
class QTreeWidgetItem;
class QVBoxLayout;
class QWidget;
class RVNCustomLineEdit;
class RVNDateTimeEditEx;
class YDKDialog;
class YDKPosComboBox;
class YDKProgressDialog;
class YDKProject;
class YDKSpecialCharPopup;

Q_DECLARE_METATYPE(YDKProjWorkInfo)
Q_DECLARE_METATYPE(ENEditOKSignal)

class YDKProjWorkEdit : public YDKWidget
{
    Q_OBJECT

public:
    YDKProjWorkEdit(YDKProject *project, QWidget *parent = nullptr);
    YDKProjWorkEdit(YDKProject *project, const YDKProjWorkInfo &work, QWidget *parent = nullptr);
    ~YDKProjWorkEdit() override;

    // 1 national standard, 0 local standard, -1 none.
    int standard() const { return m_standard; }
    const YDKProjWorkInfo &work() const { return m_work; }
    const YDKProjWorkInfo &sourceWork() const { return m_sourceWork; }
    QStandardItemModel *divisionModel() const { return m_divisionModel; }
    QTreeView *divisionView() const { return m_divisionView; }
    QButtonGroup *subItemGroup() const { return m_subItemGroup; }
    QButtonGroup *standardGroup() const { return m_standardGroup; }
    QListWidget *referenceList() const { return m_referenceList; }
    QTreeWidget *templateTree() const { return m_templateTree; }
    YDKPosComboBox *positionBox() const { return m_positionBox; }
    RVNDateTimeEditEx *startDateEdit() const { return m_startDateEdit; }
    RVNDateTimeEditEx *endDateEdit() const { return m_endDateEdit; }
    RVNCustomLineEdit *copyPositionEdit() const { return m_copyPositionEdit; }

signals:
    void signalOkByNewExcel(ENEditOKSignal kind, YDKProjWorkInfo work);

public slots:
    void doStandardChange(int id);
    void doItemClicked(const QModelIndex &index);
    void doSelectedBreakDown(QAbstractButton *button);
    void doCreateTableAndUpload();
    void doDelWork();
    void doShowCopyWorkWidget();
    void doCancelWidget();
    void getNewTableID(const QVariantList &values);
    void positionFinished();
    void showTemplateTree();
    void addTable(QTreeWidgetItem *item, int column);
    void doEndTimeChange(const QDateTime &dateTime);
    void doCopyCurWork();
    void showSpecialChar();
    void insertSpecialChar(const QString &text);

private:
    void initialise();
    void fillFromWork();
    void readSavedStandard();
    void writeSavedStandard();
    void findStandardForms();
    void buildTemplateTree();
    void buildForm();
    QWidget *buildStandardChoice();
    void resetDivisionTree();
    void loadDivisionData();
    void buildSubItemButtons(const QStringList &names);
    void clearReferenceList();
    void addReferenceRow(QTreeWidgetItem *item, bool checked);
    QTreeWidgetItem *treeItemBySearchTag(const QString &tag) const;
    QTreeWidgetItem *templateNode(const QString &templateId) const;
    // Takes the main template out of ids; empty when ids is empty.
    QString takeMainTemplate(QStringList &ids) const;
    void publishNewExcel(const QString &name, const QString &mainId, const QStringList &others, bool open);
    // The dates the two fields show; false, with a box naming the field and its text, when one
    // names no date or the end lies before the start.
    bool readDates(QDateTime &start, QDateTime &end);
    // Whether the work differs from the stored one in what the form changes beside its tables
    // and position: the division, sub-division and sub-item, and the dates.
    bool differsFromSource() const;
    bool createWork(YDKProjWorkInfo &work, bool tablesCreated);
    void updateWork(bool tablesCreated);
    void deleteWorkTables(YDKProjWorkInfo &work);
    // false when a rename failed.
    bool applyRelationChanges(const QStringList &ticked, bool &update, bool &tablesCreated);
    void removeTemplateTables(const QStringList &removed);
    void addTemplateTables(const QStringList &added);
    bool renameTables(const QStringList &tableIds);
    QStringList oldTableIds() const;

    QTreeView *m_divisionView = nullptr;
    QStandardItemModel *m_divisionModel = nullptr;
    int m_standard = 1;
    QPushButton *m_copyWorkButton = nullptr;
    QPushButton *m_delWorkButton = nullptr;
    QPushButton *m_nationalButton = nullptr;
    QPushButton *m_localButton = nullptr;
    QButtonGroup *m_standardGroup = nullptr;
    QWidget *m_subItemArea = nullptr;
    YDKPosComboBox *m_positionBox = nullptr;
    QListWidget *m_referenceList = nullptr;
    QHash<QString, QString> m_subItemTexts;
    QHash<QString, QListWidgetItem *> m_referenceRows;
    QTreeWidget *m_templateTree = nullptr;
    YDKProject *m_project;
    QButtonGroup *m_subItemGroup = nullptr;
    QVBoxLayout *m_subItemRows = nullptr;
    RVNDateTimeEditEx *m_startDateEdit = nullptr;
    RVNDateTimeEditEx *m_endDateEdit = nullptr;
    YDKProjWorkInfo m_work;
    YDKProjWorkInfo m_sourceWork;
    VKPModel m_settings;
    bool m_editing;
    bool m_fillingDates = false;
    YDKDialog *m_templateDialog = nullptr;
    YDKSpecialCharPopup *m_specialCharPopup = nullptr;
    QList<QTreeWidgetItem *> m_addedTemplateItems;
    RVNCustomLineEdit *m_copyPositionEdit = nullptr;
    QString m_hiddenWorksId;
    QString m_inspectionId;
    QString m_hiddenWorksName;
    QString m_inspectionName;
    QString m_newTableIds;
};
