#include "JourneyHands.h"

#include "CellControl.h"
#include "CellView.h"
#include "JourneyCells.h"
#include "JourneyWorld.h"
#include "ProjTreeRole.h"
#include "QAxWidget.h"
#include "YDKConstructionLogDlg.h"
#include "YDKDialog.h"
#include "YDKExcelWidget.h"
#include "YDKMainWindow.h"
#include "YDKProjTreeWidget.h"
#include "YDKProjWidget.h"
#include "YDKProjectManager.h"
#include "YDKTabWidget.h"
#include "YDKTitleWidget.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QInputMethodEvent>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabBar>
#include <QToolButton>
#include <QTreeWidgetItemIterator>
#include <QtTest>

namespace journey {

void ModalAnswer::poll()
{
    QWidget *modal = QApplication::activeModalWidget();
    if (!modal || !modal->isVisible())
        return;
    if (qEnvironmentVariableIsSet("YDK_JOURNEY_TRACE")) {
        QStringList texts;
        for (QPushButton *button : modal->findChildren<QPushButton *>())
            texts << button->text() + (button->isVisible() ? QString() : QStringLiteral("(hidden)"));
        qDebug() << "modal" << modal << texts;
    }
    for (QPushButton *button : modal->findChildren<QPushButton *>()) {
        if (button->isVisible() && button->text() == m_buttonText) {
            m_timer.stop();
            m_seen = true;
            if (m_fill)
                m_fill(modal);
            auto *dialog = qobject_cast<YDKDialog *>(modal);
            m_title = dialog ? dialog->titleWidget()->titleLabel()->text().trimmed() : modal->windowTitle();
            JourneyWorld::shoot(modal, QStringLiteral("modal"));
            QTest::mouseClick(button, Qt::LeftButton);
            return;
        }
    }
}

void FollowUpAnswers::poll()
{
    QWidget *modal = QApplication::activeModalWidget();
    if (qEnvironmentVariableIsSet("YDK_JOURNEY_TRACE"))
        qDebug() << "follow-up sees" << modal << QApplication::activePopupWidget() << QApplication::activeWindow();
    if (!modal || !modal->isVisible() || modal->objectName() == m_except
        || QLatin1String(modal->metaObject()->className()) == QLatin1String("YDKProgressDialog"))
        return;
    auto *dialog = qobject_cast<YDKDialog *>(modal);
    answered << (dialog ? dialog->titleWidget()->titleLabel()->text().trimmed() : modal->windowTitle());
    for (QPushButton *button : modal->findChildren<QPushButton *>()) {
        if (button->isVisible()
            && QStringList({QStringLiteral("确定"), QStringLiteral("确认"), QStringLiteral("是")})
                   .contains(button->text().trimmed())) {
            QTest::mouseClick(button, Qt::LeftButton);
            return;
        }
    }
    modal->close();
}

void typeText(QWidget *widget, const QString &text)
{
    widget->setFocus();
    QInputMethodEvent event;
    event.setCommitString(text);
    QApplication::sendEvent(widget, &event);
}

bool clickAction(QWidget *window, const QString &text)
{
    for (QAction *action : window->findChildren<QAction *>()) {
        if (action->text().trimmed() != text || !action->isEnabled())
            continue;
        for (QToolButton *button : window->findChildren<QToolButton *>()) {
            if (button->defaultAction() == action && button->isVisible()) {
                QTest::mouseClick(button, Qt::LeftButton);
                return true;
            }
        }
        // On a ribbon page not shown at the moment.
        action->trigger();
        return true;
    }
    return false;
}

QStringList sheetTexts(QAxWidget *control)
{
    return sheetCells(control, 0).values();
}

QAxWidget *visibleControl(QWidget *parent)
{
    for (QAxWidget *control : parent->findChildren<QAxWidget *>()) {
        if (control->isVisible())
            return control;
    }
    return nullptr;
}

QTreeWidgetItem *tableItemOf(QTreeWidget *tree, const QString &templateId)
{
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        if ((*it)->data(0, TemplateIdRole).toString() == templateId
            && !(*it)->data(0, TableIdRole).toString().isEmpty())
            return *it;
    }
    return nullptr;
}

YDKConstructionLogDlg *openConstructionLog(YDKMainWindow *window)
{
    if (!clickAction(window, QStringLiteral("施工日志")))
        return nullptr;
    YDKConstructionLogDlg *log = nullptr;
    QTest::qWaitFor([&] {
        QWidget *sub = window->constructLogSubWindow();
        log = sub && sub->isVisible() ? sub->findChild<YDKConstructionLogDlg *>() : nullptr;
        return log && visibleControl(log);
    });
    return log && visibleControl(log) ? log : nullptr;
}

QAxWidget *openTable(YDKMainWindow *window, const QString &templateId)
{
    YDKProjWidget *page = window->projWidget();
    YDKProjTreeWidget *tree = page->projectTree();
    QTreeWidgetItem *item = tableItemOf(tree, templateId);
    if (!item)
        return nullptr;
    YDKProjWidget::expandAncestors(item);
    tree->scrollToItem(item);
    const QPoint at = tree->visualItemRect(item).center();
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, at);
    YDKExcelWidget *tabs = page->excelWidget();
    const QString tableId = item->data(0, TableIdRole).toString();
    QDeadlineTimer deadline(15000);
    while (!deadline.hasExpired()) {
        const int current = tabs ? tabs->getCurrentIndex() : -1;
        if (current >= 0 && tabs->getCurrentTabInfo().filePath.contains(tableId) && tabs->getCurrentOcx()
            && tabs->getCurrentOcx()->isVisible())
            return tabs->getCurrentOcx();
        QTest::qWait(20);
    }
    return nullptr;
}

QPoint emptyPlainCell(QAxWidget *control, QPoint after)
{
    auto *view = static_cast<CellView *>(static_cast<CellControl *>(control->controlObject())->view());
    const int sheet = control->dynamicCall("GetCurSheet()").toInt();
    const int columns = control->dynamicCall("GetCols(int)", sheet).toInt();
    const int rows = control->dynamicCall("GetRows(int)", sheet).toInt();
    for (int row = after.y(); row < rows; ++row) {
        for (int column = row == after.y() ? after.x() + 1 : 0; column < columns; ++column) {
            if (control->dynamicCall("GetCellInput(int, int, int)", column, row, sheet).toInt() == 0
                && control->dynamicCall("GetCellString(int, int, int)", column, row, sheet).toString().isEmpty()
                && view->rect().contains(view->cellRect(column, row)) && view->cellRect(column, row).width() > 20)
                return {column, row};
        }
    }
    return {-1, -1};
}

QPoint typeIntoEmptyCell(QAxWidget *control, const QString &text, QPoint after)
{
    auto *view = static_cast<CellView *>(static_cast<CellControl *>(control->controlObject())->view());
    const int sheet = control->dynamicCall("GetCurSheet()").toInt();
    for (QPoint cell = emptyPlainCell(control, after); cell.x() >= 0; cell = emptyPlainCell(control, cell)) {
        QTest::mouseClick(view, Qt::LeftButton, {}, view->cellRect(cell.x(), cell.y()).center());
        if (control->dynamicCall("GetCurrentCol()").toInt() != cell.x()
            || control->dynamicCall("GetCurrentRow()").toInt() != cell.y())
            continue;
        QWidget *focus = QApplication::focusWidget() ? QApplication::focusWidget() : view;
        QInputMethodEvent event;
        event.setCommitString(text);
        QApplication::sendEvent(focus, &event);
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : view, Qt::Key_Return);
        if (control->dynamicCall("GetCellString(int, int, int)", cell.x(), cell.y(), sheet).toString() == text)
            return cell;
        if (qEnvironmentVariableIsSet("YDK_JOURNEY_TRACE"))
            qDebug() << "the cell did not take the text" << cell;
    }
    return {-1, -1};
}

bool closeCurrentTab(YDKMainWindow *window)
{
    YDKExcelWidget *tabs = window->projWidget()->excelWidget();
    const int index = tabs ? tabs->getCurrentIndex() : -1;
    if (index < 0)
        return false;
    const int before = tabs->tabWidget()->count();
    QWidget *close = tabs->tabWidget()->tabBar()->tabButton(index, QTabBar::RightSide);
    if (!close || !close->isVisible())
        return false;
    QTest::mouseClick(close, Qt::LeftButton);
    QDeadlineTimer deadline(15000);
    while (tabs->tabWidget()->count() >= before && !deadline.hasExpired())
        QTest::qWait(20);
    return tabs->tabWidget()->count() < before;
}

QStringList fileTexts(YDKProject *project, const QString &tableId)
{
    return fileCells(project, YDKProjectManager::instance()->tableFilePath(project, tableId)).values();
}

QStringList pdfFiles(const QString &folder)
{
    return QDir(folder).entryList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Name);
}

QString pdfText(const QString &path)
{
    QProcess reader;
    reader.start(QStringLiteral("pdftotext"),
        {QStringLiteral("-raw"), QStringLiteral("-enc"), QStringLiteral("UTF-8"), path, QStringLiteral("-")});
    if (!reader.waitForFinished(30000))
        return QString();
    return QString::fromUtf8(reader.readAllStandardOutput()).remove(QRegularExpression(QStringLiteral("\\s")));
}

} // namespace journey
