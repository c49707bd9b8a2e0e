#include "RVNSplitterHandle.h"

#include "RVNSplitter.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>

RVNSplitterHandle::RVNSplitterHandle(Qt::Orientation orientation, RVNSplitter *parent)
    : QWidget(parent)
    , m_splitter(parent)
{
    setOrientation(orientation);
}

RVNSplitterHandle::~RVNSplitterHandle() = default;

void RVNSplitterHandle::setOrientation(Qt::Orientation orientation)
{
    m_orientation = orientation;
    setCursor(orientation == Qt::Horizontal ? Qt::SplitHCursor : Qt::SplitVCursor);
}

Qt::Orientation RVNSplitterHandle::orientation() const
{
    return m_orientation;
}

bool RVNSplitterHandle::opaqueResize() const
{
    return m_splitter->opaqueResize();
}

RVNSplitter *RVNSplitterHandle::splitter() const
{
    return m_splitter;
}

QSize RVNSplitterHandle::sizeHint() const
{
    // The style decides how much room a handle of the splitter's handle width takes.
    const int width = m_splitter->handleWidth();
    QStyleOption option;
    option.initFrom(m_splitter);
    option.state = QStyle::State_None;
    const QSize styled
        = parentWidget()->style()->sizeFromContents(QStyle::CT_Splitter, &option, QSize(width, width), m_splitter);
    return styled.expandedTo(QApplication::globalStrut());
}

bool RVNSplitterHandle::mirrored() const
{
    return m_orientation == Qt::Horizontal && m_splitter->isRightToLeft();
}

void RVNSplitterHandle::moveSplitter(int pos)
{
    if (mirrored())
        pos = m_splitter->contentsRect().width() - pos;
    m_splitter->moveSplitter(pos, m_splitter->indexOf(this));
}

int RVNSplitterHandle::closestLegalPosition(int pos)
{
    const int index = m_splitter->indexOf(this);
    if (!mirrored())
        return m_splitter->closestLegalPosition(pos, index);
    const int width = m_splitter->contentsRect().width();
    return width - m_splitter->closestLegalPosition(width - pos, index);
}

int RVNSplitterHandle::dragPosition(const QMouseEvent *e) const
{
    // Where the handle's leading edge goes: the cursor in the splitter, less where it gripped.
    const QPoint cursor = parentWidget()->mapFromGlobal(e->globalPos());
    return (m_orientation == Qt::Horizontal ? cursor.x() : cursor.y()) - m_grip;
}

bool RVNSplitterHandle::event(QEvent *e)
{
    if (e->type() == QEvent::HoverEnter || e->type() == QEvent::HoverLeave) {
        m_hover = e->type() == QEvent::HoverEnter;
        update();
    }
    return QWidget::event(e);
}

void RVNSplitterHandle::mousePressEvent(QMouseEvent *e)
{
    if (e->button() != Qt::LeftButton)
        return;
    m_grip = m_orientation == Qt::Horizontal ? e->pos().x() : e->pos().y();
    m_pressed = true;
    update();
}

void RVNSplitterHandle::mouseMoveEvent(QMouseEvent *e)
{
    if (!(e->buttons() & Qt::LeftButton))
        return;
    // With opaque resizing the panes follow at once; otherwise a line shows where they will go.
    const int pos = dragPosition(e);
    if (opaqueResize())
        moveSplitter(pos);
    else
        m_splitter->setRubberBand(closestLegalPosition(pos));
}

void RVNSplitterHandle::mouseReleaseEvent(QMouseEvent *e)
{
    if (e->button() != Qt::LeftButton)
        return;
    if (!opaqueResize()) {
        const int pos = dragPosition(e);
        m_splitter->setRubberBand(-1);
        moveSplitter(pos);
    }
    m_pressed = false;
    update();
}

void RVNSplitterHandle::paintEvent(QPaintEvent *)
{
    QStyleOption option;
    option.rect = contentsRect();
    option.palette = palette();
    option.state = QStyle::State_None;
    if (m_orientation == Qt::Horizontal)
        option.state |= QStyle::State_Horizontal;
    if (m_hover)
        option.state |= QStyle::State_MouseOver;
    if (m_pressed)
        option.state |= QStyle::State_Sunken;
    if (isEnabled())
        option.state |= QStyle::State_Enabled;
    QPainter painter(this);
    parentWidget()->style()->drawControl(QStyle::CE_Splitter, &option, &painter, m_splitter);
}

void RVNSplitterHandle::resizeEvent(QResizeEvent *e)
{
    // A handle of 0 or 1 pixel keeps a grab area: margins of 2 on both sides widen it, and
    // the mask keeps painting and the mouse to the contents while the attribute lets the
    // mouse in over the margins.
    const bool thin = m_splitter->handleWidth() <= 1;
    setAttribute(Qt::WA_MouseNoMask, thin);
    if (thin) {
        setContentsMargins(m_orientation == Qt::Horizontal ? QMargins(2, 0, 2, 0) : QMargins(0, 2, 0, 2));
        setMask(QRegion(contentsRect()));
    }
    QWidget::resizeEvent(e);
}
