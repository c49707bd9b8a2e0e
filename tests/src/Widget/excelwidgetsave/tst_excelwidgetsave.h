// The table container's saving test class and the fixture its sources share.
#pragma once

#include "CellControl.h"
#include "CellDocument.h"
#include "ContainerFixture.h"
#include "DocumentStore.h"
#include "EditFolderObstacle.h"
#include "LumoObserver.h"
#include "LumoTopics.h"
#include "ProgramFolder.h"
#include "QAxWidget.h"
#include "RVNBaseUtils.h"
#include "RVNXMLWriter.h"
#include "RelationButtons.h"
#include "ResourceMeter.h"
#include "ServiceDouble.h"
#include "SmallFileSystem.h"
#include "TemporaryFolderAt.h"
#include "YDKAtomicFile.h"
#include "YDKCllWidget.h"
#include "YDKConstants.h"
#include "YDKExcelWidget.h"
#include "YDKMessageBox.h"
#include "YDKProject.h"
#include "YDKSaveTempFile.h"
#include "YDKStartupWidget.h"
#include "YDKSynchronousExcelThread.h"
#include "YDKTabWidget.h"
#include "YDKTableFile.h"
#include "YDKTableSave.h"

#include <QContextMenuEvent>
#include <QDir>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabBar>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <optional>

namespace {

const QString kTemplates = QStringLiteral(YDK_TEMPLATE_DIR);
const QString kSaveTablePath = QStringLiteral("/api/v2/interface/table/saveTable");
const QString kEmptySaveControl = QStringLiteral("{0e3f9d2a-7c41-4b8e-9a55-3d1c2b7e6f10}");
const QString kSaveFailed = QStringLiteral("表格保存失败");
const QString kSaveChoice = QStringLiteral("表格保存失败，是否重新保存？");
// The closing question names the tables at stake, one a line.
const QString kClosingChoiceT1 = kSaveChoice + QStringLiteral("\nt1");
const QStringList kChoiceButtons {QStringLiteral("重新保存"), QStringLiteral("不保存"), QStringLiteral("取消")};
const QString kUploadFailed = QStringLiteral("当前文件上传未成功");

} // namespace

class tst_ExcelWidgetSave : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void outOfRange_data();
    void outOfRange();
    void saveWritesTableAndQueue();
    void lateWriteNeverReplacesNewerSave();
    void failedFirstAttempt();
    void failedSaves_data();
    void failedSaves();
    void readOnlyTabsNeverWritten_data();
    void readOnlyTabsNeverWritten();
    void closeButtonSaves();
    void closeAllTab();
    void closeAllOtherPosFile();
    void saveCurPosFileWithoutTabs();
    void tabMenu();
    void rightClick_data();
    void rightClick();
    void relationSwitchSavesFirst();
    void finalUpload();
    void finalUploadFailures_data();
    void finalUploadFailures();
    void finalUploadNothingToSend();
    void finalSaveFails();
    void closeAfterFailedSave_data();
    void closeAfterFailedSave();
    void closedTabIsFreed();
    void openCloseCyclesKeepMemory();
    void outOfMemoryIsAFailedSave_data();
    void outOfMemoryIsAFailedSave();
    void refusedConfigurationIsSaidAndKept_data();
    void refusedConfigurationIsSaidAndKept();
    void failedSaveNamesItsCause_data();
    void failedSaveNamesItsCause();
    void failedSaveUploadsNothing_data();
    void failedSaveUploadsNothing();
    void setAsideCopyGoesBackOnTheQueue_data();
    void setAsideCopyGoesBackOnTheQueue();
    void queuedNameNeverEmptyDuringASave();

private:
    QString writeTable(const QString &id, const QString &templ = QStringLiteral("demo-tpl-05"));
    YDKExcelWidget *container();
    // Opens the table and changes a cell of it, as the user would.
    QAxWidget *openEdited(const QString &id, const QString &text = QStringLiteral("改过"));
    void destroyContainer();
    QString cached(const QString &id) const { return m_project->cachePath() + id + kTableFileExtension; }
    QString edited(const QString &id) const { return m_project->editPath() + id + kTableFileExtension; }
    QByteArray stored(const QString &id) { return m_store->table(id) ? m_store->table(id)->file : QByteArray(); }
    // The bodies of the table-saving requests the service got for the table.
    QList<QByteArray> savedTables(const QString &id);

    ServiceDouble m_double;
    std::unique_ptr<DocumentStore> m_store;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<YDKProject> m_project;
    std::unique_ptr<QWidget> m_page;
    std::unique_ptr<YDKExcelWidget> m_container;
};
