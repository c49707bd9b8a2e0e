// The table page and the project-information group over a real ribbon, a tab container with
// tables made by our control, and the service double: the test class its sources share (the
// actions, enabling, print panels and new-table dialog in tst_projwidgetexcel.cpp; table deletion
// and project information in tst_projwidgetexceldeletion.cpp) and its helpers.
#pragma once

#include "CellControl.h"
#include "CellDocument.h"
#include "CellView.h"
#include "CllTestTable.h"
#include "DocumentStore.h"
#include "EditFolderObstacle.h"
#include "FirstFrame.h"
#include "LumoObserver.h"
#include "ProgramFolder.h"
#include "ProjTreeRole.h"
#include "QAxWidget.h"
#include "RibbonBar.h"
#include "RibbonGroup.h"
#include "RibbonPage.h"
#include "ServiceDouble.h"
#include "TemplateCopy.h"
#include "WorkspaceFixture.h"
#include "WorkspaceRibbon.h"
#include "YDKConstants.h"
#include "YDKContactsDlg.h"
#include "YDKDialog.h"
#include "YDKEditRecords.h"
#include "YDKExcelWidget.h"
#include "YDKException.h"
#include "YDKMessageBox.h"
#include "YDKNestPrintDlg.h"
#include "YDKNewTableFrm.h"
#include "YDKPaperWidget.h"
#include "YDKPrintDlg.h"
#include "YDKPrintPreviewDlg.h"
#include "YDKProjWidget.h"
#include "YDKProjWidgetExcel.h"
#include "YDKProjWidgetInfo.h"
#include "YDKProject.h"
#include "YDKProjectOverview.h"
#include "YDKSynchronousExcelThread.h"
#include "YDKTableFile.h"
#include "YDKTitleWidget.h"
#include "YDKUserSession.h"
#include "YDKWindowMakers.h"

#include <QDir>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QTemporaryDir>
#include <QTextCodec>
#include <QToolButton>
#include <QTreeWidget>
#include <QWidgetAction>
#include <QtTest>
#include <functional>
#include <memory>

// The fakes stand at the top level: a check finds a window's content by its class name.
// What the ribbon objects call on the program's main window.
class FakeMainWindow : public QObject
{
    Q_OBJECT
public:
    int worksShown = 0;
signals:
    void showProjWnd();
public slots:
    void doShowProjWorkWnd() { ++worksShown; }
};

// A print window as the page sees one: the signals it connects and a cancel button.
class FakePanel : public QWidget
{
    Q_OBJECT
public:
    FakePanel()
    {
        auto *cancel = new QPushButton(this);
        cancel->setObjectName(QStringLiteral("CancelButton"));
    }
signals:
    void closeWidget();
    void updateDialogHeight(int, int);
};

namespace widgetexceltest {

const QString kTemplates = QStringLiteral(YDK_TEMPLATE_DIR);

// The modal frame that opened while fn ran: its class, title, size, position and content.
struct Modal
{
    bool seen = false;
    QString title;
    QString objectName;
    QSize size;
    QPoint pos;
    bool tool = false;
    QString content; // class name of the frame's first content widget of interest
};

const char *const kContentClasses[] = {"YDKPrintDlg", "YDKPrintPreviewDlg", "YDKNestPrintDlg", "YDKNewTableFrm",
    "YDKProjectOverview", "YDKContactsDlg", "FakePanel"};

// Runs fn; the first modal frame it opens is recorded and then closed (by inside when given).
// The frame is looked for until it shows: service calls before it run event loops of their own.
inline Modal runModal(const std::function<void()> &fn, const std::function<void(QWidget *)> &inside = {})
{
    Modal modal;
    withFirstFrame(fn, [&](YDKDialog *frame) {
        modal.seen = true;
        modal.title = frame->titleWidget()->titleLabel()->text().trimmed();
        modal.objectName = frame->objectName();
        modal.size = frame->size();
        modal.pos = frame->pos();
        modal.tool = frame->windowFlags().testFlag(Qt::Tool);
        for (const char *name : kContentClasses) {
            for (QWidget *w : frame->findChildren<QWidget *>()) {
                if (modal.content.isEmpty() && w->inherits(name))
                    modal.content = QLatin1String(name);
            }
        }
        if (inside)
            inside(frame);
        else
            frame->close();
    });
    return modal;
}

inline QStringList groupTexts(ribbon::RibbonGroup *group)
{
    QStringList texts;
    for (QObject *child : group->children()) {
        if (auto *a = qobject_cast<QAction *>(child))
            texts.append(a->isSeparator() ? QStringLiteral("|") : a->text());
    }
    return texts;
}

inline bool sameIcon(const QIcon &icon, const QString &file)
{
    return icon.pixmap(32).toImage() == QIcon(file).pixmap(32).toImage();
}

inline QTreeWidgetItem *makeItem(const QString &id, const QString &name, const QString &tag = QString(),
    int treeType = 1, const QString &templateId = QString(), bool table = false)
{
    auto *item = new QTreeWidgetItem(QStringList {name});
    item->setData(0, NodeIdRole, id);
    item->setData(0, NodeNameRole, name);
    item->setData(0, SearchTagRole, tag);
    item->setData(0, TreeTypeRole, treeType);
    item->setData(0, TemplateIdRole, templateId);
    item->setData(0, TableIdRole, table ? id : QString());
    item->setData(0, IsTableRole, table);
    return item;
}

} // namespace widgetexceltest

using namespace widgetexceltest;

class tst_ProjWidgetExcel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void tablePage();
    void enablingFromTree_data();
    void enablingFromTree();
    void readOnlyAndRelabelBack();
    void quickPrint();
    void nestPrint();
    void preview_data();
    void preview();
    void realPrintWindows();
    void previewWhileTypingShowsTheValue();
    void nestPrintShowsTheTypedValue_data();
    void nestPrintShowsTheTypedValue();
    void nestPrintOfATableThatCannotBeSaved();
    void nestPrintWritesOnlyWhatChanged_data();
    void nestPrintWritesOnlyWhatChanged();
    void nestPrintAfterFirstOpeningShowsItsFills_data();
    void nestPrintAfterFirstOpeningShowsItsFills();
    void newTableDialog();
    void deletionQuestion_data();
    void deletionQuestion();
    void deletingAnImportedFile();
    void deletionRelations_data();
    void deletionRelations();
    void refusedDeletion();
    void deletionRemovesEverything();
    void busDeletion();
    void busCloseOnly();
    void busUnknownId();
    void projectInformation_data();
    void projectInformation();
    void projectInformationWindows();

private:
    void makeRibbon();
    YDKProjWidgetExcel *makeExcel(bool editable = true);
    QString writeTable(const QString &id, const QString &templateId = QStringLiteral("demo-tpl-05"));
    // Opens the table in a new tab and makes it current; relations as the tab should show them.
    QAxWidget *openCurrent(
        const QString &id, QStringList relations = {}, const QString &templateId = QStringLiteral("demo-tpl-05"));
    void editCell(QAxWidget *ocx, const QString &text);
    void addStoreTable(const QString &id, const QString &relations);
    // A tree item of a table in the project tree and the node map.
    QTreeWidgetItem *addTableItem(const QString &id, QTreeWidgetItem *parent = nullptr);
    QString edited(const QString &id) const { return m_project->editPath() + id + QStringLiteral(".ydk"); }
    QString cached(const QString &id) const { return m_project->cachePath() + id + QStringLiteral(".ydk"); }
    int callsTo(const QString &pathEnd) { return WorkspaceFixture::callsTo(m_double, pathEnd); }

    ServiceDouble m_double;
    WorkspaceFixture m_fixture;
    std::unique_ptr<DocumentStore> &m_store = m_fixture.store;
    std::unique_ptr<QTemporaryDir> &m_dir = m_fixture.dir;
    std::unique_ptr<YDKProject> &m_project = m_fixture.project;
    std::unique_ptr<ribbon::RibbonBar> m_ribbon;
    std::unique_ptr<YDKProjWidget> m_page;
    std::unique_ptr<QTreeWidget> m_tree;
    std::unique_ptr<YDKExcelWidget> m_container;
    std::unique_ptr<YDKProjWidgetExcel> m_excel;
    std::unique_ptr<FakeMainWindow> m_mainWindow;
    QStringList m_records;
    QList<QVariantList> m_printArgs;
};
