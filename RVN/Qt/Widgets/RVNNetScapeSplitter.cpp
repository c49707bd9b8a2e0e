/*
 * Folds and unfolds the target pane beside a handle, either by click or by drag. A click reaches
 * resetIndexLength through the handle's notifyIndex2TargetWidth, while a drag reaches
 * emitHandlerMoved through splitterMoved; both rewrite the pane sizes, and targetIsBefore tells
 * them which pane is the target. The collapsed length is copied into a handle when it is set up,
 * so later changes to the settings do not reach existing handles.
 */
#include "RVNNetScapeSplitter.h"

#include "RVNNetScapeSplitterHandle.h"

#include <QResizeEvent>
#include <QShowEvent>

RVNNetScapeSplitter::RVNNetScapeSplitter(QWidget *parent)
    : RVNSplitter(parent)
{
    setHandleWidth(10);
    connect(this, &RVNSplitter::splitterMoved, this, &RVNNetScapeSplitter::emitHandlerMoved);
}

RVNNetScapeSplitter::~RVNNetScapeSplitter() = default;

bool RVNNetScapeSplitter::targetIsBefore() const
{
    // With reverse 0 a horizontal splitter gives true (left pane) and a vertical one false (bottom
    // pane); reverse 1 swaps both.
    return (orientation() == Qt::Horizontal) == (m_settings.reverse == 0);
}

RVNSplitterHandle *RVNNetScapeSplitter::createHandle()
{
    return setUpHandle(new RVNNetScapeSplitterHandle(orientation(), this));
}

RVNNetScapeSplitterHandle *RVNNetScapeSplitter::setUpHandle(RVNNetScapeSplitterHandle *handle)
{
    handle->setCollapsedLength(qMax(0, m_settings.collapsedLength));
    connect(this, qOverload<QResizeEvent *>(&RVNNetScapeSplitter::resizeSignal), handle,
        qOverload<QResizeEvent *>(&RVNNetScapeSplitterHandle::adjustButtonPos));
    connect(this, qOverload<int>(&RVNNetScapeSplitter::resizeSignal), handle,
        qOverload<int>(&RVNNetScapeSplitterHandle::adjustButtonPos));
    connect(handle, &RVNNetScapeSplitterHandle::notifyIndex2TargetWidth, this, &RVNNetScapeSplitter::resetIndexLength);
    return handle;
}

void RVNNetScapeSplitter::resetIndexLength(RVNNetScapeSplitterHandle *handle, int targetLength)
{
    const int index = indexOf(handle);
    QList<int> lengths = sizes();
    // A handle needs a pane on each side, so index 0 is refused.
    if (index < 1 || index >= lengths.size())
        return;
    const int target = targetIsBefore() ? index - 1 : index;
    const int other = targetIsBefore() ? index : index - 1;
    const int collapsed = handle->collapsedLength();

    if (handle->mouseState() >= RVNNetScapeSplitterHandle::Dragged) {
        // The click followed a drag: only remember where the target was.
        if (m_settings.rememberLength)
            handle->setRestoreLength(qMax(collapsed, lengths[target]));
        return;
    }
    // The sum of the two panes is kept: sizes 200 and 300 with targetLength 12 give a diff of
    // -188, hence 12 and 488.
    const int diff = targetLength - lengths[target];
    // Asking for the collapsed length means folding, so the present length is saved before it is
    // overwritten.
    if (targetLength == collapsed && m_settings.rememberLength)
        handle->setRestoreLength(qMax(collapsed, lengths[target]));
    lengths[other] -= diff;
    lengths[target] = targetLength;
    setSizes(lengths);
}

void RVNNetScapeSplitter::emitHandlerMoved(int pos, int index)
{
    auto *h = qobject_cast<RVNNetScapeSplitterHandle *>(handle(index));
    if (!h)
        return;
    const int c = childrenCollapsible() ? 0 : h->collapsedLength();
    int farMin = 0;
    int farMax = 0;
    getRange(index, &farMin, &farMax);

    const bool before = targetIsBefore();
    // The zone reaches c pixels from the target's outer end; c is 0 when panes may collapse.
    const bool inFoldZone = before ? pos <= c : pos + c >= farMax;
    if (inFoldZone) {
        QList<int> lengths = sizes();
        if (before) {
            lengths[index - 1] = c;
            // The other pane pays for the snap: with c 12 and pos 8 it loses 4.
            lengths[index] -= c - pos;
        } else {
            lengths[index] = c;
            // Same on the far side: with c 12, farMax 494 and pos 490 the other pane loses 8.
            lengths[index - 1] -= c - farMax + pos;
        }
        setSizes(lengths);
        // This path bypasses the button's click handler, so flag and arrow are set here. The
        // restore length is left as it was.
        if (h->isExpanded()) {
            h->setExpanded(false);
            if (h->netScapeSplitter())
                h->applyDirection(false);
            h->update();
        }
    } else {
        if (!h->isExpanded()) {
            h->setExpanded(true);
            if (h->netScapeSplitter())
                h->applyDirection(true);
        }
        h->update();
    }
}

void RVNNetScapeSplitter::resizeEvent(QResizeEvent *e)
{
    // The handles place their buttons by the event's sizes, so they need not wait for the base
    // class.
    emit resizeSignal(e);
    RVNSplitter::resizeEvent(e);
}

void RVNNetScapeSplitter::showEvent(QShowEvent *e)
{
    RVNSplitter::showEvent(e);
    // The setup below runs once, and only with at most two panes.
    if (count() > 2 || !m_firstShowPending)
        return;

    // The handles run across the splitter: their length is the other dimension.
    emit resizeSignal(orientation() == Qt::Vertical ? width() : height());
    m_firstShowPending = false;

    const int length = orientation() == Qt::Horizontal ? width() : height();
    for (int i = 0; i < count(); ++i) {
        auto *h = qobject_cast<RVNNetScapeSplitterHandle *>(handle(i));
        if (!h || !h->isVisibleTo(this))
            continue;
        // A fixed length takes precedence over the ratio, even when it is too long and therefore
        // ignored. Length 400 with ratio 0.25 gives 100.
        const auto applyRestoreRule = [&] {
            if (m_settings.initialExpandedLength > 0) {
                if (m_settings.initialExpandedLength < length)
                    h->setRestoreLength(m_settings.initialExpandedLength);
            } else if (m_settings.initialExpandedRatio > 0 && m_settings.initialExpandedRatio < 1) {
                h->setRestoreLength(int(length * m_settings.initialExpandedRatio));
            }
        };
        if (m_settings.collapseAtFirstShow) {
            // Replaces the configured length for good, so later folds by click also go down to 0.
            h->setCollapsedLength(0);
            setChildrenCollapsible(true);
            applyRestoreRule();
            h->setExpanded(false);
            QList<int> lengths = sizes();
            if (lengths.size() == 2) {
                if (targetIsBefore()) {
                    lengths[1] += lengths[0];
                    lengths[0] = 0;
                } else {
                    lengths[0] += lengths[1];
                    lengths[1] = 0;
                }
                setSizes(lengths);
            }
        } else {
            applyRestoreRule();
        }
        // A new button points left or top whatever the settings say; this corrects it.
        if (h->netScapeSplitter())
            h->applyDirection(h->isExpanded());
    }
}
