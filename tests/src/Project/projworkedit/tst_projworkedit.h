// The work editor's tests: the test class its sources share (the form, standards and new works
// in tst_projworkedit.cpp; saving, deleting and copying existing works in
// tst_projworkeditsaves.cpp) and their helpers.
#pragma once

#include "../WorkFixture.h"

#include "DocumentStore.h"
#include "ProgramFolder.h"
#include "RVNDateTimeEditEx.h"
#include "ServiceDouble.h"
#include "VKPEngineUtils.h"
#include "VKPRecord.h"
#include "VKPTable.h"
#include "YDKConstants.h"
#include "YDKMessageBox.h"
#include "YDKPosComboBox.h"
#include "YDKProjWorkEdit.h"
#include "YDKRegion.h"
#include "YDKServerManager.h"

#include "RVNCustomLineEdit.h"
#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QJsonDocument>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>

namespace {

// Put in front of the paths when replies are set, and cut off again by writePaths, so a change
// here carries through to both.
const char kApi[] = "/api/v2/interface/";
// Names of template roots by which the editor recognises a standard. The choice buttons show just
// the code, which stands at the front of this name and at the end of the local one.
const QString kNational = QStringLiteral("GB50300-2013 建筑工程施工质量验收统一标准");
const QString kLocal = QStringLiteral("建筑工程资料管理规程DB13(J)T 145-2015");

// 地基与基础 > 土方 (sub-items in one awkwardly separated text), 主体结构 > 混凝土 (two sub-item
// records, joined with "-", one of them an eight-character name).
const QByteArray kDivisionTree = R"({"state":"200","data":[
 {"id":1,"jyp_name":"地基与基础","jyp_pid":0,"flood_type":0},
 {"id":2,"jyp_name":"土方","jyp_pid":1,"flood_type":1},
 {"id":3,"jyp_name":"a，b.c。。d","jyp_pid":2,"flood_type":2},
 {"id":4,"jyp_name":"主体结构","jyp_pid":0,"flood_type":0},
 {"id":5,"jyp_name":"混凝土","jyp_pid":4,"flood_type":1},
 {"id":6,"jyp_name":"钢筋安装检验批次","jyp_pid":5,"flood_type":2},
 {"id":7,"jyp_name":"模板","jyp_pid":5,"flood_type":2}
]})";

inline QStringList buttonTexts(const QButtonGroup *group)
{
    QStringList texts;
    // The editor has no standard group when there is nothing to choose, and a null group gives an
    // empty list.
    if (group) {
        for (const QAbstractButton *button : group->buttons())
            texts << button->text();
    }
    return texts;
}

inline QStringList checkedTexts(const QButtonGroup *group)
{
    QStringList texts;
    if (group) {
        for (const QAbstractButton *button : group->buttons()) {
            if (button->isChecked())
                texts << button->toolTip();
        }
    }
    return texts;
}

inline QCheckBox *referenceBox(const YDKProjWorkEdit &editor, int row)
{
    // The row must exist and hold a check box, since callers use the result unchecked.
    return qobject_cast<QCheckBox *>(editor.referenceList()->itemWidget(editor.referenceList()->item(row)));
}

inline QStringList referenceTexts(const YDKProjWorkEdit &editor)
{
    QStringList texts;
    for (int i = 0; i < editor.referenceList()->count(); ++i)
        texts << referenceBox(editor, i)->text() + (referenceBox(editor, i)->isChecked() ? "+" : "");
    return texts;
}

inline void tickReference(const YDKProjWorkEdit &editor, const QString &text)
{
    for (int i = 0; i < editor.referenceList()->count(); ++i) {
        if (referenceBox(editor, i)->text() == text)
            referenceBox(editor, i)->setChecked(!referenceBox(editor, i)->isChecked());
    }
}

// Requests whose path holds part, among those of the last clearCalls.
inline int callCount(DocumentServiceDouble &service, const char *part)
{
    int n = 0;
    for (const DocumentCall &call : service.calls())
        n += call.request.path.contains(part) ? 1 : 0;
    return n;
}

// The paths of the table and work writes, in order, without the API prefix.
inline QStringList writePaths(DocumentServiceDouble &service)
{
    QStringList paths;
    for (const DocumentCall &call : service.calls()) {
        // Cuts by length without looking at the prefix, so "/api/v2/interface/proj/createProWork"
        // becomes "proj/createProWork".
        const QString path = QString::fromUtf8(call.request.path).mid(int(strlen(kApi)));
        if (path.startsWith(QLatin1String("table/")) || path.contains(QLatin1String("ProWork")))
            paths << path;
    }
    // Reading the work list matches "ProWork" too but writes nothing.
    paths.removeAll(QStringLiteral("proj/getProWorkList"));
    return paths;
}

inline QModelIndex divisionIndex(const YDKProjWorkEdit &editor, const QString &parent, const QString &child)
{
    // Searches the top rows for an exact text. An empty child asks for the division's own row, and
    // a name that is not found gives an invalid index.
    const QList<QStandardItem *> found = editor.divisionModel()->findItems(parent);
    if (found.isEmpty())
        return {};
    if (child.isEmpty())
        return found.first()->index();
    for (int i = 0; i < found.first()->rowCount(); ++i) {
        if (found.first()->child(i)->text() == child)
            return found.first()->child(i)->index();
    }
    return {};
}

// The dialog's 确定 button, if it shows one.
inline QPushButton *shownOkButton(const QWidget &dialog)
{
    QPushButton *ok = nullptr;
    for (QPushButton *button : dialog.findChildren<QPushButton *>()) {
        // isVisible also needs the dialog itself to be on screen, so a dialog that was not shown
        // yields null. If several buttons match, the last one found is returned.
        if (button->text() == QStringLiteral("确定") && button->isVisible())
            ok = button;
    }
    return ok;
}

} // namespace

// Qt Test runs the private slots in the order declared here and calls a test once per row of its
// _data function, with init and cleanup around each row. The fixture members are therefore rebuilt
// between rows as well as between tests.
class tst_ProjWorkEdit : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void standardChoice_data();
    void standardChoice();
    void standardSavedWithoutRecord();
    void loginFieldsSurviveStandardSave();
    void standardSwitchUsesCachedFile();
    void divisionDownloadFails();
    void subItemButtons();
    void referenceRowsOfSubItem();
    void addedTemplatesOnlyOnce();
    void existingWorkFillsForm();
    void endDateCorrected();
    void emptyPositionIsRefused();
    void saveNewWork_data();
    void saveNewWork();
    void saveExistingWork_data();
    void saveExistingWork();
    void datesOfAnExistingWork_data();
    void datesOfAnExistingWork();
    void subItemOfAnExistingWork();
    void unchangedWorkSendsNothing_data();
    void unchangedWorkSendsNothing();
    void relationsRefused_data();
    void relationsRefused();
    void failedUpdateDeletesNewTables();
    void deleteWork_data();
    void deleteWork();
    void copyWork_data();
    void copyWork();
    void positionNeedsSubItem();

private:
    static YDKProjWorkInfo existingWork(const QString &tableIds);
    // work (existingWork("tA,tB") unless given), kept by the service as stored (with the work's id
    // and project), in a shown editor over project, the service's calls cleared; null if it never
    // shows.
    std::unique_ptr<YDKProjWorkEdit> openStoredWork(YDKProject *project, DocumentStore::Work stored,
        const YDKProjWorkInfo &work = existingWork(QStringLiteral("tA,tB")));
    static void changeReferences(YDKProjWorkEdit &editor, const QStringList &untick, const QStringList &tick);
    void setSavedStandard(int standard);
    int savedStandard();
    void setCreateReply(const QString &id);
    void setUpdateReply(bool ok);
    void setDeleteReply(bool ok);
    void setEditNameReply(bool ok);

    // Members are destroyed in reverse order, so the double goes last, after the store and
    // workspace used with it.
    ServiceDouble m_double;
    // Serves as the program folder of the current test and holds its settings file.
    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<DocumentStore> m_store;
    // Collects the texts of message boxes, so a test can compare them as a list and an empty list
    // means that no box came up.
    std::unique_ptr<YDKMessageBoxScript> m_boxes;
    std::unique_ptr<FakeWorkspace> m_workspace;
};
