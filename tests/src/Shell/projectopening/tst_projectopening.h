// Opening, closing and deleting projects from the main window against the service double, and
// the switching of its MDI area between the project window, the start page and the auxiliary
// windows: the test class its sources share (opening in tst_projectopening.cpp, closing and
// deleting in tst_projectclosing.cpp) and its helpers.
#pragma once

#include "../backstagepages/BackstageFixture.h"

#include "CellControl.h"
#include "CellDocument.h"
#include "CellView.h"
#include "EditFolderObstacle.h"
#include "LumoObserver.h"
#include "LumoTopics.h"
#include "ProcessStart.h"
#include "QAxWidget.h"
#include "RibbonBackstageView.h"
#include "RibbonBar.h"
#include "RibbonGroup.h"
#include "RibbonPage.h"
#include "RibbonStyle.h"
#include "TemporaryFolderAt.h"
#include "TopicSink.h"
#include "YDKAtomicFile.h"
#include "YDKContactMove.h"
#include "YDKDialog.h"
#include "YDKExcelWidget.h"
#include "YDKMainWindow.h"
#include "YDKMessageBox.h"
#include "YDKOpenProjectBackstagePage.h"
#include "YDKPositionReplacement.h"
#include "YDKProgressDialog.h"
#include "YDKProjWidget.h"
#include "YDKProject.h"
#include "YDKProjectData.h"
#include "YDKRegion.h"
#include "YDKSaveTempFile.h"
#include "YDKStartupWidget.h"
#include "YDKTabWidget.h"
#include "YDKTableFile.h"
#include "YDKTableSave.h"
#include "YDKTitleWidget.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QInputMethodEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProcess>
#include <QScopeGuard>
#include <QTabBar>
#include <QTimer>

#include <optional>

namespace openingtest {

const int kOk = 1024;
const QString kSaveChoice = QStringLiteral("表格保存失败，是否重新保存？");

// Clicks cell (2, 2) of the current sheet and types the text into it as an input method commits
// it, ending with Enter; true when the cell then holds it.
inline bool typeIntoCell(QAxWidget *ocx, const QString &text)
{
    QWidget *view = static_cast<CellControl *>(ocx->controlObject())->view();
    QList<QVariant> rect {2, 2, 0, 0, 0, 0, true, true};
    ocx->dynamicCall("GetCellRect(int,int,int&,int&,int&,int&,bool,bool)", rect);
    const QPoint center
        = QRect(QPoint(rect.at(2).toInt(), rect.at(3).toInt()), QPoint(rect.at(4).toInt(), rect.at(5).toInt()))
              .center();
    QTest::mouseClick(view, Qt::LeftButton, {}, view->mapFrom(ocx, center));
    QInputMethodEvent event;
    event.setCommitString(text);
    QApplication::sendEvent(QApplication::focusWidget() ? QApplication::focusWidget() : view, &event);
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : view, Qt::Key_Return);
    return ocx->dynamicCall("GetCellString(int, int, int)", 2, 2, 0).toString() == text;
}

inline CellControl *cellOf(QAxWidget *w)
{
    return static_cast<CellControl *>(w->controlObject());
}

inline QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class FakeUserCentre : public QWidget
{
    Q_OBJECT
public:
    using QWidget::QWidget;
signals:
    void backFromUserWnd();
};

inline DocumentStore::Node folder(const QString &id, const QString &name, const QString &parent = QStringLiteral("0"))
{
    DocumentStore::Node node;
    node.treeId = id;
    node.nodeName = name;
    node.parentId = parent;
    return node;
}

inline DocumentStore::Project fixtureProject(const QString &id, const QString &name)
{
    DocumentStore::Project p = BackstageFixture::project(id, name);
    p.tree = {folder(id + QStringLiteral("-root"), QStringLiteral("施工资料")),
        folder(id + QStringLiteral("-lots"), QStringLiteral("检验批"), id + QStringLiteral("-root"))};
    p.infos = {{QStringLiteral("projectName"), name}, {QStringLiteral("projectAddress"), QStringLiteral("石家庄")}};
    return p;
}

// Closes the modal dialog that opens next and keeps its title and size; it looks once a turn of
// the event loop and counts the turns it looked. Gone, it looks no more.
struct ModalCloser
{
    QString title;
    QSize size;
    int seen = 0;
    int turns = 0;
    QObject lifetime;
    void arm()
    {
        QTimer::singleShot(0, &lifetime, [this] {
            ++turns;
            auto *dialog = qobject_cast<YDKDialog *>(QApplication::activeModalWidget());
            if (!dialog) {
                arm();
                return;
            }
            ++seen;
            title = dialog->titleWidget()->titleLabel()->text().trimmed();
            size = dialog->size();
            dialog->close();
        });
    }
};

} // namespace openingtest

using namespace openingtest;

class tst_ProjectOpening : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void openLoadsAndShowsTheProject();
    void openingFinishesAnUnfinishedPositionsSave();
    void openingFinishesAnUnfinishedContactMove();
    void openingAgainReloadsNothing();
    void openingAnotherClosesTheFirst();
    void noNodeListOpensNothing();
    void changedTemplateLibrary_data();
    void changedTemplateLibrary();
    void newProjectEndsWithTheOverview();
    void backstageOverAnOpenProject();
    void closingDestroysEverything();
    void closingReportsAFailedUpload();
    void closeRoadsAskAfterFailedSave_data();
    void closeRoadsAskAfterFailedSave();
    void closingQuestionNamesTheCause_data();
    void closingQuestionNamesTheCause();
    void closingAsksOnceAboutEveryUnsavedTable_data();
    void closingAsksOnceAboutEveryUnsavedTable();
    void closingWhileTypingKeepsTheText_data();
    void closingWhileTypingKeepsTheText();
    void returnToBackstageClosesTheProject();
    void auxiliaryWindowsAndRibbon();
    void userCentreBackShowsTheProject();
    void openProjectDialog();
    void deletingTheOpenProject_data();
    void deletingTheOpenProject();
    void deletingAllProjects_data();
    void deletingAllProjects();

private:
    YDKProjectInfo infoOf(const QString &id);
    // Puts table t-1 (named name) under p1's lots on the service and opens p1; its edit file's
    // path, empty when the project did not open.
    QString openWithTable(const QString &name);
    int callsContaining(const QString &part);

    BackstageFixture m_fixture;
    std::unique_ptr<YDKMainWindow> m_window;
    int m_logWindows = 0;
    int m_userWindows = 0;
    int m_ledgerWindows = 0;
};
