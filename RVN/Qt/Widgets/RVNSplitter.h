// The library's splitter: lays out its child widgets in a row or a column with a draggable
// handle before each. Behaves as the toolkit's splitter except that positions and lengths are
// clamped into the splitter and the sizes given to setSizes are what the panes really get.
#pragma once

#include <QFrame>
#include <QList>

#include <memory>

class RVNSplitterHandle;
class RVNSplitterPrivate;

class RVNSplitter : public QFrame
{
    Q_OBJECT
    Q_PROPERTY(Qt::Orientation orientation READ orientation WRITE setOrientation)
    Q_PROPERTY(bool opaqueResize READ opaqueResize WRITE setOpaqueResize)
    Q_PROPERTY(int handleWidth READ handleWidth WRITE setHandleWidth)
    Q_PROPERTY(bool childrenCollapsible READ childrenCollapsible WRITE setChildrenCollapsible)

public:
    explicit RVNSplitter(QWidget *parent = nullptr);
    ~RVNSplitter() override;

    void addWidget(QWidget *widget);
    int count() const;
    // Index of the entry whose widget or whose handle is w; -1 if none.
    int indexOf(QWidget *w) const;
    // The handle in front of entry index (the first one is always hidden); null when out of range.
    RVNSplitterHandle *handle(int index) const;

    QList<int> sizes() const;
    // Sizes of 1 or more are what the panes receive in the following layout pass, even below
    // their minimum size hint; 0 (or a missing value) collapses a collapsible pane.
    void setSizes(const QList<int> &sizes);
    void setStretchFactor(int index, int stretch);

    Qt::Orientation orientation() const;
    void setOrientation(Qt::Orientation orientation);
    bool opaqueResize() const;
    void setOpaqueResize(bool opaque = true);
    bool childrenCollapsible() const;
    void setChildrenCollapsible(bool collapsible);
    int handleWidth() const;
    void setHandleWidth(int width);

    // Range of the handle of entry index: min gets the far minimum and max the far maximum
    // (the positions at which the neighbour collapses). Untouched for an index out of range.
    void getRange(int index, int *min, int *max) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void splitterMoved(int pos, int index);

protected:
    virtual RVNSplitterHandle *createHandle();

    bool event(QEvent *e) override;
    void childEvent(QChildEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void changeEvent(QEvent *e) override;

    void moveSplitter(int pos, int index);
    void setRubberBand(int pos);
    // Where the handle of entry index would end up when dragged to pos.
    int closestLegalPosition(int pos, int index) const;

private:
    friend class RVNSplitterHandle;
    friend class RVNSplitterPrivate;
    std::unique_ptr<RVNSplitterPrivate> d;
};
