// Box-layout distribution and smart minimum size for the library's splitter. The splitter lays
// out handles and panes like the toolkit's box layouts do, so these follow the toolkit's rules.
#pragma once

#include <QSize>
#include <QVector>

class QWidget;
class QSizePolicy;

namespace RVNLayout {

// One item of a row or column to distribute.
struct Item
{
    int stretch = 0;
    int sizeHint = 0;
    int minimumSize = 0;
    int maximumSize = 524288; // the toolkit's layout "unbounded"
    bool expansive = false;
    bool empty = true;
    // results
    int pos = 0;
    int size = 0;
    bool done = false;

    // Items with stretch grow from their minimum; the others from their hint.
    int smartSizeHint() const { return stretch > 0 ? minimumSize : sizeHint; }
};

// Distributes space over items[start .. start + count - 1] starting at pos, with spacing
// between non-empty items; writes pos and size of every item.
void geomCalc(QVector<Item> &items, int start, int count, int pos, int space, int spacing = 0);

// The smallest size a layout would give the widget: its minimum size where set, else its
// minimum size hint (or size hint when its policy does not shrink), bounded by its maximum.
QSize smartMinSize(const QSize &sizeHint, const QSize &minSizeHint, const QSize &minSize, const QSize &maxSize,
    const QSizePolicy &policy);
QSize smartMinSize(const QWidget *w);

} // namespace RVNLayout
