/*
 * Holds the fold state, the length to restore and the button of one handle. A button click asks
 * the splitter for a new target length by signal, then turns the arrow and flips the state. The
 * mouse handlers record whether a drag took place, which decides if that click may resize. The
 * adjustButtonPos slots keep the button centred when the splitter changes size.
 */
#include "RVNNetScapeSplitterHandle.h"

#include "RVNNetScapeSplitter.h"
#include "RVNNetScapeSplitterButton.h"

#include <QMouseEvent>
#include <QResizeEvent>

// Under another kind of splitter m_splitter is null; a click then only flips the state.
RVNNetScapeSplitterHandle::RVNNetScapeSplitterHandle(Qt::Orientation orientation, RVNSplitter *parent)
    : RVNSplitterHandle(orientation, parent)
    , m_splitter(qobject_cast<RVNNetScapeSplitter *>(parent))
{
    auto *button = new RVNNetScapeSplitterButton(orientation, this);
    button->setStyleSheet(QStringLiteral("border-width:1px;"));
    setButton(button);
}

RVNNetScapeSplitterHandle::~RVNNetScapeSplitterHandle() = default;

void RVNNetScapeSplitterHandle::setButton(RVNNetScapeSplitterButton *button)
{
    // The new button must have this handle as its parent, because its mouse code looks the handle
    // up there.
    delete m_button;
    m_button = button;
    // A child added to a handle already on screen would otherwise stay hidden.
    m_button->setVisible(true);
    // The handle keeps the split cursor; the button is for clicking.
    m_button->setCursor(Qt::ArrowCursor);
    connect(m_button, &QAbstractButton::clicked, this, &RVNNetScapeSplitterHandle::handlerButtonClick);
}

int RVNNetScapeSplitterHandle::directionFor(bool expanded) const
{
    const bool reverse = m_splitter && m_splitter->settings().reverse != 0;
    if (orientation() == Qt::Horizontal) {
        // Expanded with reverse 0 gives Left, folded gives Right; reverse 1 swaps them.
        const bool left = expanded != reverse;
        return left ? RVNNetScapeSplitterButton::Left : RVNNetScapeSplitterButton::Right;
    }
    const bool bottom = expanded != reverse;
    return bottom ? RVNNetScapeSplitterButton::Bottom : RVNNetScapeSplitterButton::Top;
}

void RVNNetScapeSplitterHandle::applyDirection(bool expanded)
{
    if (m_button)
        m_button->setDirection(directionFor(expanded));
}

void RVNNetScapeSplitterHandle::handlerButtonClick()
{
    if (m_splitter) {
        // Must precede the reset of m_mouseState, which resetIndexLength reads to recognise a
        // drag.
        emit notifyIndex2TargetWidth(this, m_expanded ? m_collapsedLength : m_restoreLength);
        if (m_mouseState >= Dragged) {
            m_mouseState = Idle;
        } else {
            update();
            // m_expanded flips only at the end, so the coming state is passed here.
            applyDirection(!m_expanded);
        }
    }
    m_expanded = !m_expanded;
}

void RVNNetScapeSplitterHandle::adjustButtonPos(int length)
{
    if (!m_button || !isVisible() || length <= 20)
        return;
    // Length 300 gives offset 90, so the 120-pixel button covers 90 to 209. Below 120 the offset
    // is negative and the button overhangs both ends.
    const int offset = int((length - m_buttonLength) * 0.5);
    if (orientation() == Qt::Horizontal)
        m_button->setGeometry(QRect(QPoint(0, offset), QPoint(width() - 1, offset + m_buttonLength - 1)));
    else
        m_button->setGeometry(QRect(QPoint(offset, 0), QPoint(offset + m_buttonLength - 1, height() - 1)));
}

void RVNNetScapeSplitterHandle::adjustButtonPos(QResizeEvent *e)
{
    // Unlike isVisible, isHidden lets the button be placed while only a parent is not shown.
    if (isHidden() || !m_button || !e)
        return;
    bool lengthChanged;
    int newLength;
    if (orientation() == Qt::Horizontal) {
        // e carries the splitter's size: its height is the handle's length here, and its width is
        // what the panes share.
        const int offset = int((e->size().height() - m_buttonLength) * 0.5);
        m_button->setGeometry(0, offset, width(), m_buttonLength);
        lengthChanged = e->size().width() != e->oldSize().width();
        newLength = e->size().width();
    } else {
        const int offset = int((e->size().width() - m_buttonLength) * 0.5);
        m_button->setGeometry(offset, 0, m_buttonLength, height());
        lengthChanged = e->size().height() != e->oldSize().height();
        newLength = e->size().height();
    }
    if (!lengthChanged || m_restoreLength <= 1 || !m_splitter)
        return;
    const RVNNetScapeSplitter::Settings s = m_splitter->settings();
    // Only without a remembered length does the restore length follow the ratio: a new length of
    // 800 at 0.25 gives 200.
    if (!s.rememberLength && s.initialExpandedRatio > 0 && s.initialExpandedRatio < 1)
        m_restoreLength = int(newLength * s.initialExpandedRatio);
}

void RVNNetScapeSplitterHandle::mousePressEvent(QMouseEvent *e)
{
    if (e->button() == Qt::LeftButton)
        m_mouseState = Pressed;
    RVNSplitterHandle::mousePressEvent(e);
}

void RVNNetScapeSplitterHandle::mouseMoveEvent(QMouseEvent *e)
{
    // Any move with the left button down counts as a drag, however short.
    if (e->buttons() & Qt::LeftButton)
        m_mouseState = Dragged;
    RVNSplitterHandle::mouseMoveEvent(e);
}

void RVNNetScapeSplitterHandle::mouseReleaseEvent(QMouseEvent *e)
{
    // Released ranks above Dragged, so a following click still counts as part of the drag until a
    // new press resets the state.
    if (e->button() == Qt::LeftButton)
        m_mouseState = Released;
    RVNSplitterHandle::mouseReleaseEvent(e);
}
