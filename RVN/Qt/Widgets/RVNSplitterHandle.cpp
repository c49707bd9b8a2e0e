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
    const int hw = m_splitter->handleWidth();
    QStyleOption opt(0);
    opt.initFrom(m_splitter);
    opt.state = QStyle::State_None;
    return parentWidget()
        ->style()
        ->sizeFromContents(QStyle::CT_Splitter, &opt, QSize(hw, hw), m_splitter)
        .expandedTo(QApplication::globalStrut());
}

void RVNSplitterHandle::moveSplitter(int pos)
{
    if (m_splitter->isRightToLeft() && m_orientation == Qt::Horizontal)
        pos = m_splitter->contentsRect().width() - pos;
    m_splitter->moveSplitter(pos, m_splitter->indexOf(this));
}

int RVNSplitterHandle::closestLegalPosition(int pos)
{
    if (m_splitter->isRightToLeft() && m_orientation == Qt::Horizontal) {
        const int w = m_splitter->contentsRect().width();
        return w - m_splitter->closestLegalPosition(w - pos, m_splitter->indexOf(this));
    }
    return m_splitter->closestLegalPosition(pos, m_splitter->indexOf(this));
}

bool RVNSplitterHandle::event(QEvent *e)
{
    switch (e->type()) {
    case QEvent::HoverEnter:
        m_hover = true;
        update();
        break;
    case QEvent::HoverLeave:
        m_hover = false;
        update();
        break;
    default: break;
    }
    return QWidget::event(e);
}

void RVNSplitterHandle::mousePressEvent(QMouseEvent *e)
{
    if (e->button() == Qt::LeftButton) {
        m_mouseOffset = pick(e->pos());
        m_pressed = true;
        update();
    }
}

void RVNSplitterHandle::mouseMoveEvent(QMouseEvent *e)
{
    if (!(e->buttons() & Qt::LeftButton))
        return;
    const int pos = pick(parentWidget()->mapFromGlobal(e->globalPos())) - m_mouseOffset;
    if (opaqueResize())
        moveSplitter(pos);
    else
        m_splitter->setRubberBand(closestLegalPosition(pos));
}

void RVNSplitterHandle::mouseReleaseEvent(QMouseEvent *e)
{
    if (!opaqueResize() && e->button() == Qt::LeftButton) {
        const int pos = pick(parentWidget()->mapFromGlobal(e->globalPos())) - m_mouseOffset;
        m_splitter->setRubberBand(-1);
        moveSplitter(pos);
    }
    if (e->button() == Qt::LeftButton) {
        m_pressed = false;
        update();
    }
}

void RVNSplitterHandle::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    QStyleOption opt(0);
    opt.rect = contentsRect();
    opt.palette = palette();
    opt.state = m_orientation == Qt::Horizontal ? QStyle::State_Horizontal : QStyle::State_None;
    if (m_hover)
        opt.state |= QStyle::State_MouseOver;
    if (m_pressed)
        opt.state |= QStyle::State_Sunken;
    if (isEnabled())
        opt.state |= QStyle::State_Enabled;
    parentWidget()->style()->drawControl(QStyle::CE_Splitter, &opt, &p, m_splitter);
}

void RVNSplitterHandle::resizeEvent(QResizeEvent *e)
{
    // A handle of 0 or 1 pixel keeps a 5-pixel grab area: the margins widen it and only the
    // contents are painted.
    const bool tiny = m_splitter->handleWidth() <= 1;
    setAttribute(Qt::WA_MouseNoMask, tiny);
    if (tiny) {
        if (m_orientation == Qt::Horizontal)
            setContentsMargins(2, 0, 2, 0);
        else
            setContentsMargins(0, 2, 0, 2);
        setMask(QRegion(contentsRect()));
    }
    QWidget::resizeEvent(e);
}
