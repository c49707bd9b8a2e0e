// The form that creates, changes, copies and deletes one entry of a material's ledger, in four
// steps (basic information, curing, sending, test completion). It sits in a modal YDKDialog of
// the ledger commands, writes into the ledger model, sends the entry to the document service
// and announces every change on "TestAccount/UpdateData". While it is open the ledger manager
// holds back its refresh, so the row it edits keeps its number.
#pragma once

#include "YDKWidget.h"

#include <QDate>
#include <QModelIndex>

class QAbstractButton;
class QButtonGroup;
class QPushButton;
class QStackedWidget;
class YDKBasicInfo;
class YDKInspactFinish;
class YDKInspactInfo;
class YDKMaintainInfo;
class YDKSpecialCharPopup;
class YDKTestAccountModel;
class YDKTestAccountView;

class YDKTestAccountEdit : public YDKWidget
{
    Q_OBJECT
public:
    // index null: a new entry, appended when saved. The model and the view are not owned.
    YDKTestAccountEdit(const QString &projectId, const QString &material, const QModelIndex *index,
        YDKTestAccountModel *model, YDKTestAccountView *view, QWidget *parent = nullptr);
    ~YDKTestAccountEdit() override;

    bool isEditMode() const { return m_editMode; }
    QString material() const { return m_material; }
    YDKTestAccountModel *model() const { return m_model; }
    YDKTestAccountView *view() const { return m_view; }
    int editedRow() const { return m_editedRow; }
    int currentStep() const;

    YDKBasicInfo *basicInfo() const { return m_basic; }
    YDKMaintainInfo *maintainInfo() const { return m_maintain; }
    YDKInspactInfo *inspactInfo() const { return m_inspact; }
    YDKInspactFinish *inspactFinish() const { return m_finish; }
    QAbstractButton *navigationButton(int step) const;
    QPushButton *copyButton() const { return m_copyButton; }
    QPushButton *deleteButton() const { return m_deleteButton; }
    QPushButton *speCharButton() const { return m_speCharButton; }
    QPushButton *okButton() const { return m_okButton; }
    QPushButton *cancelButton() const { return m_cancelButton; }
    // Null until the special-character button was first pressed.
    YDKSpecialCharPopup *speCharPopup() const { return m_speCharPopup; }

signals:
    void closeWidget();
    void changeCurPage(QString &title);

public slots:
    void turnWidget(int step);
    // The step buttons: also marks the entry sent (step 2) or passed (step 3).
    void onTurnWidget(int step);
    // Saves the steps up to the one shown. A refused save keeps the editor open with the
    // user's input and says "保存失败"; an entry once added is only updated afterwards.
    void inputData();
    void onClose();
    // Adds a new entry holding the stored values of this one; "复制失败" when refused.
    bool onCopy();
    // Deletes the entry after asking; a refused deletion says "删除失败", keeps the row and
    // leaves the editor open.
    bool onDelete();
    void onSpeChar();
    void checkDateTime(const QDate &date);
    void checkDateTime1(const QDate &date);

private:
    void buildLayout();
    void prepareCuring();
    void loadSteps(int row);
    void writeSteps(int lastStep);
    void closeEditor();

    QString m_projectId;
    QString m_material;
    QModelIndex m_entryIndex;
    bool m_editMode;
    bool m_added = false; // new mode: the entry exists on the service since the first save
    bool m_closed = false;
    YDKTestAccountModel *m_model;
    YDKTestAccountView *m_view;
    int m_editedRow;

    YDKBasicInfo *m_basic;
    YDKMaintainInfo *m_maintain;
    YDKInspactInfo *m_inspact;
    YDKInspactFinish *m_finish;
    QStackedWidget *m_stack;
    QButtonGroup *m_navigation;
    QPushButton *m_copyButton;
    QPushButton *m_deleteButton;
    QPushButton *m_speCharButton;
    QPushButton *m_okButton;
    QPushButton *m_cancelButton;
    YDKSpecialCharPopup *m_speCharPopup = nullptr;
};
