/*
 * Keeps the ribbon's editing commands in step with the current tab of the container. Signals from
 * the container and the project tree arrive here; the handlers look up the tab's info and switch
 * two pages of commands, the random buttons and the stamp together. Commands are on when the tab
 * is an ordinary table and the editor was created as editable. The control and the table name are
 * looked up from the current tab when asked for.
 */
#include "YDKExcelEdit.h"

#include "GFontListEx.h"
#include "LumoObserver.h"
#include "YDKCllConfig.h"
#include "YDKCllWidget.h"
#include "YDKCustomComboBox.h"
#include "YDKExcelWidget.h"

#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <QTreeWidget>

YDKExcelEdit::YDKExcelEdit(YDKProject *project, ribbon::RibbonBar *ribbonBar, QTreeWidget *projectTree,
    YDKExcelWidget *excelWidget, bool editable, QWidget *parent)
    : QWidget(parent)
    , m_project(project)
    , m_ribbonBar(ribbonBar)
    , m_projectTree(projectTree)
    , m_excelWidget(excelWidget)
    , m_editable(editable)
{
    // Comes before the connections, so the commands exist when the first signal arrives.
    buildRibbon();
    if (excelWidget) {
        connect(excelWidget, &YDKExcelWidget::openCllWidget, this, &YDKExcelEdit::connectControlEvents);
        connect(excelWidget, &YDKExcelWidget::hasCllOpened, this, &YDKExcelEdit::setEditActionsEnabled);
        connect(excelWidget, &YDKExcelWidget::noCllOpened, this, &YDKExcelEdit::disableEditActions);
        connect(excelWidget, &YDKExcelWidget::drawCancelRequested, this, &YDKExcelEdit::onCancel);
    }
    if (projectTree)
        connect(projectTree, &QTreeWidget::currentItemChanged, this, &YDKExcelEdit::onProjectTreeItemChanged);
    if (excelWidget)
        connect(excelWidget, &YDKExcelWidget::curTabIndexChanged, this, &YDKExcelEdit::onCurrentTabChanged);
    // The object filters itself: its own events pass through eventFilter() before event().
    installEventFilter(this);
}

YDKExcelEdit::~YDKExcelEdit()
{
    clearFocus();
    // Deleting a child takes it off its parent's list, so a menu that has a parent is not deleted
    // twice.
    delete m_drawLineMenu;
    delete m_markMenu;
}

QAxWidget *YDKExcelEdit::control() const
{
    // Looked up on each call because the current tab can change; a caller should not keep the
    // pointer across a tab change.
    return m_excelWidget ? m_excelWidget->getCurrentOcx() : nullptr;
}

QString YDKExcelEdit::currentTableName() const
{
    if (!m_excelWidget)
        return QString();
    const YDKExcelTabInfo info = m_excelWidget->getCurrentTabInfo();
    return info.cllWidget ? info.cllWidget->tableName() : QString();
}

void YDKExcelEdit::followCellChanges(bool replayed)
{
    if (!m_excelWidget || m_excelWidget->getCurrentIndex() < 0)
        return;
    if (YDKCllWidget *controller = m_excelWidget->getCurrentTabInfo().cllWidget)
        controller->applyCellChanges(replayed);
}

void YDKExcelEdit::setEditActionsEnabled()
{
    const int index = m_excelWidget ? m_excelWidget->getCurrentIndex() : -1;
    // A missing container gives -1, so the first test ends the condition before the pointer is
    // used.
    if (index < 0 || index >= m_excelWidget->getTabInfoList().size()) {
        disableEditActions();
        return;
    }
    const YDKExcelTabInfo &info = m_excelWidget->getTabInfoList().at(index);
    // Imported files have no spreadsheet and no table to attach to.
    const bool enabled = !info.isTemplate && !info.isAttachmentPreview && !info.importedFile && m_editable;
    applyEnabled(enabled);
    // applyEnabled() does not cover the topic, the random buttons and the stamp.
    // disableEditActions() repeats the same steps with false, so a new kind of command must be
    // added in both.
    publishTopicValue("ExcelWidget/AttEnable", enabled);
    setRandomButtonsEnabled(enabled);
    if (m_stamp)
        m_stamp->setEnabled(enabled);
}

void YDKExcelEdit::disableEditActions()
{
    applyEnabled(false);
    publishTopicValue("ExcelWidget/AttEnable", false);
    setRandomButtonsEnabled(false);
    if (m_stamp)
        m_stamp->setEnabled(false);
}

void YDKExcelEdit::applyEnabled(bool enabled)
{
    // Actions and widgets share no base with setEnabled(), so each object is cast to find out
    // which it is.
    const auto setOn = [enabled](QObject *o) {
        if (auto *a = qobject_cast<QAction *>(o))
            a->setEnabled(enabled);
        else if (auto *w = qobject_cast<QWidget *>(o))
            w->setEnabled(enabled);
    };
    for (Page *page : {&m_edit, &m_start}) {
        for (QObject *o : std::initializer_list<QObject *> {page->fontList, page->sizeBox, page->bold, page->italic,
                 page->underline, page->slash, page->vTop, page->vCenter, page->vBottom, page->hLeft, page->hCenter,
                 page->hRight, page->copy, page->undo, page->paste, page->redo, page->lock, page->symbol, page->formula,
                 page->markButton, page->markMenu}) {
            // A page need not have all of these commands; missing ones are skipped.
            if (o)
                setOn(o);
        }
    }
    for (QObject *o : std::initializer_list<QObject *> {m_wrap, m_merge, m_unmerge, m_insertRow, m_deleteRow,
             m_insertCol, m_deleteCol, m_drawDeleteLine, m_drawLineButton}) {
        if (o)
            setOn(o);
    }
    // Hidden on both switching on and switching off, so the line commands never stay visible after
    // a change of state.
    for (QAction *a : {m_saveLine.data(), m_refreshLine.data(), m_cancelLine.data()}) {
        if (a)
            a->setVisible(false);
    }
}

void YDKExcelEdit::setRandomButtonsEnabled(bool enabled)
{
    for (QPushButton *b : {m_edit.randomButton.data(), m_start.randomButton.data()}) {
        if (b)
            b->setEnabled(enabled);
    }
}

void YDKExcelEdit::onCurrentTabChanged(int index)
{
    if (!m_excelWidget || index < 0 || index >= m_excelWidget->getTabInfoList().size())
        return;
    // Lines being drawn belong to the cell of the tab that was current: they are dropped.
    if (m_excelWidget->drawView())
        onCancel();
    const YDKExcelTabInfo info = m_excelWidget->getTabInfoList().at(index);
    if (!info.isTemplate && !info.isAttachmentPreview && !info.importedFile) {
        setEditActionsEnabled();
        // Narrows what setEditActionsEnabled() has just done, so it must come second: on an
        // editable table with a measured count of 0 the random buttons go on with the rest and
        // then off again here.
        const bool measured
            = info.cllWidget && info.cllWidget->getCllConfig() && info.cllWidget->getCllConfig()->measuredCount() > 0;
        setRandomButtonsEnabled(measured && m_editable);
        return;
    }
    m_excelWidget->closeDrawOverlay();
    setEditActionsEnabled();
    disableEditActions();
}

void YDKExcelEdit::onProjectTreeItemChanged(QTreeWidgetItem *current, QTreeWidgetItem * /*previous*/)
{
    if (!m_renumber)
        return;
    const QTreeWidgetItem *first = m_projectTree ? m_projectTree->topLevelItem(0) : nullptr;
    // Off for no item, for the first top-level item and for its direct children; deeper
    // descendants still pass. When the tree has no top-level item, first is null and any current
    // item passes in an editable editor.
    const bool on = current && m_editable && current != first && (!first || current->parent() != first);
    m_renumber->setEnabled(on);
}
