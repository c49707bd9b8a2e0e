// The view's input: mouse, wheel, keyboard and input method, the in-cell editor's keys and the
// drop list. Every action goes through the control's user-action functions.
#include "CellView.h"

#include "CellControl.h"

#include <QApplication>
#include <QKeyEvent>
#include <QListWidget>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTabBar>

#include <algorithm>

namespace {

// A list shown as a popup: Qt closes a popup when it sees a press outside it or Escape, but a
// scroll area swallows both, so without this the list would hold every click of the window
// until an item was picked.
class DropListPopup : public QListWidget
{
public:
    using QListWidget::QListWidget;

protected:
    // The scroll area passes its own mouse events over unseen, so the press outside is taken here.
    bool event(QEvent *event) override
    {
        // The popup is handed presses made outside it with positions relative to itself, so one
        // that lies outside rect() means the user clicked elsewhere. It closes the list and goes
        // no further.
        if (event->type() == QEvent::MouseButtonPress && !rect().contains(static_cast<QMouseEvent *>(event)->pos())) {
            hide();
            return true;
        }
        return QListWidget::event(event);
    }
    void keyPressEvent(QKeyEvent *event) override
    {
        if (event->key() == Qt::Key_Escape) {
            hide();
            return;
        }
        QListWidget::keyPressEvent(event);
    }
};

} // namespace

// A left press is tried in a fixed order: floating image, drop button of the active cell,
// Shift+click, then plain click on a cell or heading. Whatever comes first takes it, so an image
// over a cell hides that cell's button and check box from the press.
void CellView::mousePressEvent(QMouseEvent *event)
{
    m_pointer = event->pos();
    holdPaperVerdicts();
    setFocus(Qt::MouseFocusReason);
    const Hit hit = hitTest(event->pos());
    if (event->button() == Qt::RightButton) {
        // The kind goes along, so the control can tell a cell (1) from a row heading (2), a column
        // heading (3) and the corner (4); eventFilter reports the sheet tabs as 5.
        if (hit.kind > 0)
            m_control->userRightClick(hit.col, hit.row, hit.kind);
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    if (!hit.floatName.isEmpty()) {
        // Images take no events: select, then drag or resize by the corner handle.
        m_control->commitOpenEditor();
        const bool handle = hit.floatHandle;
        m_selectedFloat = hit.floatName;
        const CellSheet &s = sheet();
        // The start rectangle is in unzoomed sheet pixels: with the anchor column's left at 120
        // and dx 5, x is 125. The top comes from shownRowTopPx, not from the sheet's own row
        // heights, so it matches the rows as drawn.
        for (const CellFloatImage &f : s.floats) {
            if (f.name == m_selectedFloat)
                m_dragOriginal
                    = QRect(s.colLeftPx(f.anchorCol) + f.dx, shownRowTopPx(f.anchorRow) + f.dy, f.width, f.height);
        }
        // Both rectangles start out equal, which is how mouseReleaseEvent tells a mere click on an
        // image from a drag.
        m_dragNow = m_dragOriginal;
        m_dragStart = event->pos();
        m_resizingFloat = handle;
        m_draggingFloat = !handle;
        update();
        return;
    }
    // A press off the images gives Delete, Backspace and typing back to the cells, since
    // keyPressEvent lets a selected image claim them first.
    if (!m_selectedFloat.isEmpty()) {
        m_selectedFloat.clear();
        update();
    }
    if (hit.kind == 1 && dropButtonRect().contains(event->pos())) {
        // Still a click on the cell; the list opens unless a handler moved elsewhere.
        m_control->userClick(hit.col, hit.row, 1);
        if (dropButtonRect().contains(event->pos()))
            openDropList();
        return;
    }
    if (hit.kind == 0)
        return;
    // With selectMode 0 a Shift+click falls through to the plain click below, and no drag
    // selection starts there either.
    if (hit.kind == 1 && (event->modifiers() & Qt::ShiftModifier) && sheet().selectMode != 0) {
        // Shift+click extends the selection from the active cell, as Shift+arrows do; a drag
        // that follows goes on from there.
        const CellControl::SheetView &v = m_control->m_views[m_control->m_cur];
        m_anchorCol = v.col;
        m_anchorRow = v.row;
        m_control->userSelect(m_anchorCol, m_anchorRow, hit.col, hit.row);
        m_selecting = true;
        return;
    }
    m_control->userClick(hit.col, hit.row, hit.kind);
    if (hit.kind == 1) {
        if (checkBoxRect(hit.col, hit.row).contains(event->pos()))
            m_control->userToggleCheck(hit.col, hit.row);
        // Only a press on a cell starts a drag selection, never one on a heading. selectMode is
        // read after the click and the toggle have run, so a change made by their handlers already
        // counts.
        m_selecting = sheet().selectMode != 0;
        m_anchorCol = hit.col;
        m_anchorRow = hit.row;
    }
}

void CellView::mouseMoveEvent(QMouseEvent *event)
{
    m_pointer = event->pos();
    if (m_draggingFloat || m_resizingFloat) {
        const double zoom = m_control->m_zoom;
        // The distance is measured from the press and not from the last move, so rounding does not
        // add up over a long drag. Dividing by the zoom turns widget pixels into sheet pixels: 30
        // pixels at zoom 1.5 are 20.
        const QPoint d = (event->pos() - m_dragStart) / zoom;
        m_dragNow = m_dragOriginal;
        // Resizing keeps the top-left corner and at least 4 pixels each way: a width of 50 dragged
        // 60 to the left gives max(4, -10) = 4.
        if (m_draggingFloat)
            m_dragNow.translate(d);
        else
            m_dragNow.setSize(
                QSize(std::max(4, m_dragOriginal.width() + d.x()), std::max(4, m_dragOriginal.height() + d.y())));
        // An image cannot leave the sheet to the left or the top; moveLeft and moveTop shift it
        // back without changing its size.
        if (m_dragNow.left() < 0)
            m_dragNow.moveLeft(0);
        if (m_dragNow.top() < 0)
            m_dragNow.moveTop(0);
        update();
        return;
    }
    // The button state is checked as well, so a move without the left button held selects nothing
    // even while m_selecting is still set.
    if (!m_selecting || !(event->buttons() & Qt::LeftButton))
        return;
    const QRect area = sheetArea();
    QPoint pos = event->pos();
    // Dragging past an edge scrolls that way.
    const int down = pos.y() > area.bottom() ? 1 : pos.y() < m_control->viewTop() ? -1 : 0;
    const int right = pos.x() > area.right() ? 1 : pos.x() < m_control->viewLeft() ? -1 : 0;
    // The scroll comes before the hit test below, so the selection reaches the row or column that
    // has just come into view. Each move event scrolls by one step at most in each direction.
    if (down != 0 || right != 0)
        scrollBy(down, right);
    // The position is pulled back into the cell area, so a pointer over the headings or outside
    // the view still meets the nearest cell shown: with the cells starting at x 40, a pointer at
    // 10 counts as 40.
    pos.setX(std::max(m_control->viewLeft(), std::min(area.right(), pos.x())));
    pos.setY(std::max(m_control->viewTop(), std::min(area.bottom(), pos.y())));
    const Hit hit = hitTest(pos);
    if (hit.kind == 1)
        m_control->userSelect(m_anchorCol, m_anchorRow, hit.col, hit.row);
}

void CellView::mouseReleaseEvent(QMouseEvent *event)
{
    m_pointer = event->pos();
    m_selecting = false;
    if (m_draggingFloat || m_resizingFloat) {
        const QRect r = m_dragNow;
        // The drag is over before the control is told, so whatever userMoveFloatImage sets off no
        // longer meets a drag in progress. The rectangle was copied first for the same reason.
        m_draggingFloat = m_resizingFloat = false;
        if (r != m_dragOriginal)
            m_control->userMoveFloatImage(m_selectedFloat, r.x(), r.y(), r.width(), r.height());
        update();
    }
}

void CellView::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // A stamp or picture over a form takes no double click: the cell beneath does, so the keys
    // that follow go to that cell and never to the one active before.
    const Hit hit = hitTest(event->pos(), true);
    // The first press of the double click may have selected the image and begun dragging it; both
    // are undone here.
    if (!m_selectedFloat.isEmpty()) {
        m_selectedFloat.clear();
        m_draggingFloat = m_resizingFloat = false;
        update();
    }
    if (hit.kind == 1 && !dropButtonRect().contains(event->pos())
        && !checkBoxRect(hit.col, hit.row).contains(event->pos())) {
        const bool edits = m_control->userDoubleClick(hit.col, hit.row);
        syncEditor(); // also an editor a handler opened
        // Ours opens where the user clicked.
        if (edits && m_editor && m_editor->isVisible())
            m_editor->setTextCursor(m_editor->cursorForPosition(m_editor->viewport()->mapFrom(this, event->pos())));
    } else {
        // Qt sends the second press of a double click as this event instead of a press. Passing it
        // on lets quick clicks on a heading, a check box or the drop button count one by one.
        mousePressEvent(event);
    }
}

void CellView::leaveEvent(QEvent *event)
{
    m_pointer = QPoint(-1, -1);
    QWidget::leaveEvent(event);
}

void CellView::wheelEvent(QWheelEvent *event)
{
    // A usual wheel notch is 120, which gives 3 steps. Turning the wheel away from the user is
    // positive and must scroll up, hence the minus signs below; with Shift one notch moves 3 / 3 =
    // 1 column.
    const int steps = event->angleDelta().y() / 40; // three rows per notch
    if (event->modifiers() & Qt::ShiftModifier)
        scrollBy(0, -steps / 3);
    else
        scrollBy(-steps, 0);
}

// Moves the scroll position by way of the vertical bar's step values, so a wheel step can also
// move within a row taller than the view. The order matters: record the old placement, change the
// position, set the bars, then let showScrolled compare old with new.
void CellView::scrollBy(int rows, int cols)
{
    const CellSheet &s = sheet();
    const Placement before = placement();
    CellControl::SheetView &v = m_control->m_views[m_control->m_cur];
    if (rows != 0) {
        // Values start at 1: from 2 with rows = -3 the target is max(1, -1) = 1. stopAtTallRowEnd
        // may then end the move earlier.
        const int from = barValue(v.topRow, v.topPx);
        setTopFromBar(stopAtTallRowEnd(from, std::max(1, from + rows)));
    }
    // The inner max keeps the upper bound at 1 for a sheet without columns. With 20 columns, going
    // 3 right from column 19 stops at 20.
    v.leftCol = std::max(1, std::min(std::max(1, s.cols), v.leftCol + cols));
    if (m_vBar) {
        syncVerticalBar();
        // setValue emits valueChanged at once, so the flag marks this change as the view's own and
        // not the user's.
        m_syncing = true;
        m_hBar->setValue(v.leftCol);
        m_syncing = false;
    }
    showScrolled(before);
    syncEditor();
}

bool CellView::focusNextPrevChild(bool)
{
    // QWidget offers Tab and Backtab here before treating them as ordinary keys; answering false
    // lets them reach keyPressEvent and there userTab.
    return false; // Tab moves the cursor, not the focus
}

// Shortcuts are tested first, then Ctrl with an arrow, then single keys, and what is left counts
// as typing. Keys typed into the open editor come through eventFilter instead.
void CellView::keyPressEvent(QKeyEvent *event)
{
    holdPaperVerdicts();
    CellControl &c = *m_control;
    const CellControl::SheetView &v = c.m_views[c.m_cur];
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    computeLines();
    // m_rows is only up to date after computeLines. A page is one row less than is shown, so 25
    // rows shown move the cursor by 24 and one stays in sight; with a single row shown it still
    // moves by 1.
    const int page = std::max(1, m_rows.size() - 1);
    if (event->matches(QKeySequence::Copy)) {
        c.userCopy();
    } else if (event->matches(QKeySequence::Cut)) {
        c.userCut();
    } else if (event->matches(QKeySequence::Paste)) {
        c.userPaste();
    } else if (event->matches(QKeySequence::Undo)) {
        c.userUndo();
    } else if (event->matches(QKeySequence::Redo) || (ctrl && event->key() == Qt::Key_Y)) {
        // Ctrl+Y is tested by hand because the platform's own Redo shortcut may be another one.
        c.userRedo();
    } else if (event->matches(QKeySequence::SelectAll)) {
        c.userSelectAll();
    } else if (ctrl
        && (event->key() == Qt::Key_Left || event->key() == Qt::Key_Right || event->key() == Qt::Key_Up
            || event->key() == Qt::Key_Down)) {
        c.userJump(event->key() == Qt::Key_Left ? -1
                : event->key() == Qt::Key_Right ? 1
                                                : 0,
            event->key() == Qt::Key_Up         ? -1
                : event->key() == Qt::Key_Down ? 1
                                               : 0,
            shift);
    } else {
        switch (event->key()) {
        case Qt::Key_Left: c.userMove(-1, 0, shift); break;
        case Qt::Key_Right: c.userMove(1, 0, shift); break;
        case Qt::Key_Up: c.userMove(0, -1, shift); break;
        case Qt::Key_Down:
            if (event->modifiers() & Qt::AltModifier)
                openDropList();
            else
                c.userMove(0, 1, shift);
            break;
        case Qt::Key_Tab: c.userTab(false); break;
        case Qt::Key_Backtab: c.userTab(true); break;
        case Qt::Key_Return:
        // Enter never extends the selection: Shift reverses the direction instead, so the last
        // argument is a fixed false.
        case Qt::Key_Enter: c.userMove(0, shift ? -1 : 1, false); break;
        case Qt::Key_PageDown: c.userMove(0, page, shift); break;
        case Qt::Key_PageUp: c.userMove(0, -page, shift); break;
        // Moves are relative, so column 1 is reached by 1 - col: from column 7 that is -6. Ctrl
        // does the same for the row.
        case Qt::Key_Home: c.userMove(1 - v.col, ctrl ? 1 - v.row : 0, shift); break;
        case Qt::Key_End: c.userEnd(ctrl, shift); break;
        case Qt::Key_F2: c.userStartEdit(v.col, v.row, QString(), false); break;
        case Qt::Key_Delete:
        case Qt::Key_Backspace:
            // A selected image takes the key before the cells do, and its name is dropped
            // afterwards so the next Delete clears cells again.
            if (!m_selectedFloat.isEmpty()) {
                c.userDeleteFloatImage(m_selectedFloat);
                m_selectedFloat.clear();
            } else {
                c.userClearSelection(event->key() == Qt::Key_Backspace);
            }
            break;
        case Qt::Key_Space:
            // isCell must be asked before cell(). On anything but a check cell, Space falls
            // through and is typed like other characters.
            if (!ctrl && sheet().isCell(v.col, v.row) && sheet().cell(v.col, v.row).type == 4) {
                c.userToggleCheck(v.col, v.row);
                break;
            }
            Q_FALLTHROUGH();
        default: {
            const QString text = event->text();
            if (!m_selectedFloat.isEmpty() && !ctrl && !text.isEmpty()) {
                // Typing never lands in a picture, nor in the cell active behind it.
            } else if (!ctrl && !text.isEmpty() && text.at(0).isPrint()) {
                // The typed text goes along, so the first character is not lost when the editor
                // opens. Keys whose text is not printable, such as Escape, go to QWidget below,
                // which leaves them to the parent widget.
                c.userStartEdit(v.col, v.row, text, true);
            } else {
                QWidget::keyPressEvent(event);
                return;
            }
        }
        }
    }
    event->accept();
}

void CellView::inputMethodEvent(QInputMethodEvent *event)
{
    // Composed input opens the editor on the active cell, which then takes the composition.
    const CellControl::SheetView &v = m_control->m_views[m_control->m_cur];
    // Input methods also send events with neither composed nor finished text; those must not open
    // an editor. A selected image blocks composed input just as it blocks typing.
    if ((event->commitString().isEmpty() && event->preeditString().isEmpty()) || !m_selectedFloat.isEmpty())
        return;
    if (!m_control->userStartEdit(v.col, v.row, QString(), true) || !m_editor || !m_editor->isVisible())
        return;
    // The event that opened the editor is handed on to it, otherwise the start of the composition
    // would be lost.
    QApplication::sendEvent(m_editor, event);
}

QVariant CellView::inputMethodQuery(Qt::InputMethodQuery query) const
{
    // Until an editor is open the view itself has the focus, so the input method's window is
    // placed by the active cell.
    if (query == Qt::ImCursorRectangle || query == Qt::ImAnchorRectangle) {
        const CellControl::SheetView &v = m_control->m_views[m_control->m_cur];
        return cellRect(v.col, v.row);
    }
    return QWidget::inputMethodQuery(query);
}

// dc and dr say where the cursor goes after the commit: Enter passes (0, 1), the left arrow (-1,
// 0).
void CellView::commitFromEditor(int dc, int dr)
{
    m_control->userCommitEditor(dc, dr);
    syncEditor();
}

// Sees the events of the editor and the tab bar before they do. Answering true keeps an event from
// them; false lets them handle it as usual.
bool CellView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_editor) {
        if (event->type() == QEvent::KeyPress) {
            holdPaperVerdicts();
            auto *key = static_cast<QKeyEvent *>(event);
            const bool typed = m_control->m_editorTyped;
            switch (key->key()) {
            case Qt::Key_Return:
            case Qt::Key_Enter:
                if (key->modifiers() & Qt::AltModifier) {
                    m_editor->insertPlainText(QStringLiteral("\n")); // stored as "\r\n"
                    return true;
                }
                commitFromEditor(0, key->modifiers() & Qt::ShiftModifier ? -1 : 1);
                return true;
            case Qt::Key_Tab:
            case Qt::Key_Backtab:
                m_control->userTab(key->key() == Qt::Key_Backtab);
                syncEditor();
                return true;
            case Qt::Key_Escape:
                m_control->userCancelEditor();
                syncEditor();
                return true;
            case Qt::Key_Up:
            case Qt::Key_Down:
            case Qt::Key_Left:
            case Qt::Key_Right:
                // Opened by typing: the arrows leave the cell; opened by F2 they move in the text.
                if (!typed)
                    return false;
                commitFromEditor(key->key() == Qt::Key_Left ? -1
                        : key->key() == Qt::Key_Right       ? 1
                                                            : 0,
                    key->key() == Qt::Key_Up         ? -1
                        : key->key() == Qt::Key_Down ? 1
                                                     : 0);
                return true;
            default: return false;
            }
        }
        // Focus lost while m_syncing is set comes from the view's own work, not from the user
        // leaving. Focus taken by a popup, such as the editor's context menu, leaves the editor
        // open too.
        if (event->type() == QEvent::FocusOut && !m_syncing) {
            auto *focus = static_cast<QFocusEvent *>(event);
            // The user went elsewhere: a refused formula is kept as text, not left behind in an
            // editor nobody looks at.
            if (focus->reason() != Qt::PopupFocusReason && m_control->m_editorOpen) {
                m_control->commitOpenEditor();
                syncEditor();
            }
        }
        return false;
    }
    if (watched == m_tabs && event->type() == QEvent::MouseButtonPress) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::RightButton) {
            const int index = m_tabs->tabAt(mouse->pos());
            // The sheet under the pointer is shown first, so the right click is raised for that
            // sheet. tabAt gives -1 beside the tabs, and then the current sheet stays.
            if (index >= 0 && index != m_control->m_cur) {
                m_control->userSwitchSheet(index);
                syncWidgets();
            }
            m_control->userRightClick(0, 0, 5);
            syncWidgets();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void CellView::openDropList()
{
    CellControl &c = *m_control;
    const CellControl::SheetView &v = c.m_views[c.m_cur];
    const CellSheet &s = sheet();
    // Leaves quietly unless the active cell exists, has a list and may be edited, so callers need
    // not check first.
    if (!s.isCell(v.col, v.row) || !s.cell(v.col, v.row).hasDropList || !c.userMayEdit(v.col, v.row))
        return;
    c.commitOpenEditor();
    QString list = s.cell(v.col, v.row).dropList;
    // Both line ends separate items, and one at the very end adds none: "A\r\nB\r\n" splits into
    // A, B and an empty text, which is removed. An empty list text ends up with no items.
    list.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    QStringList items = list.split(QLatin1Char('\n'));
    if (!items.isEmpty() && items.last().isEmpty())
        items.removeLast();
    // The popup is made once and then refilled; connecting its signals on each opening would run
    // pick several times for one choice.
    if (!m_dropList) {
        m_dropList = new DropListPopup(this);
        m_dropList->setWindowFlags(Qt::Popup);
        m_dropList->setFocusPolicy(Qt::StrongFocus);
        m_dropList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        auto pick = [this](QListWidgetItem *item) {
            const int index = m_dropList->row(item);
            m_dropList->hide();
            if (index >= 0)
                m_control->userPickDropItem(m_dropCol, m_dropRow, index);
        };
        connect(m_dropList, &QListWidget::itemClicked, this, pick);
        connect(m_dropList, &QListWidget::itemActivated, this, pick);
    }
    // The cell is remembered at opening, so a pick goes to the cell the list was opened for.
    m_dropCol = v.col;
    m_dropRow = v.row;
    m_dropList->clear();
    m_dropList->addItems(items);
    const QRect cell = cellRect(v.col, v.row);
    // sizeHintForRow gives -1 for an empty list, so a height of 18 stands in.
    const int rowH = m_dropList->sizeHintForRow(0) > 0 ? m_dropList->sizeHintForRow(0) : 18;
    const int frame = 2 * m_dropList->frameWidth();
    // Between one and ten rows are shown: 25 items of 18 pixels with a frame of 2 give 182, and an
    // empty list still has the height of one row.
    const int height = std::min(10, std::max(1, items.size())) * rowH + frame;
    // Wide enough for the longest item (company names are longer than most cells), with room for
    // the vertical scroll bar when more than ten items scroll.
    int width = m_dropList->sizeHintForColumn(0) + frame + 4;
    if (items.size() > 10)
        width += m_dropList->verticalScrollBar()->sizeHint().width();
    // The popup is a window of its own, so it needs screen coordinates. It starts right below the
    // cell, as wide as the widest of the cell, 100 pixels and the items.
    m_dropList->setGeometry(QRect(
        mapToGlobal(QPoint(cell.left(), cell.bottom() + 1)), QSize(std::max({cell.width(), 100, width}), height)));
    const QString now = s.cell(v.col, v.row).text;
    // Preselects the cell's present text; indexOf gives -1 when it is not in the list, and then
    // the first item is chosen.
    m_dropList->setCurrentRow(std::max(0, items.indexOf(now)));
    m_dropList->show();
    m_dropList->setFocus(Qt::PopupFocusReason);
}
