// Private state of RVNSplitter: the panes in display order and the steps that lay them out.
#pragma once

#include <QList>
#include <QPointer>
#include <QRect>
#include <QRubberBand>
#include <QVector>

class RVNSplitter;
class RVNSplitterHandle;

// One managed widget and the handle in front of it; deleting it deletes the handle.
struct RVNSplitterLayoutStruct
{
    ~RVNSplitterLayoutStruct();

    QWidget *widget = nullptr;
    RVNSplitterHandle *handle = nullptr;
    QRect rect; // the geometry last given, before mirroring and the collapsed move
    int sizer = -1; // the requested length along the splitter; -1 until first asked
    bool collapsed = false; // shown at length 0, out of sight
};

class RVNSplitterPrivate
{
public:
    // Where the leading edge of a handle may go: between min and max the panes follow; from
    // farMin or to farMax the neighbour on that side collapses.
    struct HandleRange
    {
        int farMin = 0;
        int min = 0;
        int max = 0;
        int farMax = 0;
    };
    // A pane's place along the splitter.
    struct Span
    {
        int pos = 0;
        int length = 0;
    };

    explicit RVNSplitterPrivate(RVNSplitter *q)
        : q(q)
    {
    }

    bool horizontal() const { return orientation == Qt::Horizontal; }
    int along(const QPoint &p) const { return horizontal() ? p.x() : p.y(); }
    int along(const QSize &s) const { return horizontal() ? s.width() : s.height(); }
    int across(const QSize &s) const { return horizontal() ? s.height() : s.width(); }
    QSize oriented(int length, int thickness) const
    {
        return horizontal() ? QSize(length, thickness) : QSize(thickness, length);
    }

    // Lengths of a pane's parts along the splitter.
    int requestedLength(RVNSplitterLayoutStruct *pane);
    int handleLength(const RVNSplitterLayoutStruct *pane) const;
    int smallestLength(const QWidget *widget) const;
    int largestLength(const QWidget *widget) const;

    RVNSplitterLayoutStruct *paneOf(const QObject *widget) const;
    void insertPane(int index, QWidget *widget, bool show);
    bool shouldShow(const QWidget *widget) const;

    // Hides the handles that lead nothing, works out the splitter's limits and, with apply,
    // sets them and lays the panes out again.
    void updateLimits(bool apply);
    // Shares the contents length among the panes; a pinned length of 1 or more is what that
    // pane gets when the room allows, even below its smallest length.
    void layoutPanes(const QList<int> *pinned = nullptr);
    // Gives a pane its span (kept inside the splitter) and puts its handle just before it.
    void place(RVNSplitterLayoutStruct *pane, int pos, int length, bool mayCollapse);

    // Valid for handles 1 to count - 1 only.
    bool handleRange(int index, HandleRange *range) const;
    // pos moved into the handle's range, to a far end when dragged far enough past the near one.
    int snap(int pos, const HandleRange &range) const;
    // Spans of the panes from index on, in direction step, for the handle moved to edge: each
    // keeps its far edge and takes the room up to the handle, within its limits.
    void planSide(int index, int step, int edge, bool mayCollapse, QVector<Span> &plan) const;
    void rememberLengths();

    RVNSplitter *q;
    QList<RVNSplitterLayoutStruct *> panes;
    QPointer<QRubberBand> rubberBand;
    Qt::Orientation orientation = Qt::Horizontal;
    bool opaque = true;
    bool firstShow = true; // the next Show lays the panes out
    bool childrenCollapsible = true;
    int handleWidth = -1; // negative: the style's
    bool blockChildAdd = false; // while the splitter adds children of its own
};
