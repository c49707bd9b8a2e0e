#include "RVNSplitter.h"

#include "RVNSplitterHandle.h"
#include "RVNSplitter_p.h"

#include <QChildEvent>
#include <QEvent>
#include <QLayout>
#include <QScopedValueRollback>
#include <QStyle>
#include <QVarLengthArray>

// The box-layout distribution and smart minimum size of the toolkit's own layouts.
#include <QtWidgets/private/qlayoutengine_p.h>

namespace {
constexpr int WidgetSizeMax = 16777215; // the toolkit's largest widget size
}

RVNSplitterLayoutStruct::~RVNSplitterLayoutStruct()
{
    delete handle;
}

int RVNSplitterLayoutStruct::widgetLength(Qt::Orientation orientation)
{
    const auto pick = [orientation](const QSize &s) { return orientation == Qt::Horizontal ? s.width() : s.height(); };
    if (sizer == -1) {
        const QSize hint = widget->sizeHint();
        const int hinted = pick(hint);
        const int real = pick(widget->size());
        if (!hint.isValid() || (widget->testAttribute(Qt::WA_Resized) && real > hinted))
            sizer = real;
        else
            sizer = hinted;
        const QSizePolicy p = widget->sizePolicy();
        const int stretch = orientation == Qt::Horizontal ? p.horizontalStretch() : p.verticalStretch();
        if (stretch > 1)
            sizer *= stretch;
    }
    return sizer;
}

int RVNSplitterLayoutStruct::handleLength(Qt::Orientation orientation) const
{
    const QSize s = handle->sizeHint();
    return orientation == Qt::Horizontal ? s.width() : s.height();
}

bool RVNSplitterPrivate::collapsible(const RVNSplitterLayoutStruct *s) const
{
    if (s->collapsible != RVNSplitterLayoutStruct::Default)
        return s->collapsible == RVNSplitterLayoutStruct::Always;
    return childrenCollapsible;
}

bool RVNSplitterPrivate::collapsible(int index) const
{
    return (index < 0 || index >= list.size()) ? true : collapsible(list.at(index));
}

void RVNSplitterPrivate::recalc(bool update)
{
    const int n = list.count();
    // Handles before the first visible widget and in front of hidden widgets are hidden.
    bool first = true;
    bool allInvisible = n != 0;
    for (RVNSplitterLayoutStruct *s : qAsConst(list)) {
        const bool widgetHidden = s->widget->isHidden();
        if (allInvisible && !widgetHidden && !s->collapsed)
            allInvisible = false;
        s->handle->setHidden(first || widgetHidden);
        if (!widgetHidden)
            first = false;
    }
    if (allInvisible) {
        for (RVNSplitterLayoutStruct *s : qAsConst(list)) {
            if (!s->widget->isHidden()) {
                s->collapsed = false;
                break;
            }
        }
    }

    const int fi = 2 * q->frameWidth();
    int maxl = fi;
    int minl = fi;
    int maxt = WidgetSizeMax;
    int mint = fi;
    bool empty = true;
    for (RVNSplitterLayoutStruct *s : qAsConst(list)) {
        if (s->widget->isHidden())
            continue;
        empty = false;
        if (!s->handle->isHidden()) {
            minl += s->handleLength(orientation);
            maxl += s->handleLength(orientation);
        }
        const QSize minS = qSmartMinSize(s->widget);
        minl += pick(minS);
        maxl += pick(s->widget->maximumSize());
        mint = qMax(mint, trans(minS));
        const int tm = trans(s->widget->maximumSize());
        if (tm > 0)
            maxt = qMin(maxt, tm);
    }

    if (empty) {
        if (qobject_cast<RVNSplitter *>(q->parentWidget()))
            maxl = maxt = 0; // an empty pane of another splitter takes no room
        else
            maxl = WidgetSizeMax;
    } else {
        maxl = qMin(maxl, WidgetSizeMax);
    }
    if (maxt < mint)
        maxt = mint;

    if (update) {
        if (orientation == Qt::Horizontal) {
            q->setMaximumSize(maxl, maxt);
            if (q->isWindow())
                q->setMinimumSize(minl, mint);
        } else {
            q->setMaximumSize(maxt, maxl);
            if (q->isWindow())
                q->setMinimumSize(mint, minl);
        }
        doResize();
        q->updateGeometry();
    } else {
        firstShow = true;
    }
}

void RVNSplitterPrivate::doResize(const QList<int> *requested)
{
    const QRect r = q->contentsRect();
    const int n = list.count();
    QVector<QLayoutStruct> a(n * 2);
    for (QLayoutStruct &item : a)
        item.init();

    bool noStretchFactorsSet = true;
    for (const RVNSplitterLayoutStruct *s : qAsConst(list)) {
        const QSizePolicy p = s->widget->sizePolicy();
        if ((orientation == Qt::Horizontal ? p.horizontalStretch() : p.verticalStretch()) != 0) {
            noStretchFactorsSet = false;
            break;
        }
    }

    for (int i = 0; i < n; ++i) {
        RVNSplitterLayoutStruct *s = list.at(i);
        QLayoutStruct &h = a[2 * i];
        if (s->handle->isHidden()) {
            h.maximumSize = 0;
        } else {
            h.sizeHint = h.minimumSize = h.maximumSize = s->handleLength(orientation);
            h.empty = false;
        }

        QLayoutStruct &w = a[2 * i + 1];
        if (s->widget->isHidden() || s->collapsed) {
            w.maximumSize = 0;
            continue;
        }
        w.minimumSize = pick(qSmartMinSize(s->widget));
        w.maximumSize = pick(s->widget->maximumSize());
        w.empty = false;
        bool stretch = noStretchFactorsSet;
        if (!stretch) {
            const QSizePolicy p = s->widget->sizePolicy();
            stretch = (orientation == Qt::Horizontal ? p.horizontalStretch() : p.verticalStretch()) != 0;
        }
        if (stretch) {
            w.stretch = s->widgetLength(orientation);
            w.sizeHint = w.minimumSize;
            w.expansive = true;
        } else {
            w.sizeHint = qMax(s->widgetLength(orientation), w.minimumSize);
        }
        // Sizes handed to setSizes win over the minimum for this pass.
        if (requested && i < requested->size()) {
            const int wanted = requested->at(i);
            if (wanted >= 1 && wanted != w.sizeHint) {
                w.sizeHint = wanted;
                w.minimumSize = wanted;
            }
        }
    }

    qGeomCalc(a, 0, n * 2, pick(r.topLeft()), pick(r.size()), 0);

    for (int i = 0; i < n; ++i)
        setGeo(list.at(i), a[2 * i + 1].pos, a[2 * i + 1].size, false);
}

void RVNSplitterPrivate::storeSizes()
{
    for (RVNSplitterLayoutStruct *s : qAsConst(list))
        s->sizer = pick(s->rect.size());
}

int RVNSplitterPrivate::findWidgetJustBeforeOrJustAfter(int index, int delta, int &collapsibleSize) const
{
    if (delta < 0)
        index += delta;
    do {
        QWidget *w = list.at(index)->widget;
        if (!w->isHidden()) {
            if (collapsible(list.at(index)))
                collapsibleSize = pick(qSmartMinSize(w));
            return index;
        }
        index += delta;
    } while (index >= 0 && index < list.count());
    return -1;
}

void RVNSplitterPrivate::addContribution(int index, int *min, int *max, bool mayCollapse) const
{
    RVNSplitterLayoutStruct *s = list.at(index);
    if (s->widget->isHidden())
        return;
    if (!s->handle->isHidden()) {
        *min += s->handleLength(orientation);
        *max += s->handleLength(orientation);
    }
    if (mayCollapse || !s->collapsed)
        *min += pick(qSmartMinSize(s->widget));
    *max += pick(s->widget->maximumSize());
}

void RVNSplitterPrivate::getRange(int index, int *farMin, int *min, int *max, int *farMax) const
{
    const int n = list.count();
    if (index <= 0 || index >= n)
        return;

    int collapsibleSizeBefore = 0;
    const int idJustBefore = findWidgetJustBeforeOrJustAfter(index, -1, collapsibleSizeBefore);
    int collapsibleSizeAfter = 0;
    const int idJustAfter = findWidgetJustBeforeOrJustAfter(index, +1, collapsibleSizeAfter);

    int minBefore = 0;
    int minAfter = 0;
    int maxBefore = 0;
    int maxAfter = 0;
    for (int i = 0; i < index; ++i)
        addContribution(i, &minBefore, &maxBefore, i == idJustBefore);
    for (int i = index; i < n; ++i)
        addContribution(i, &minAfter, &maxAfter, i == idJustAfter);

    const QRect r = q->contentsRect();
    const int length = pick(r.size());
    const int origin = pick(r.topLeft());
    const int minVal = origin + qMax(minBefore, length - maxAfter);
    const int maxVal = origin + qMin(maxBefore, length - minAfter);
    int farMinVal = minVal;
    if (minBefore - collapsibleSizeBefore >= length - maxAfter)
        farMinVal -= collapsibleSizeBefore;
    int farMaxVal = maxVal;
    if (length - (minAfter - collapsibleSizeAfter) <= maxBefore)
        farMaxVal += collapsibleSizeAfter;

    if (farMin)
        *farMin = farMinVal;
    if (min)
        *min = minVal;
    if (max)
        *max = maxVal;
    if (farMax)
        *farMax = farMaxVal;
}

int RVNSplitterPrivate::adjustPos(int pos, int index, int *farMin, int *min, int *max, int *farMax) const
{
    const int threshold = 40;
    getRange(index, farMin, min, max, farMax);
    if (pos >= *min) {
        if (pos <= *max)
            return pos;
        const int delta = pos - *max;
        const int width = *farMax - *max;
        return (delta > width / 2 && delta >= qMin(threshold, width)) ? *farMax : *max;
    }
    const int delta = *min - pos;
    const int width = *min - *farMin;
    return (delta > width / 2 && delta >= qMin(threshold, width)) ? *farMin : *min;
}

void RVNSplitterPrivate::setGeo(RVNSplitterLayoutStruct *s, int p, int size, bool allowCollapse)
{
    // Never left of or above the splitter, never longer than the splitter itself.
    p = qMax(p, 0);
    size = qMin(size, pick(q->rect().size()));

    QWidget *w = s->widget;
    const QRect contents = q->contentsRect();
    QRect r;
    if (orientation == Qt::Horizontal)
        r.setRect(p, contents.y(), size, contents.height());
    else
        r.setRect(contents.x(), p, contents.width(), size);
    s->rect = r;

    if (orientation == Qt::Horizontal && q->isRightToLeft())
        r.moveRight(contents.width() - r.left());

    if (allowCollapse)
        s->collapsed = size <= 0 && pick(qSmartMinSize(w)) > 0 && !w->isHidden();

    // A collapsed pane stays shown, out of sight, so that its handle stays where it is.
    if (s->collapsed)
        r.moveTopLeft(QPoint(-r.width() - 1, -r.height() - 1));
    w->setGeometry(r);

    if (!s->handle->isHidden()) {
        RVNSplitterHandle *h = s->handle;
        const QSize hs = h->sizeHint();
        const QMargins m = h->contentsMargins();
        if (orientation == Qt::Horizontal) {
            if (q->isRightToLeft())
                p = contents.width() - p + hs.width();
            h->setGeometry(
                p - hs.width() - m.left(), contents.y(), hs.width() + m.left() + m.right(), contents.height());
        } else {
            h->setGeometry(
                contents.x(), p - hs.height() - m.top(), contents.width(), hs.height() + m.top() + m.bottom());
        }
    }
}

void RVNSplitterPrivate::doMove(
    bool backwards, int hPos, int index, int delta, bool mayCollapse, int *positions, int *widths)
{
    if (index < 0 || index >= list.count())
        return;
    RVNSplitterLayoutStruct *s = list.at(index);
    QWidget *w = s->widget;
    const int nextId = backwards ? index - delta : index + delta;

    if (w->isHidden()) {
        doMove(backwards, hPos, nextId, delta, collapsible(nextId), positions, widths);
        return;
    }
    const int hs = s->handle->isHidden() ? 0 : s->handleLength(orientation);
    int ws = backwards ? hPos - pick(s->rect.topLeft()) : pick(s->rect.bottomRight()) - hPos - hs + 1;
    if (ws > 0 || (!s->collapsed && !mayCollapse)) {
        ws = qMin(ws, pick(w->maximumSize()));
        ws = qMax(ws, pick(qSmartMinSize(w)));
    } else {
        ws = 0;
    }
    positions[index] = backwards ? hPos - ws : hPos + hs;
    widths[index] = ws;
    doMove(
        backwards, backwards ? hPos - ws - hs : hPos + hs + ws, nextId, delta, collapsible(nextId), positions, widths);
}

void RVNSplitterPrivate::setSizesHelper(const QList<int> &sizes)
{
    for (int i = 0; i < list.size(); ++i) {
        RVNSplitterLayoutStruct *s = list.at(i);
        s->collapsed = false;
        s->sizer = qMax(sizes.value(i), 0);
        const int smartMin = pick(qSmartMinSize(s->widget));
        if (s->sizer == 0) {
            if (collapsible(s) && smartMin > 0)
                s->collapsed = true;
            else
                s->sizer = smartMin;
        } else if (s->sizer < smartMin) {
            s->sizer = smartMin;
        }
    }
    doResize(&sizes);
}

RVNSplitterLayoutStruct *RVNSplitterPrivate::findWidget(QWidget *w) const
{
    for (RVNSplitterLayoutStruct *s : list) {
        if (s->widget == w)
            return s;
    }
    return nullptr;
}

bool RVNSplitterPrivate::shouldShowWidget(const QWidget *w) const
{
    return q->isVisible() && !(w->isHidden() && w->testAttribute(Qt::WA_WState_ExplicitShowHide));
}

void RVNSplitterPrivate::insertWidgetHelper(int index, QWidget *widget, bool show)
{
    QScopedValueRollback<bool> block(blockChildAdd, true);
    const bool needShow = show && shouldShowWidget(widget);
    if (widget->parentWidget() != q)
        widget->setParent(q);
    if (needShow)
        widget->show();
    insertWidget(index, widget);
    recalc(q->isVisible());
}

RVNSplitterLayoutStruct *RVNSplitterPrivate::insertWidget(int index, QWidget *w)
{
    RVNSplitterLayoutStruct *sls = nullptr;
    int i = 0;
    int last = list.count();
    for (; i < list.size(); ++i) {
        if (list.at(i)->widget == w) {
            sls = list.at(i);
            --last;
            break;
        }
    }
    if (index < 0 || index > last)
        index = last;

    if (sls) {
        list.move(i, index);
        return sls;
    }
    sls = new RVNSplitterLayoutStruct;
    RVNSplitterHandle *handle = q->createHandle();
    handle->setObjectName(QLatin1String("qt_splithandle_") + w->objectName());
    sls->handle = handle;
    sls->widget = w;
    w->lower();
    list.insert(index, sls);
    if (q->isVisible())
        handle->show();
    return sls;
}

RVNSplitter::RVNSplitter(QWidget *parent)
    : QFrame(parent)
    , d(new RVNSplitterPrivate(this))
{
    QSizePolicy sp(QSizePolicy::Expanding, QSizePolicy::Preferred);
    setSizePolicy(sp);
    // Not the caller's policy: a later orientation change may transpose it.
    setAttribute(Qt::WA_WState_OwnSizePolicy, false);
}

RVNSplitter::~RVNSplitter()
{
    delete d->rubberBand;
    while (!d->list.isEmpty())
        delete d->list.takeFirst();
}

RVNSplitterHandle *RVNSplitter::createHandle()
{
    return new RVNSplitterHandle(d->orientation, this);
}

void RVNSplitter::addWidget(QWidget *widget)
{
    d->insertWidgetHelper(d->list.count(), widget, true);
}

int RVNSplitter::count() const
{
    return d->list.count();
}

int RVNSplitter::indexOf(QWidget *w) const
{
    for (int i = 0; i < d->list.size(); ++i) {
        const RVNSplitterLayoutStruct *s = d->list.at(i);
        if (s->widget == w || s->handle == w)
            return i;
    }
    return -1;
}

RVNSplitterHandle *RVNSplitter::handle(int index) const
{
    if (index < 0 || index >= d->list.size())
        return nullptr;
    return d->list.at(index)->handle;
}

QList<int> RVNSplitter::sizes() const
{
    ensurePolished();
    QList<int> list;
    list.reserve(d->list.size());
    for (const RVNSplitterLayoutStruct *s : qAsConst(d->list))
        list.append(d->pick(s->rect.size()));
    return list;
}

void RVNSplitter::setSizes(const QList<int> &sizes)
{
    d->setSizesHelper(sizes);
}

void RVNSplitter::setStretchFactor(int index, int stretch)
{
    if (index < 0 || index >= d->list.size())
        return;
    QWidget *w = d->list.at(index)->widget;
    QSizePolicy sp = w->sizePolicy();
    sp.setHorizontalStretch(stretch);
    sp.setVerticalStretch(stretch);
    w->setSizePolicy(sp);
}

Qt::Orientation RVNSplitter::orientation() const
{
    return d->orientation;
}

void RVNSplitter::setOrientation(Qt::Orientation orientation)
{
    if (d->orientation == orientation)
        return;
    if (!testAttribute(Qt::WA_WState_OwnSizePolicy)) {
        setSizePolicy(sizePolicy().transposed());
        setAttribute(Qt::WA_WState_OwnSizePolicy, false);
    }
    d->orientation = orientation;
    for (RVNSplitterLayoutStruct *s : qAsConst(d->list))
        s->handle->setOrientation(orientation);
    d->recalc(isVisible());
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
    if (d->handleWidth >= 0)
        return d->handleWidth;
    return style()->pixelMetric(QStyle::PM_SplitterWidth, nullptr, this);
}

void RVNSplitter::setHandleWidth(int width)
{
    d->handleWidth = width;
    d->recalc(isVisible());
}

void RVNSplitter::getRange(int index, int *min, int *max) const
{
    d->getRange(index, min, nullptr, nullptr, max);
}

QSize RVNSplitter::sizeHint() const
{
    ensurePolished();
    int l = 0;
    int t = 0;
    for (const RVNSplitterLayoutStruct *s : qAsConst(d->list)) {
        if (s->widget->isHidden())
            continue;
        const QSize hint = s->widget->sizeHint();
        if (hint.isValid()) {
            l += d->pick(hint);
            t = qMax(t, d->trans(hint));
        }
    }
    return d->orientation == Qt::Horizontal ? QSize(l, t) : QSize(t, l);
}

QSize RVNSplitter::minimumSizeHint() const
{
    ensurePolished();
    int l = 0;
    int t = 0;
    for (const RVNSplitterLayoutStruct *s : qAsConst(d->list)) {
        if (s->widget->isHidden())
            continue;
        const QSize widgetSize = qSmartMinSize(s->widget);
        if (widgetSize.isValid()) {
            l += d->pick(widgetSize);
            t = qMax(t, d->trans(widgetSize));
        }
        if (s->handle->isHidden())
            continue;
        const QSize handleSize = s->handle->sizeHint();
        if (handleSize.isValid()) {
            l += d->pick(handleSize);
            t = qMax(t, d->trans(handleSize));
        }
    }
    return d->orientation == Qt::Horizontal ? QSize(l, t) : QSize(t, l);
}

bool RVNSplitter::event(QEvent *e)
{
    switch (e->type()) {
    case QEvent::Hide: d->firstShow = true; break;
    case QEvent::Show:
        if (!d->firstShow)
            break;
        d->firstShow = false;
        Q_FALLTHROUGH();
    case QEvent::HideToParent:
    case QEvent::ShowToParent:
    case QEvent::LayoutRequest: d->recalc(isVisible()); break;
    default: break;
    }
    return QFrame::event(e);
}

void RVNSplitter::childEvent(QChildEvent *c)
{
    if (!c->child()->isWidgetType()) {
        if (c->type() == QEvent::ChildAdded && qobject_cast<QLayout *>(c->child()))
            qWarning("Adding a QLayout to a RVNSplitter is not supported.");
        return;
    }
    if (c->added()) {
        auto *w = static_cast<QWidget *>(c->child());
        if (!d->blockChildAdd && !w->isWindow() && !d->findWidget(w))
            d->insertWidgetHelper(d->list.count(), w, false);
    } else if (c->polished()) {
        auto *w = static_cast<QWidget *>(c->child());
        if (!d->blockChildAdd && !w->isWindow() && d->shouldShowWidget(w))
            w->show();
    } else if (c->type() == QEvent::ChildRemoved) {
        for (int i = 0; i < d->list.size(); ++i) {
            RVNSplitterLayoutStruct *s = d->list.at(i);
            if (s->widget == c->child()) {
                d->list.removeAt(i);
                delete s;
                d->recalc(isVisible());
                return;
            }
        }
    }
}

void RVNSplitter::resizeEvent(QResizeEvent *e)
{
    d->doResize();
    QFrame::resizeEvent(e);
}

void RVNSplitter::changeEvent(QEvent *e)
{
    if (e->type() == QEvent::StyleChange)
        d->recalc(isVisible());
    QFrame::changeEvent(e);
}

void RVNSplitter::moveSplitter(int pos, int index)
{
    RVNSplitterLayoutStruct *s = d->list.at(index);
    int farMin;
    int min;
    int max;
    int farMax;
    pos = d->adjustPos(pos, index, &farMin, &min, &max, &farMax);
    const int oldP = d->pick(s->rect.topLeft());

    const int count = d->list.count();
    QVarLengthArray<int, 32> positions(count);
    QVarLengthArray<int, 32> widths(count);
    d->doMove(false, pos, index, +1, d->collapsible(s) && pos > max, positions.data(), widths.data());
    d->doMove(true, pos, index - 1, +1, d->collapsible(index - 1) && pos < min, positions.data(), widths.data());

    // Widgets on the side that shrinks are placed first, so none overlaps its neighbour.
    const bool upLeft = pos < oldP;
    for (int i = upLeft ? 0 : count - 1; i >= 0 && i < count; i += upLeft ? 1 : -1) {
        RVNSplitterLayoutStruct *sls = d->list.at(i);
        if (!sls->widget->isHidden())
            d->setGeo(sls, positions[i], widths[i], true);
    }
    d->storeSizes();
    emit splitterMoved(pos, index);
}

void RVNSplitter::setRubberBand(int pos)
{
    if (pos < 0) {
        if (d->rubberBand)
            d->rubberBand->deleteLater();
        return;
    }
    const QRect r = contentsRect();
    const int border = 3;
    const int hw = handleWidth();
    if (!d->rubberBand) {
        QScopedValueRollback<bool> block(d->blockChildAdd, true);
        d->rubberBand = new QRubberBand(QRubberBand::Line, this);
        d->rubberBand->setObjectName(QStringLiteral("qt_rubberband"));
    }
    d->rubberBand->setGeometry(d->orientation == Qt::Horizontal
            ? QRect(pos + hw / 2 - border, r.y(), 2 * border, r.height())
            : QRect(r.x(), pos + hw / 2 - border, r.width(), 2 * border));
    d->rubberBand->show();
}

int RVNSplitter::closestLegalPosition(int pos, int index) const
{
    int farMin;
    int min;
    int max;
    int farMax;
    return d->adjustPos(pos, index, &farMin, &min, &max, &farMax);
}
