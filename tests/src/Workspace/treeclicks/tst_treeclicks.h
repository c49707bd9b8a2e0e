// Clicks and double clicks in the project tree and inspection request forms: the test class its
// sources share (the clicks in tst_treeclicks.cpp, the request forms read from their lot in
// tst_treeclicksforms.cpp) and their helpers.
#pragma once

#include "CellControl.h"
#include "CellView.h"
#include "CllTestTable.h"
#include "DocumentStore.h"
#include "FirstFrame.h"
#include "ProjTreeRole.h"
#include "QAxWidget.h"
#include "RelationButtons.h"
#include "ServiceDouble.h"
#include "ShellOpen.h"
#include "WorkspaceFixture.h"
#include "WorkspaceTree.h"
#include "YDKDialog.h"
#include "YDKExcelWidget.h"
#include "YDKException.h"
#include "YDKHiddenTable.h"
#include "YDKMessageBox.h"
#include "YDKPrintDlg.h"
#include "YDKProjWidget.h"
#include "YDKProjWidgetExcel.h"
#include "YDKProject.h"
#include "YDKTabWidget.h"
#include "YDKTableFile.h"

#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QInputMethodEvent>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>
#include <functional>
#include <memory>

namespace treeclicks {

const QString kLot = QStringLiteral("demo-tpl-01");
const QString kRecord = QStringLiteral("demo-tpl-02");
const QString kForm = QStringLiteral("demo-tpl-05");
const QString kLog = QStringLiteral("demo-tpl-08");

inline QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline bool sameIcon(const QIcon &icon, const QString &file)
{
    return icon.pixmap(16).toImage() == QIcon(file).pixmap(16).toImage();
}

// Captures what the desktop would open.
// What the shell's open hands to the desktop, as the desktop would get it.
class UrlCatcher
{
public:
    UrlCatcher()
    {
        platform::setShellOpenHandler([this](const QString &target) {
            urls.append(QUrl::fromLocalFile(target));
            return true;
        });
    }
    ~UrlCatcher() { platform::setShellOpenHandler(nullptr); }
    QList<QUrl> urls;
};

} // namespace treeclicks
using namespace treeclicks;

class tst_TreeClicks : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void clickTimer();
    void clickPairs();
    void templateClick();
    void templateDownloadFails();
    void openTableOnlySelected();
    void groupTableSelected();
    void ownIdMissing();
    void templateDoubleClick();
    void folderToggles();
    void importedDocument();
    void importedPicture();
    void importedFromProjectCopy_data();
    void importedFromProjectCopy();
    void importedFileMissing();
    void lotTableFillsForm();
    void formRefreshedFromLot();
    void formSameOnEveryRoad_data();
    void formSameOnEveryRoad();
    void formPrintedWithItsLot();
    void formMadeAgainOpensInItsLotsGroup();
    void formAfterRestart_data();
    void formAfterRestart();
    void formWithoutItsLot_data();
    void formWithoutItsLot();
    void formOpensWithItsLotsGroup();
    void formHeldByTwoLots_data();
    void formHeldByTwoLots();
    void loneFormReadsItsPlaceOnly_data();
    void loneFormReadsItsPlaceOnly();
    void formBelowItsNodeReadsLotsWithoutMirrors();
    void lotGroupReadAgainAfterSent();
    void relationRowKeepsTheKeys();
    void typedIntoRequestForm_data();
    void typedIntoRequestForm();
    void lockedCellSaysWhy_data();
    void lockedCellSaysWhy();
    void relatedWithoutTemplateNode();
    void relatedWithoutItem();
    void newRequestForm_data();
    void newRequestForm();
    void requestFormGroupRefused();
    void requestFormFoundAgain();
    void requestFormOpen();
    void noRequestFormNode();
    void formWithoutRecord();
    void sourceNotInMap();
    void readBackFails();
    void noCurrentItem();
    void serviceUnreachable_data();
    void serviceUnreachable();
    void damagedLocalCopy_data();
    void damagedLocalCopy();
    void slowServiceShowsBusyCursor_data();
    void slowServiceShowsBusyCursor();

private:
    YDKProjWidgetExcel *excel();
    QString edited(const QString &id) const { return m_project->editPath() + id + QStringLiteral(".ydk"); }
    QTreeWidgetItem *item(const QString &id) { return m_page->treeItems().value(id); }
    // A table of the template below its node, alone in its group.
    QString table(const QString &templateId, const QString &nodeId, const QString &name);
    // A lot table whose request form was made with it: {lot, form}, no tab open.
    QStringList lotWithForm(const QString &name);
    // The same as a later start finds it (lotWithFormAsRestarted, tst_treeclicksforms.cpp).
    QStringList lotWithFormAsRestarted(const QString &name);
    // Moves a table below the request-form node into folders that repeat the demo lots' path, as
    // a later start finds a form made with its lot.
    void intoLotsMirror(const QString &formId);
    // Every non-empty cell of the first sheet, as "column,row=text".
    static QStringList cellTexts(QAxWidget *control);
    // The same without the request number, which is each table's own.
    static QStringList shownCells(QAxWidget *control);
    void setSubItem(const QString &lotId, const QString &text);
    // Prints the current tab (当前表, with 关联表 when asked) as PDF files: each file's text
    // without white space, sorted.
    QStringList printedSheets(bool withRelated);
    void doubleClick(QTreeWidgetItem *it);
    // Closes every tab without saving.
    void closeTabs();
    int callsTo(const QString &pathEnd) { return WorkspaceFixture::callsTo(m_double, pathEnd); }
    // Points the document service at a port nobody listens on (connection refused).
    void stopService();

    ServiceDouble m_double;
    WorkspaceFixture m_fixture;
    std::unique_ptr<DocumentStore> &m_store = m_fixture.store;
    std::unique_ptr<YDKProject> &m_project = m_fixture.project;
    WorkspaceTree m_workspace;
    std::unique_ptr<YDKProjWidget> &m_page = m_workspace.page;
    std::unique_ptr<QTreeWidget> &m_tree = m_workspace.tree;
    std::unique_ptr<YDKExcelWidget> &m_container = m_workspace.container;
    std::unique_ptr<YDKProjWidgetExcel> m_excel;
    WorkspaceTree::DemoNodes m_demo {};
};
