#include "RVNSplitter.h"

#include "RVNSplitterHandle.h"
#include "RVNSplitter_p.h"

#include <QChildEvent>
#include <QEvent>
#include <QLayout>
#include <QScopedValueRollback>
#include <QStyle>

#include <algorithm>

// The box-layout distribution and smart minimum size of the toolkit's own layouts.
#include <QtWidgets/private/qlayoutengine_p.h>

namespace {

constexpr int WidgetSizeMax = 16777215; // the toolkit's largest widget size
// How far past the near end of its range a handle must be dragged before a neighbour
// collapses, at most (a smaller neighbour needs only its own length).
constexpr int collapseThreshold = 40;

int stretchAlong(const QWidget *widget, Qt::Orientation orientation)
{
    const QSizePolicy policy = widget->sizePolicy();
    return orientation == Qt::Horizontal ? policy.horizontalStretch() : policy.verticalStretch();
}

} // namespace

RVNSplitterLayoutStruct::~RVNSplitterLayoutStruct()
{
    delete handle;
}

// --- lengths ---------------------------------------------------------------------------------

int RVNSplitterPrivate::requestedLength(RVNSplitterLayoutStruct *pane)
{
    if (pane->sizer != -1)
        return pane->sizer;
    // Asked for the first time: the widget's hint, or its size when that was set explicitly
    // and is larger; a stretch factor above 1 multiplies it.
    QWidget *widget = pane->widget;
    const QSize hint = widget->sizeHint();
    const bool resizedLarger = widget->testAttribute(Qt::WA_Resized) && along(widget->size()) > along(hint);
    pane->sizer = !hint.isValid() || resizedLarger ? along(widget->size()) : along(hint);
    const int stretch = stretchAlong(widget, orientation);
    if (stretch > 1)
        pane->sizer *= stretch;
    return pane->sizer;
}

int RVNSplitterPrivate::handleLength(const RVNSplitterLayoutStruct *pane) const
{
    return along(pane->handle->sizeHint());
}

int RVNSplitterPrivate::smallestLength(const QWidget *widget) const
{
    return along(qSmartMinSize(widget));
}

int RVNSplitterPrivate::largestLength(const QWidget *widget) const
{
    return along(widget->maximumSize());
}

// --- panes -----------------------------------------------------------------------------------

RVNSplitterLayoutStruct *RVNSplitterPrivate::paneOf(const QObject *widget) const
{
    const auto found = std::find_if(
        panes.cbegin(), panes.cend(), [widget](const RVNSplitterLayoutStruct *pane) { return pane->widget == widget; });
    return found == panes.cend() ? nullptr : *found;
}

bool RVNSplitterPrivate::shouldShow(const QWidget *widget) const
{
    // A widget hidden on purpose stays hidden.
    return q->isVisible() && !(widget->isHidden() && widget->testAttribute(Qt::WA_WState_ExplicitShowHide));
}

void RVNSplitterPrivate::insertPane(int index, QWidget *widget, bool show)
{
    // The children the splitter adds here (the widget, its handle) are not new panes.
    QScopedValueRollback<bool> block(blockChildAdd, true);
    const bool showWidget = show && shouldShow(widget);
    if (widget->parentWidget() != q)
        widget->setParent(q);
    if (showWidget)
        widget->show();

    RVNSplitterLayoutStruct *pane = paneOf(widget);
    const int last = pane ? panes.size() - 1 : panes.size();
    if (index < 0 || index > last)
        index = last;
    if (pane) {
        panes.move(panes.indexOf(pane), index);
    } else {
        pane = new RVNSplitterLayoutStruct;
        pane->widget = widget;
        pane->handle = q->createHandle();
        pane->handle->setObjectName(QLatin1String("qt_splithandle_") + widget->objectName());
        widget->lower();
        panes.insert(index, pane);
        if (q->isVisible())
            pane->handle->show();
    }
    updateLimits(q->isVisible());
}

void RVNSplitterPrivate::rememberLengths()
{
    for (RVNSplitterLayoutStruct *pane : qAsConst(panes))
        pane->sizer = along(pane->rect.size());
}

// --- limits and layout -----------------------------------------------------------------------

void RVNSplitterPrivate::updateLimits(bool apply)
{
    // A handle leads its widget: none before the first shown widget, none before a hidden one.
    bool widgetBefore = false;
    for (RVNSplitterLayoutStruct *pane : qAsConst(panes)) {
        const bool hidden = pane->widget->isHidden();
        pane->handle->setHidden(!widgetBefore || hidden);
        widgetBefore = widgetBefore || !hidden;
    }
    // Something must show: with every shown widget collapsed, the first one opens again.
    const bool nothingOpen = std::none_of(panes.cbegin(), panes.cend(),
        [](const RVNSplitterLayoutStruct *pane) { return !pane->widget->isHidden() && !pane->collapsed; });
    if (nothingOpen) {
        for (RVNSplitterLayoutStruct *pane : qAsConst(panes)) {
            if (!pane->widget->isHidden()) {
                pane->collapsed = false;
                break;
            }
        }
    }

    const int frame = 2 * q->frameWidth();
    int minLength = frame;
    int maxLength = frame;
    int minThickness = frame;
    int maxThickness = WidgetSizeMax;
    bool anyShown = false;
    for (RVNSplitterLayoutStruct *pane : qAsConst(panes)) {
        const QWidget *widget = pane->widget;
        if (widget->isHidden())
            continue;
        anyShown = true;
        if (!pane->handle->isHidden()) {
            minLength += handleLength(pane);
            maxLength += handleLength(pane);
        }
        const QSize smallest = qSmartMinSize(widget);
        minLength += along(smallest);
        maxLength += largestLength(widget);
        minThickness = qMax(minThickness, across(smallest));
        if (across(widget->maximumSize()) > 0)
            maxThickness = qMin(maxThickness, across(widget->maximumSize()));
    }
    if (!anyShown && qobject_cast<RVNSplitter *>(q->parentWidget())) {
        // An empty pane of another splitter takes no room there.
        maxLength = 0;
        maxThickness = 0;
    } else if (!anyShown) {
        maxLength = WidgetSizeMax;
    }
    maxLength = qMin(maxLength, WidgetSizeMax);
    maxThickness = qMax(maxThickness, minThickness);

    if (!apply) {
        firstShow = true;
        return;
    }
    q->setMaximumSize(oriented(maxLength, maxThickness));
    if (q->isWindow())
        q->setMinimumSize(oriented(minLength, minThickness));
    layoutPanes();
    q->updateGeometry();
}

void RVNSplitterPrivate::layoutPanes(const QList<int> *pinned)
{
    // Without stretch factors every pane grows with the splitter; with some, only those.
    const bool anyStretch = std::any_of(panes.cbegin(), panes.cend(),
        [this](const RVNSplitterLayoutStruct *pane) { return stretchAlong(pane->widget, orientation) != 0; });

    // One item for each handle, followed by one for its widget.
    const int count = panes.size();
    QVector<QLayoutStruct> items(2 * count);
    for (int i = 0; i < count; ++i) {
        RVNSplitterLayoutStruct *pane = panes.at(i);
        QLayoutStruct &handle = items[2 * i];
        handle.init();
        if (pane->handle->isHidden()) {
            handle.maximumSize = 0;
        } else {
            handle.sizeHint = handle.minimumSize = handle.maximumSize = handleLength(pane);
            handle.empty = false;
        }

        QLayoutStruct &item = items[2 * i + 1];
        item.init();
        if (pane->widget->isHidden() || pane->collapsed) {
            item.maximumSize = 0;
            continue;
        }
        item.empty = false;
        item.minimumSize = smallestLength(pane->widget);
        item.maximumSize = largestLength(pane->widget);
        if (!anyStretch || stretchAlong(pane->widget, orientation) != 0) {
            // Grows from its smallest length, in proportion to its requested length.
            item.stretch = requestedLength(pane);
            item.sizeHint = item.minimumSize;
            item.expansive = true;
        } else {
            item.sizeHint = qMax(requestedLength(pane), item.minimumSize);
        }
        const int wanted = pinned ? pinned->value(i, 0) : 0;
        if (wanted >= 1 && wanted != item.sizeHint)
            item.sizeHint = item.minimumSize = wanted;
    }

    const QRect contents = q->contentsRect();
    qGeomCalc(items, 0, 2 * count, along(contents.topLeft()), along(contents.size()), 0);
    for (int i = 0; i < count; ++i)
        place(panes.at(i), items.at(2 * i + 1).pos, items.at(2 * i + 1).size, false);
}

void RVNSplitterPrivate::place(RVNSplitterLayoutStruct *pane, int pos, int length, bool mayCollapse)
{
    // Never before the splitter's start, never longer than the splitter itself.
    pos = qMax(pos, 0);
    length = qMin(length, along(q->size()));

    const QRect contents = q->contentsRect();
    QRect rect = horizontal() ? QRect(pos, contents.y(), length, contents.height())
                              : QRect(contents.x(), pos, contents.width(), length);
    pane->rect = rect;
    const bool mirrored = horizontal() && q->isRightToLeft();
    if (mirrored)
        rect.moveRight(contents.width() - rect.left());

    QWidget *widget = pane->widget;
    if (mayCollapse)
        pane->collapsed = length <= 0 && smallestLength(widget) > 0 && !widget->isHidden();
    // A collapsed pane stays shown, out of sight, so that its handle keeps its place.
    if (pane->collapsed)
        rect.moveTopLeft(QPoint(-rect.width() - 1, -rect.height() - 1));
    widget->setGeometry(rect);

    RVNSplitterHandle *handle = pane->handle;
    if (handle->isHidden())
        return;
    // The handle ends where the pane starts; its margins widen the grab area around it.
    const QSize hint = handle->sizeHint();
    const QMargins margins = handle->contentsMargins();
    if (horizontal()) {
        const int end = mirrored ? contents.width() - pos + hint.width() : pos;
        handle->setGeometry(end - hint.width() - margins.left(), contents.y(),
            hint.width() + margins.left() + margins.right(), contents.height());
    } else {
        handle->setGeometry(contents.x(), pos - hint.height() - margins.top(), contents.width(),
            hint.height() + margins.top() + margins.bottom());
    }
}

// --- moving a handle -------------------------------------------------------------------------

bool RVNSplitterPrivate::handleRange(int index, HandleRange *range) const
{
    const int count = panes.size();
    if (index <= 0 || index >= count)
        return false;

    // The nearest shown pane on each side may collapse, giving up its smallest length.
    int nearBefore = index - 1;
    while (nearBefore >= 0 && panes.at(nearBefore)->widget->isHidden())
        --nearBefore;
    int nearAfter = index;
    while (nearAfter < count && panes.at(nearAfter)->widget->isHidden())
        ++nearAfter;
    const auto collapsibleLength = [this](int i) {
        return i >= 0 && i < panes.size() && childrenCollapsible ? smallestLength(panes.at(i)->widget) : 0;
    };
    const int foldBefore = collapsibleLength(nearBefore);
    const int foldAfter = collapsibleLength(nearAfter);

    // What the panes on each side need at least and take at most, handles included; a
    // collapsed pane needs nothing unless it is the nearest one, which may open again.
    int minBefore = 0;
    int maxBefore = 0;
    int minAfter = 0;
    int maxAfter = 0;
    for (int i = 0; i < count; ++i) {
        const RVNSplitterLayoutStruct *pane = panes.at(i);
        if (pane->widget->isHidden())
            continue;
        const bool before = i < index;
        int &least = before ? minBefore : minAfter;
        int &most = before ? maxBefore : maxAfter;
        const int handle = pane->handle->isHidden() ? 0 : handleLength(pane);
        least += handle;
        most += handle + largestLength(pane->widget);
        if (!pane->collapsed || i == (before ? nearBefore : nearAfter))
            least += smallestLength(pane->widget);
    }

    const QRect contents = q->contentsRect();
    const int length = along(contents.size());
    const int origin = along(contents.topLeft());
    range->min = origin + qMax(minBefore, length - maxAfter);
    range->max = origin + qMin(maxBefore, length - minAfter);
    range->farMin = minBefore - foldBefore >= length - maxAfter ? range->min - foldBefore : range->min;
    range->farMax = maxBefore >= length - minAfter + foldAfter ? range->max + foldAfter : range->max;
    return true;
}

int RVNSplitterPrivate::snap(int pos, const HandleRange &range) const
{
    if (pos >= range.min && pos <= range.max)
        return pos;
    // Past half of the neighbour's length, and past the threshold where the neighbour is
    // longer, the neighbour collapses; short of that the handle stops at the near end.
    // In a splitter too small for its panes min may lie beyond max: below min counts first.
    const bool forward = pos >= range.min;
    const int nearEnd = forward ? range.max : range.min;
    const int farEnd = forward ? range.farMax : range.farMin;
    const int past = forward ? pos - nearEnd : nearEnd - pos;
    const int room = forward ? farEnd - nearEnd : nearEnd - farEnd;
    return past > room / 2 && past >= qMin(collapseThreshold, room) ? farEnd : nearEnd;
}

void RVNSplitterPrivate::planSide(int index, int step, int edge, bool mayCollapse, QVector<Span> &plan) const
{
    const bool backwards = step < 0;
    for (int i = index; i >= 0 && i < panes.size(); i += step, mayCollapse = childrenCollapsible) {
        const RVNSplitterLayoutStruct *pane = panes.at(i);
        if (pane->widget->isHidden())
            continue;
        const int handle = pane->handle->isHidden() ? 0 : handleLength(pane);
        int length
            = backwards ? edge - along(pane->rect.topLeft()) : along(pane->rect.bottomRight()) + 1 - edge - handle;
        if (length > 0 || (!pane->collapsed && !mayCollapse))
            length = qMax(qMin(length, largestLength(pane->widget)), smallestLength(pane->widget));
        else
            length = 0;
        if (backwards) {
            plan[i] = {edge - length, length};
            edge -= length + handle;
        } else {
            plan[i] = {edge + handle, length};
            edge += handle + length;
        }
    }
}

// --- splitter --------------------------------------------------------------------------------

RVNSplitter::RVNSplitter(QWidget *parent)
    : QFrame(parent)
    , d(new RVNSplitterPrivate(this))
{
    setSizePolicy(QSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred));
    // Not the caller's policy: a later orientation change may transpose it.
    setAttribute(Qt::WA_WState_OwnSizePolicy, false);
}

RVNSplitter::~RVNSplitter()
{
    delete d->rubberBand;
    // Out of the list before deletion: a handle's removal event looks through the list.
    while (!d->panes.isEmpty())
        delete d->panes.takeFirst();
}

RVNSplitterHandle *RVNSplitter::createHandle()
{
    return new RVNSplitterHandle(d->orientation, this);
}

void RVNSplitter::addWidget(QWidget *widget)
{
    d->insertPane(d->panes.size(), widget, true);
}

int RVNSplitter::count() const
{
    return d->panes.size();
}

int RVNSplitter::indexOf(QWidget *w) const
{
    for (int i = 0; i < d->panes.size(); ++i) {
        if (d->panes.at(i)->widget == w || d->panes.at(i)->handle == w)
            return i;
    }
    return -1;
}

RVNSplitterHandle *RVNSplitter::handle(int index) const
{
    return index >= 0 && index < d->panes.size() ? d->panes.at(index)->handle : nullptr;
}

QList<int> RVNSplitter::sizes() const
{
    ensurePolished();
    QList<int> lengths;
    lengths.reserve(d->panes.size());
    for (const RVNSplitterLayoutStruct *pane : qAsConst(d->panes))
        lengths.append(d->along(pane->rect.size()));
    return lengths;
}

void RVNSplitter::setSizes(const QList<int> &sizes)
{
    for (int i = 0; i < d->panes.size(); ++i) {
        RVNSplitterLayoutStruct *pane = d->panes.at(i);
        // No value, or a negative one, asks for 0: collapse where allowed, else the least.
        const int wanted = qMax(sizes.value(i, 0), 0);
        const int smallest = d->smallestLength(pane->widget);
        pane->collapsed = wanted == 0 && d->childrenCollapsible && smallest > 0;
        pane->sizer = pane->collapsed ? 0 : qMax(wanted, smallest);
    }
    d->layoutPanes(&sizes);
}

void RVNSplitter::setStretchFactor(int index, int stretch)
{
    if (index < 0 || index >= d->panes.size())
        return;
    QWidget *widget = d->panes.at(index)->widget;
    QSizePolicy policy = widget->sizePolicy();
    policy.setHorizontalStretch(stretch);
    policy.setVerticalStretch(stretch);
    widget->setSizePolicy(policy);
}

Qt::Orientation RVNSplitter::orientation() const
{
    return d->orientation;
}

void RVNSplitter::setOrientation(Qt::Orientation orientation)
{
    if (d->orientation == orientation)
        return;
    // The default policy turns with the splitter; one the caller set stays as it is.
    if (!testAttribute(Qt::WA_WState_OwnSizePolicy)) {
        setSizePolicy(sizePolicy().transposed());
        setAttribute(Qt::WA_WState_OwnSizePolicy, false);
    }
    d->orientation = orientation;
    for (RVNSplitterLayoutStruct *pane : qAsConst(d->panes))
        pane->handle->setOrientation(orientation);
    d->updateLimits(isVisible());
}

bool RVNSplitter::opaqueResize() const
{
    return d->opaque;
}

void RVNSplitter::setOpaqueResize(bool opaque)
{
    d->opaque = opaque;
}

bool RVNSplitter::childrenCollapsible() const
{
    return d->childrenCollapsible;
}

void RVNSplitter::setChildrenCollapsible(bool collapsible)
{
    d->childrenCollapsible = collapsible;
}

int RVNSplitter::handleWidth() const
{
    return d->handleWidth >= 0 ? d->handleWidth : style()->pixelMetric(QStyle::PM_SplitterWidth, nullptr, this);
}

void RVNSplitter::setHandleWidth(int width)
{
    d->handleWidth = width;
    d->updateLimits(isVisible());
}

void RVNSplitter::getRange(int index, int *min, int *max) const
{
    RVNSplitterPrivate::HandleRange range;
    if (!d->handleRange(index, &range))
        return;
    if (min)
        *min = range.farMin;
    if (max)
        *max = range.farMax;
}

QSize RVNSplitter::sizeHint() const
{
    ensurePolished();
    int length = 0;
    int thickness = 0;
    for (const RVNSplitterLayoutStruct *pane : qAsConst(d->panes)) {
        const QSize hint = pane->widget->isHidden() ? QSize() : pane->widget->sizeHint();
        if (hint.isValid()) {
            length += d->along(hint);
            thickness = qMax(thickness, d->across(hint));
        }
    }
    return d->oriented(length, thickness);
}

QSize RVNSplitter::minimumSizeHint() const
{
    ensurePolished();
    int length = 0;
    int thickness = 0;
    const auto add = [&](const QSize &size) {
        if (size.isValid()) {
            length += d->along(size);
            thickness = qMax(thickness, d->across(size));
        }
    };
    for (const RVNSplitterLayoutStruct *pane : qAsConst(d->panes)) {
        if (pane->widget->isHidden())
            continue;
        add(qSmartMinSize(pane->widget));
        if (!pane->handle->isHidden())
            add(pane->handle->sizeHint());
    }
    return d->oriented(length, thickness);
}

bool RVNSplitter::event(QEvent *e)
{
    switch (e->type()) {
    case QEvent::Hide: d->firstShow = true; break;
    case QEvent::Show:
        // Only the first Show after construction or a Hide lays out again.
        if (d->firstShow) {
            d->firstShow = false;
            d->updateLimits(isVisible());
        }
        break;
    case QEvent::HideToParent:
    case QEvent::ShowToParent:
    case QEvent::LayoutRequest: d->updateLimits(isVisible()); break;
    default: break;
    }
    return QFrame::event(e);
}

void RVNSplitter::childEvent(QChildEvent *c)
{
    QObject *child = c->child();
    if (!child->isWidgetType()) {
        if (c->type() == QEvent::ChildAdded && qobject_cast<QLayout *>(child))
            qWarning("Adding a QLayout to a RVNSplitter is not supported.");
        return;
    }
    if (c->removed()) {
        // The child may be half destroyed (no longer a QWidget): it is only compared.
        if (RVNSplitterLayoutStruct *pane = d->paneOf(child)) {
            d->panes.removeOne(pane);
            delete pane;
            d->updateLimits(isVisible());
        }
        return;
    }
    auto *widget = static_cast<QWidget *>(child);
    if (c->added()) {
        if (!d->blockChildAdd && !widget->isWindow() && !d->paneOf(widget))
            d->insertPane(d->panes.size(), widget, false);
    } else if (c->polished()) {
        if (!d->blockChildAdd && !widget->isWindow() && d->shouldShow(widget))
            widget->show();
    }
}

void RVNSplitter::resizeEvent(QResizeEvent *e)
{
    d->layoutPanes();
    QFrame::resizeEvent(e);
}

void RVNSplitter::changeEvent(QEvent *e)
{
    if (e->type() == QEvent::StyleChange)
        d->updateLimits(isVisible());
    QFrame::changeEvent(e);
}

void RVNSplitter::moveSplitter(int pos, int index)
{
    RVNSplitterPrivate::HandleRange range;
    if (!d->handleRange(index, &range))
        return;
    pos = d->snap(pos, range);
    const int oldPos = d->along(d->panes.at(index)->rect.topLeft());

    // Both sides follow the handle; past the range the neighbour on that side may collapse.
    QVector<RVNSplitterPrivate::Span> plan(d->panes.size());
    const bool collapsible = d->childrenCollapsible;
    d->planSide(index, +1, pos, collapsible && pos > range.max, plan);
    d->planSide(index - 1, -1, pos, collapsible && pos < range.min, plan);

    // The side that shrinks is placed first, so that no pane overlaps its neighbour.
    const int count = d->panes.size();
    for (int n = 0; n < count; ++n) {
        const int i = pos < oldPos ? n : count - 1 - n;
        RVNSplitterLayoutStruct *pane = d->panes.at(i);
        if (!pane->widget->isHidden())
            d->place(pane, plan.at(i).pos, plan.at(i).length, true);
    }
    d->rememberLengths();
    emit splitterMoved(pos, index);
}

void RVNSplitter::setRubberBand(int pos)
{
    if (pos < 0) {
        if (d->rubberBand)
            d->rubberBand->deleteLater();
        return;
    }
    if (!d->rubberBand) {
        QScopedValueRollback<bool> block(d->blockChildAdd, true);
        d->rubberBand = new QRubberBand(QRubberBand::Line, this);
        d->rubberBand->setObjectName(QStringLiteral("qt_rubberband"));
    }
    // A 6-pixel line centred on the handle's middle.
    const int lineWidth = 6;
    const int start = pos + handleWidth() / 2 - lineWidth / 2;
    const QRect contents = contentsRect();
    d->rubberBand->setGeometry(d->horizontal() ? QRect(start, contents.y(), lineWidth, contents.height())
                                               : QRect(contents.x(), start, contents.width(), lineWidth));
    d->rubberBand->show();
}

int RVNSplitter::closestLegalPosition(int pos, int index) const
{
    RVNSplitterPrivate::HandleRange range;
    return d->handleRange(index, &range) ? d->snap(pos, range) : pos;
}
