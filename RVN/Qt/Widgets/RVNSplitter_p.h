// Private state of RVNSplitter.
#pragma once

#include <QList>
#include <QPointer>
#include <QRect>
#include <QRubberBand>

class RVNSplitter;
class RVNSplitterHandle;

struct RVNSplitterLayoutStruct
{
    enum Collapsible { Never = 0, Always = 1, Default = 2 };

    ~RVNSplitterLayoutStruct();

    int widgetLength(Qt::Orientation orientation);
    int handleLength(Qt::Orientation orientation) const;

    QRect rect; // last geometry given, before mirroring and the collapsed move
    int sizer = -1; // requested length; -1 until first asked
    bool collapsed = false;
    int collapsible = Default;
    QWidget *widget = nullptr;
    RVNSplitterHandle *handle = nullptr;
};

class RVNSplitterPrivate
{
public:
    explicit RVNSplitterPrivate(RVNSplitter *q)
        : q(q)
    {
    }

    int pick(const QPoint &p) const { return orientation == Qt::Horizontal ? p.x() : p.y(); }
    int pick(const QSize &s) const { return orientation == Qt::Horizontal ? s.width() : s.height(); }
    int trans(const QPoint &p) const { return orientation == Qt::Vertical ? p.x() : p.y(); }
    int trans(const QSize &s) const { return orientation == Qt::Vertical ? s.width() : s.height(); }

    bool collapsible(const RVNSplitterLayoutStruct *s) const;
    bool collapsible(int index) const;
    void recalc(bool update = false);
    void doResize(const QList<int> *requested = nullptr);
    void storeSizes();
    void getRange(int index, int *farMin, int *min, int *max, int *farMax) const;
    int adjustPos(int pos, int index, int *farMin, int *min, int *max, int *farMax) const;
    int findWidgetJustBeforeOrJustAfter(int index, int delta, int &collapsibleSize) const;
    void addContribution(int index, int *min, int *max, bool mayCollapse) const;
    void setGeo(RVNSplitterLayoutStruct *s, int pos, int size, bool allowCollapse);
    void doMove(bool backwards, int pos, int index, int delta, bool mayCollapse, int *positions, int *widths);
    void setSizesHelper(const QList<int> &sizes);
    RVNSplitterLayoutStruct *findWidget(QWidget *w) const;
    void insertWidgetHelper(int index, QWidget *widget, bool show);
    RVNSplitterLayoutStruct *insertWidget(int index, QWidget *widget);
    bool shouldShowWidget(const QWidget *w) const;

    RVNSplitter *q;
    QPointer<QRubberBand> rubberBand;
    QList<RVNSplitterLayoutStruct *> list;
    Qt::Orientation orientation = Qt::Horizontal;
    bool opaque = true;
    bool firstShow = true;
    bool childrenCollapsible = true;
    int handleWidth = -1;
    bool blockChildAdd = false;
};
