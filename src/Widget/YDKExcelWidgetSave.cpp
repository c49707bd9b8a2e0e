// Saving and closing tabs, the tab menu, and the final upload of the current table.
#include "YDKExcelWidget.h"
#include "YDKWidgetLog.h"

#include "QAxWidget.h"
#include "QMyAes.h"
#include "RVNBaseUtils.h"
#include "YDKBusyCursor.h"
#include "YDKCllWidget.h"
#include "YDKConstants.h"
#include "YDKMessageBox.h"
#include "YDKProject.h"
#include "YDKServiceReply.h"
#include "YDKSynchronousExcelThread.h"
#include "YDKTabWidget.h"
#include "YDKTableFile.h"
#include "YDKTableSave.h"
#include "YDKWriteFailureText.h"

#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QMessageBox>
#include <QMutexLocker>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTabBar>
#include <QTimer>

#include <exception>

namespace {

const QString kSaveFailed = QStringLiteral("表格保存失败");
const QString kSaveFailedChoice = QStringLiteral("表格保存失败，是否重新保存？");
const QString kUploadFailed = QStringLiteral("当前文件上传未成功");

// The box's text with the cause the save met and its folder below it, when the system named
// one: with a full or read-only folder, 重新保存 helps only once the user has made room.
QString withCause(const QString &text, const YDKTableSave::Failure &failure)
{
    if (!YDKWriteFailureText::known(failure.errorNumber))
        return text;
    const QString folder = QFileInfo(failure.path).absolutePath();
    return text + QLatin1Char('\n') + YDKWriteFailureText::cause(folder, failure.errorNumber) + QLatin1Char('\n')
        + YDKWriteFailureText::advice(failure.errorNumber, QStringLiteral("再保存"));
}

bool isWritable(const YDKExcelTabInfo &info)
{
    return !info.isTemplate && !info.importedFile;
}

// Posts the table file; true only when the service confirmed it (judged as the upload thread
// judges).
bool postTable(const QString &tableId, const QByteArray &bytes)
{
    QMyAes aes;
    QNetworkAccessManager manager;
    QNetworkReply *reply = manager.post(YDKSynchronousExcelThread::saveTableRequest(tableId, aes), bytes);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer timeout;
    timeout.setSingleShot(true);
    QObject::connect(&timeout, &QTimer::timeout, reply, &QNetworkReply::abort);
    timeout.start(networkTimeouts().jsonCallMs);
    // The container is going away: the user must not act on it meanwhile.
    if (!reply->isFinished()) {
        YDKBusyCursor busy;
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    timeout.stop();
    const QNetworkReply::NetworkError error = reply->error();
    const QByteArray body = reply->isFinished() && error == QNetworkReply::NoError ? reply->readAll() : QByteArray();
    if (!reply->isFinished())
        reply->abort();
    delete reply;
    if (error != QNetworkReply::NoError) {
        qCDebug(lcWidget).noquote() << "uploadCurrentFile reply error::" << int(error);
        return false;
    }
    if (!YDKServiceReply::confirmed(body)) {
        qCDebug(lcWidget).noquote() << "uploadCurrentFile unconfirmed::"
                                    << QString::fromUtf8(body.left(200)).simplified();
        return false;
    }
    return true;
}

} // namespace

bool YDKExcelWidget::saveTabFiles(const YDKExcelTabInfo &info, bool quick)
{
    // The text being typed into a cell is taken first, as Return takes it (the control's save
    // would take it too): what its handlers write into the configuration is saved with it.
    if (info.ocx)
        info.ocx->dynamicCall("SaveEdit()");
    // Writing the configuration may run out of memory (or refuse its tree): that is this
    // table's failed save, asked about as any other, never the end of every open tab.
    QByteArray config;
    try {
        if (info.cllWidget)
            info.cllWidget->getConfigBytes(config);
    } catch (const std::exception &e) {
        qCWarning(lcWidget) << "cannot write the configuration of" << info.filePath << e.what();
        m_saveFailure = {};
        return false;
    }
    const QString cacheFolder = m_project ? m_project->cacheFolderFor(info.filePath) : QString();
    YDKTableSave::Failure failure;
    if (YDKTableSave::save(info.ocx, config, info.filePath, cacheFolder,
            quick ? YDKTableSave::Mode::Quick : YDKTableSave::Mode::Full, &failure))
        return true;
    m_saveFailure = failure;
    return false;
}

bool YDKExcelWidget::fileHoldsTab(const YDKExcelTabInfo &info)
{
    QByteArray config;
    try {
        if (info.cllWidget)
            info.cllWidget->getConfigBytes(config);
    } catch (const std::exception &) {
        return false;
    }
    return YDKTableSave::fileHolds(info.ocx, config, info.filePath);
}

YDKExcelWidget::CloseSave YDKExcelWidget::saveForClose(int index, bool quick, bool mayStay)
{
    const YDKExcelTabInfo info = m_tabInfos.at(index);
    while (!saveTabFiles(info, quick)) {
        const int answer = YDKMessageBox::showSaveChoice(withCause(kSaveFailedChoice, m_saveFailure), mayStay, this);
        if (answer == QMessageBox::Ok) {
            quick = false;
            continue;
        }
        // A box closed without an answer keeps the table open whenever it can stay.
        if (answer == QMessageBox::Discard || !mayStay) {
            qCWarning(lcWidget) << "closing" << info.filePath << "without saving, as the user chose";
            return CloseSave::Discarded;
        }
        return CloseSave::Stay;
    }
    m_tabInfos[index].modified = false;
    return CloseSave::Saved;
}

int YDKExcelWidget::saveTab(int index, bool closeAfter)
{
    if (index < 0 || index >= m_tabInfos.size())
        return -1;
    const YDKExcelTabInfo info = m_tabInfos.at(index);
    if (isWritable(info)) {
        if (!saveTabFiles(info, false)) {
            YDKMessageBox::showInfo(withCause(kSaveFailed, m_saveFailure), this);
            return 0;
        }
        m_tabInfos[index].modified = false;
        emit saveFile(info.filePath);
    }
    if (closeAfter)
        closeTab(index, false, false);
    return 1;
}

int YDKExcelWidget::saveTabIfChanged(int index)
{
    if (index < 0 || index >= m_tabInfos.size())
        return -1;
    if (!isWritable(m_tabInfos.at(index)))
        return 1;
    // The text being typed becomes the cell's value first, as a save would take it; a change
    // the flag missed is found by the comparison.
    if (QAxWidget *ocx = m_tabInfos.at(index).ocx)
        ocx->dynamicCall("SaveEdit()");
    // Untouched since it was opened, the file holds all the user has: what the opening wrote
    // comes again at the next opening.
    const YDKExcelTabInfo info = m_tabInfos.at(index);
    const bool untouched = info.ocx && info.ocx->dynamicCall("GetChangeCount()").toULongLong() == info.openedChanges;
    if (!info.modified && (untouched || fileHoldsTab(info)))
        return 1;
    return saveTab(index, false);
}

int YDKExcelWidget::closeTab(int index, bool save, bool quickSave)
{
    if (index < 0 || index >= m_tabInfos.size())
        return -1;
    const YDKExcelTabInfo info = m_tabInfos.at(index);
    if (isWritable(info) && (save || quickSave) && saveForClose(index, !save, true) == CloseSave::Stay)
        return 0;
    emit closeFile(info.filePath);
    QWidget *page = m_tabWidget->widget(index);
    m_tabInfos.removeAt(index);
    m_tabWidget->removeTab(index);
    // Nothing else holds the page (with its control and document) or the controller: kept,
    // they would pile up with every open and close until the project closes.
    if (page)
        page->deleteLater();
    if (info.cllWidget)
        info.cllWidget->deleteLater();
    if (m_tabInfos.isEmpty() && m_project) {
        clearFolderFiles(m_project->attFilePath());
        clearFolderFiles(m_project->orignalPath());
    }
    updateTabStyle();
    updateTabsVisibility();
    return 1;
}

void YDKExcelWidget::clearFolderFiles(const QString &folder)
{
    if (folder.isEmpty())
        return;
    QStringList names;
    listFiles(folder, names);
    for (int i = names.size() - 1; i >= 0; --i)
        deleteFile(folder + names.at(i));
}

void YDKExcelWidget::saveCurPosFile()
{
    const int index = getCurrentIndex();
    if (index < 0 || index >= m_tabInfos.size() || !isWritable(m_tabInfos.at(index)))
        return;
    saveTab(index, false);
}

void YDKExcelWidget::closeCurPosFile()
{
    closeTab(getCurrentIndex(), true, false);
}

void YDKExcelWidget::saveAllPosFile()
{
    emit saveAllFile();
    for (int i = m_tabInfos.size() - 1; i >= 0; --i)
        saveTab(i, false);
}

void YDKExcelWidget::closeAllTab()
{
    emit closeAllFile();
    for (int i = m_tabInfos.size() - 1; i >= 0; --i) {
        // The user chose to stay with a table that could not be saved: the rest stay too.
        if (closeTab(i, false, true) == 0)
            break;
    }
    updateTabsVisibility();
}

void YDKExcelWidget::closeAllOtherPosFile()
{
    // A tab that is not current was saved when it stopped being current; one whose save failed
    // then still holds its edits and is saved now.
    for (int i = m_tabInfos.size() - 1; i >= 0; --i) {
        if (i != getCurrentIndex() && closeTab(i, m_tabInfos.at(i).modified, false) == 0)
            break;
    }
}

void YDKExcelWidget::createTabMenu()
{
    m_tabMenu = new QMenu(this);
    connect(
        m_tabMenu->addAction(QStringLiteral("保存当前页")), &QAction::triggered, this, &YDKExcelWidget::saveCurPosFile);
    connect(m_tabMenu->addAction(QStringLiteral("关闭当前页")), &QAction::triggered, this,
        &YDKExcelWidget::closeCurPosFile);
    m_tabMenu->addSeparator();
    connect(
        m_tabMenu->addAction(QStringLiteral("保存所有页")), &QAction::triggered, this, &YDKExcelWidget::saveAllPosFile);
    connect(
        m_tabMenu->addAction(QStringLiteral("关闭所有页")), &QAction::triggered, this, &YDKExcelWidget::closeAllTab);
    connect(m_tabMenu->addAction(QStringLiteral("关闭其它页")), &QAction::triggered, this,
        &YDKExcelWidget::closeAllOtherPosFile);
}

void YDKExcelWidget::tabWidgetContextMenu(const QPoint &pos)
{
    const int index = m_tabWidget->tabBar()->tabAt(pos);
    if (index >= 0)
        m_tabWidget->setCurrentIndex(index);
    m_tabMenu->exec(m_tabWidget->mapToGlobal(pos));
}

QString YDKExcelWidget::closingSaveChoice(const QStringList &tableNames, const YDKTableSave::Failure &failure)
{
    return withCause(kSaveFailedChoice + QLatin1Char('\n') + tableNames.join(QLatin1Char('\n')), failure);
}

QStringList YDKExcelWidget::saveBeforeClosing(bool currentToo)
{
    QStringList atStake;
    m_saveFailure = {};
    const int current = getCurrentIndex();
    for (int i = 0; i < m_tabInfos.size(); ++i) {
        const YDKExcelTabInfo info = m_tabInfos.at(i);
        if (!isWritable(info) || (!info.modified && (!currentToo || i != current)))
            continue;
        if (saveTabFiles(info, false)) {
            m_tabInfos[i].modified = false;
            continue;
        }
        // Saved before (by 返回, its tab leaving, an earlier close) and not changed since: its
        // file already holds it, nothing is at stake. Changes the flag missed count as edits.
        if (!info.modified && fileHoldsTab(info)) {
            qCWarning(lcWidget) << "the last save at closing failed; the file already holds" << info.filePath;
            continue;
        }
        m_tabInfos[i].modified = true;
        atStake << (info.name.isEmpty() ? info.tableName : info.name);
    }
    return atStake;
}

bool YDKExcelWidget::settleUnsavedAtClose(
    const QList<YDKExcelWidget *> &containers, QStringList atStake, bool mayStay, QWidget *parent)
{
    while (!atStake.isEmpty()) {
        YDKTableSave::Failure failure;
        for (const YDKExcelWidget *tables : containers) {
            if (failure.errorNumber == 0)
                failure = tables->m_saveFailure;
        }
        const int answer = YDKMessageBox::showSaveChoice(closingSaveChoice(atStake, failure), mayStay, parent);
        if (answer == QMessageBox::Ok) {
            atStake.clear();
            for (YDKExcelWidget *tables : containers)
                atStake += tables->saveBeforeClosing(false);
            continue;
        }
        // A box closed without an answer keeps the tables open whenever they can stay.
        if (answer == QMessageBox::Discard || !mayStay) {
            qCWarning(lcWidget) << "closing without saving, as the user chose:" << atStake;
            return true;
        }
        return false;
    }
    return true;
}

bool YDKExcelWidget::uploadCurrentFile(bool mayStay)
{
    if (!settleUnsavedAtClose({this}, saveBeforeClosing(true), mayStay, this))
        return false;
    sendCurrentAtClose();
    return true;
}

void YDKExcelWidget::sendCurrentAtClose()
{
    m_finalUploadDone = true;
    const int index = getCurrentIndex();
    // Still modified after the question: the user let its edits go, nothing goes up.
    if (index < 0 || index >= m_tabInfos.size() || !isWritable(m_tabInfos.at(index)) || m_tabInfos.at(index).modified)
        return;
    const YDKExcelTabInfo info = m_tabInfos.at(index);
    QByteArray bytes;
    if (!readFileBytes(info.filePath, bytes) || bytes.isEmpty()) {
        YDKMessageBox::showInfo(kUploadFailed, this);
        return;
    }
    // A table outside the Edit folder (an original-record table) stays local.
    if (m_project && m_project->cacheFolderFor(info.filePath).isEmpty())
        return;
    if (!postTable(extractFileNameNoExt(info.filePath), bytes)) {
        YDKMessageBox::showInfo(kUploadFailed, this);
        return;
    }
    if (!m_project)
        return;
    // Only the copy that went up leaves the queue; a newer save stays queued.
    const QString queued = m_project->cachePath() + extractFileName(info.filePath);
    QMutexLocker copies(&tableCopiesMutex());
    QByteArray queuedBytes;
    if (readFileBytes(queued, queuedBytes) && queuedBytes == bytes)
        QFile::remove(queued);
}
