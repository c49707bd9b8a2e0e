/*
 * Wraps a combo box around its own line edit, forwarding text operations to it and re-emitting its
 * cursor and selection signals without arguments. The popup is widened just before it opens and
 * again whenever a tree branch opens or closes while it shows. Each resize places the line edit
 * from the rectangle the style reports, and subclasses choose how far it spreads beyond that.
 */
#include "RVNCustomComboBox.h"

#include "RVNComboBoxLineEdit.h"

#include <QAbstractItemView>
#include <QListView>
#include <QScrollBar>
#include <QStyleOptionComboBox>
#include <QTreeView>

RVNCustomComboBox::RVNCustomComboBox(QWidget *parent)
    : QComboBox(parent)
{
    auto *edit = new RVNComboBoxLineEdit(this);
    edit->clearOnDelete = true;
    setLineEdit(edit);
    connect(edit, &QLineEdit::cursorPositionChanged, this, &RVNCustomComboBox::doCursorPositionChanged);
    connect(edit, &QLineEdit::selectionChanged, this, &RVNCustomComboBox::doSelectionChanged);
    // A text set from outside leaves the cursor at its end, and a narrow box then shows only the
    // tail ("jaVu Sans"); show the beginning unless the text was typed.
    connect(edit, &QLineEdit::textChanged, edit, [edit] {
        // Setting the text clears the modified flag and typing sets it, so the cursor never jumps
        // while the user types.
        if (!edit->isModified())
            edit->setCursorPosition(0);
    });
}

bool RVNCustomComboBox::readOnly() const
{
    // A box that is not editable has no line edit and counts as not read-only.
    return lineEdit() ? lineEdit()->isReadOnly() : false;
}

void RVNCustomComboBox::setReadOnly(bool readOnly)
{
    if (readOnly == m_readOnly)
        return;
    m_readOnly = readOnly;
    if (auto *edit = qobject_cast<RVNComboBoxLineEdit *>(lineEdit()))
        edit->setReadOnly(readOnly);
}

bool RVNCustomComboBox::hasSelectedText() const
{
    return lineEdit() && lineEdit()->hasSelectedText();
}

void RVNCustomComboBox::setEditAlignment(Qt::Alignment alignment)
{
    if (lineEdit())
        lineEdit()->setAlignment(alignment);
}

void RVNCustomComboBox::cut()
{
    if (lineEdit())
        lineEdit()->cut();
}

void RVNCustomComboBox::paste()
{
    if (lineEdit())
        lineEdit()->paste();
}

void RVNCustomComboBox::copy()
{
    if (lineEdit())
        lineEdit()->copy();
}

void RVNCustomComboBox::deleteSelectedText()
{
    if (lineEdit() && lineEdit()->hasSelectedText())
        lineEdit()->del();
}

void RVNCustomComboBox::doCursorPositionChanged(int, int)
{
    emit cursorPositionChanged();
}

void RVNCustomComboBox::doSelectionChanged()
{
    emit selectionChanged();
}

void RVNCustomComboBox::fitPopupWidth()
{
    int w = sizeHint().width();
    if (auto *tree = qobject_cast<QTreeView *>(view()))
        w = qMax(w, tree->sizeHint().width());
    // The popup is never asked to be narrower than the box itself.
    w = qMax(w, width());
    // A list's rows need their widest text, the scroll bar and the frame, or they elide ("…").
    if (auto *list = qobject_cast<QListView *>(view())) {
        // A widest row of 180, a scroll bar of 8 and a frame of 1 give 180 + 8 + 2 + 4 = 194,
        // which wins over a box 150 wide.
        w = qMax(
            w, list->sizeHintForColumn(0) + list->verticalScrollBar()->sizeHint().width() + 2 * list->frameWidth() + 4);
    }
    // The limits go on the window that holds the view, because the view is laid out inside it.
    QWidget *popup = view()->window();
    popup->setMinimumWidth(w);
    popup->setMaximumWidth(1000);
}

void RVNCustomComboBox::showPopup()
{
    // Done first, so that the base class already opens the popup at the new width.
    fitPopupWidth();
    QComboBox::showPopup();
    if (auto *tree = qobject_cast<QTreeView *>(view())) {
        // The unique connection keeps a second call without a hidePopup() between from fitting the
        // width twice per branch.
        connect(tree, &QTreeView::expanded, this, &RVNCustomComboBox::onExpandOrCollapsed, Qt::UniqueConnection);
        connect(tree, &QTreeView::collapsed, this, &RVNCustomComboBox::onExpandOrCollapsed, Qt::UniqueConnection);
    }
}

void RVNCustomComboBox::hidePopup()
{
    QComboBox::hidePopup();
    if (auto *tree = qobject_cast<QTreeView *>(view())) {
        disconnect(tree, &QTreeView::expanded, this, &RVNCustomComboBox::onExpandOrCollapsed);
        disconnect(tree, &QTreeView::collapsed, this, &RVNCustomComboBox::onExpandOrCollapsed);
    }
}

void RVNCustomComboBox::onExpandOrCollapsed(const QModelIndex &)
{
    fitPopupWidth();
}

void RVNCustomComboBox::placeLineEdit(int grow)
{
    if (!lineEdit())
        return;
    QStyleOptionComboBox option;
    initStyleOption(&option);
    // The style is asked about an editable box, so the rectangle returned is the one meant for
    // typing.
    option.editable = true;
    option.subControls = QStyle::SC_ComboBoxFrame | QStyle::SC_ComboBoxEditField | QStyle::SC_ComboBoxArrow;
    const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    // With grow 2, a field at (2, 2) of 76 by 20 becomes (0, 0) of 80 by 24.
    lineEdit()->setGeometry(field.adjusted(-grow, -grow, grow, grow));
}

// The base handler is not called, as it would put the line edit back into the plain edit field.
void RVNCustomComboBox::resizeEvent(QResizeEvent *)
{
    // The line edit covers the frame.
    placeLineEdit(2);
}
