// The project page's find dialog and the searches behind it.
#include "ProjTreeRole.h"
#include "YDKDialog.h"
#include "YDKFindWidget.h"
#include "YDKMessageBox.h"
#include "YDKProjTreeWidget.h"
#include "YDKProjWidget.h"
#include "YDKTreeItemWalkers.h"

#include <QTreeWidgetItem>

namespace {
std::function<void(const QString &)> &operationRecorder()
{
    static std::function<void(const QString &)> recorder;
    return recorder;
}

bool nameMatches(const QTreeWidgetItem *item, const QString &text)
{
    return item->data(0, NodeNameRole).toString().contains(text, Qt::CaseInsensitive);
}
} // namespace

void YDKProjWidget::setOperationRecorder(std::function<void(const QString &function)> recorder)
{
    operationRecorder() = std::move(recorder);
}

void YDKProjWidget::findAndReplace()
{
    if (operationRecorder())
        operationRecorder()(QStringLiteral("查找替换"));
    m_findStarted = false;
    if (!m_findDialog) {
        m_findDialog = new YDKDialog(true, nullptr);
        m_findDialog->setFixedSize(480, 252);
        m_findDialog->setAttribute(Qt::WA_DeleteOnClose);
        m_findDialog->setParent(this, m_findDialog->windowFlags() | Qt::Tool);
        m_findDialog->raise();
        m_findDialog->setTitle(QStringLiteral("查找和替换"));
        connect(m_findDialog, &QObject::destroyed, this, &YDKProjWidget::findDialogDestroyed);
        auto *panel = new YDKFindWidget(this);
        m_findDialog->setContentWidget(panel);
        connect(panel, &YDKFindWidget::findCatalog, this, &YDKProjWidget::findCatalog);
        connect(panel, &YDKFindWidget::findContent, this, &YDKProjWidget::findContent);
        connect(panel, &YDKFindWidget::replace, this, &YDKProjWidget::replace);
        connect(panel, &YDKFindWidget::updateHeight, m_findDialog, &YDKDialog::updateDialogHeight);
        connect(panel, &YDKFindWidget::findEditChanged, this, &YDKProjWidget::findFlagChanged);
    }
    m_findDialog->show();
    m_findDialog->raise();
    m_findDialog->activateWindow();
}

void YDKProjWidget::findDialogDestroyed()
{
    m_findDialog = nullptr;
}

void YDKProjWidget::findFlagChanged(const QString &)
{
    m_findStarted = false;
}

void YDKProjWidget::findCatalog(bool up, const QString &text)
{
    searchCatalog(up, text);
}

void YDKProjWidget::findContent(bool, const QString &) { }

void YDKProjWidget::replace(const QString &, const QString &, bool, bool, int) { }

void YDKProjWidget::searchCatalog(bool up, const QString &text)
{
    QTreeWidget *tree = projectTree();
    QTreeWidgetItem *start = tree ? tree->currentItem() : nullptr;
    if (!start && tree && tree->topLevelItemCount() > 0) {
        start = tree->topLevelItem(0);
        if (up)
            start = lastDescendantItem(start);
    }
    const auto select = [tree](QTreeWidgetItem *item) {
        tree->setCurrentItem(item);
        expandAncestors(item);
    };
    if (start) {
        if (up) {
            // The start node is tested last, once the walk has come round to it.
            QTreeWidgetItem *item = previousTreeItem(start);
            for (; item && item != start; item = previousTreeItem(item)) {
                if (nameMatches(item, text)) {
                    select(item);
                    return;
                }
            }
            if (item == start && nameMatches(start, text)) {
                select(start);
                return;
            }
        } else {
            // A selected match counts as the hit until a search has moved on from it.
            if (nameMatches(start, text) && start->isSelected() && !m_findStarted) {
                select(start);
                m_findStarted = true;
                return;
            }
            for (QTreeWidgetItem *item = nextTreeItem(start); item && item != start; item = nextTreeItem(item)) {
                if (nameMatches(item, text)) {
                    select(item);
                    m_findStarted = true;
                    return;
                }
            }
        }
    }
    YDKMessageBox::showInfo(QStringLiteral("没有找到符合条件的工程目录表"), this);
}
