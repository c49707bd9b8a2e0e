// Where the group's items go: columns when not grouped, one or two rows when grouped.
#include "RibbonButton_p.h"
#include "RibbonGroup.h"
#include "RibbonMetrics_p.h"
#include "RibbonPage.h"

#include <QAction>

namespace ribbon {

using namespace metrics;

namespace {
// Gap between neighbouring items or columns; x runs this far past the last one until the gap is
// taken back.
constexpr int kSpacing = 2;
}

// Where one item goes. The index points into m_items; x counts from the content's left edge until
// updateLayout() shifts it, while y is already final.
struct RibbonGroup::Placement
{
    int index;
    QRect rect;
};

bool RibbonGroup::isShown(const Item &item) const
{
    // The pointer turns null when the action is deleted elsewhere, and the item then counts as
    // hidden.
    return item.action && item.action->isVisible();
}

bool RibbonGroup::isLarge(const Item &item) const
{
    // The cast relies on addButton(), which stores a RibbonButton in each item of kind Button.
    auto *button = item.kind == Item::Button ? static_cast<RibbonButton *>(item.widget) : nullptr;
    return button && button->isLarge();
}

// Space an item needs; not for separators, which have no widget. Large buttons take the full
// content height and at least 40 pixels in width. Small buttons are one row high, and other
// widgets at most that, so a widget 30 high in a row of 22 is cut to 22.
QSize RibbonGroup::itemSize(const Item &item) const
{
    const QFontMetrics fm(font());
    const int row = rowHeight(fm);
    if (isLarge(item))
        return QSize(qMax(item.widget->sizeHint().width(), 40), contentHeight(fm));
    QSize hint = item.widget->sizeHint().expandedTo(item.widget->minimumSize()).boundedTo(item.widget->maximumSize());
    if (item.kind == Item::Button)
        return QSize(hint.width(), row);
    return QSize(hint.width(), qMin(hint.height(), row));
}

// Collects small items in a stack, which becomes a column when it is full or when a large button,
// a separator or the end follows. Returns the content width.
int RibbonGroup::layoutColumns(QVector<Placement> &out, int top)
{
    const QFontMetrics fm(font());
    const int row = rowHeight(fm);
    const int full = contentHeight(fm);
    int x = 0;
    QVector<int> stack;
    auto closeColumn = [&] {
        if (stack.isEmpty())
            return;
        int w = 0;
        for (int i : qAsConst(stack))
            w = qMax(w, itemSize(m_items.at(i)).width());
        const int n = stack.size();
        // Spread the stack over the three rows' height so that one or two items do not sit on top.
        for (int k = 0; k < n; ++k) {
            const QSize size = itemSize(m_items.at(stack.at(k)));
            // The free height is shared out above, between and below the items. With full 66 and
            // rows of 22, two items leave 22 free and start at 7 and 36; a single one starts at
            // 22, in the middle. The last term centres an item lower than its row.
            const int y = top + (full - n * row) * (k + 1) / (n + 1) + k * row + (row - size.height()) / 2;
            // Buttons stretch to the widest item of the column; widgets keep their own width.
            const int width = m_items.at(stack.at(k)).kind == Item::Button ? w : size.width();
            out.append({stack.at(k), QRect(x, y, width, size.height())});
        }
        x += w + kSpacing;
        stack.clear();
    };
    for (int i = 0; i < m_items.size(); ++i) {
        const Item &item = m_items.at(i);
        if (!isShown(item))
            continue;
        if (item.kind == Item::Separator) {
            closeColumn();
            // x is already one spacing past the column before, so half of that is taken back to
            // centre the line in the whole gap.
            const int mid = x + kSeparatorWidth / 2 - kSpacing / 2;
            m_lines.append(QLine(mid, top + 2, mid, top + full - 3));
            x += kSeparatorWidth;
        } else if (isLarge(item)) {
            closeColumn();
            const QSize size = itemSize(item);
            out.append({i, QRect(QPoint(x, top), size)});
            x += size.width() + kSpacing;
        } else {
            stack.append(i);
            if (stack.size() == kItemsPerColumn)
                closeColumn();
        }
    }
    closeColumn();
    // Drops the spacing after the last item; with no visible items the result is 0, not negative.
    return qMax(0, x - kSpacing);
}

// Cuts the visible items into segments at the separators, spreads the segments over one or two
// rows, then places them. Returns the width of the wider row.
int RibbonGroup::layoutRows(QVector<Placement> &out, int top)
{
    const QFontMetrics fm(font());
    const int full = contentHeight(fm);

    // Segments between visible separators, with their widths.
    QVector<QVector<int>> segments(1);
    for (int i = 0; i < m_items.size(); ++i) {
        const Item &item = m_items.at(i);
        if (!isShown(item))
            continue;
        if (item.kind == Item::Separator)
            segments.append(QVector<int>());
        else
            segments.last().append(i);
    }
    QVector<int> widths;
    for (const QVector<int> &segment : qAsConst(segments)) {
        int w = 0;
        for (int i : segment)
            w += itemSize(m_items.at(i)).width() + kSpacing;
        // A segment can be empty, for instance between two adjacent separators; its width is then
        // 0 rather than -2.
        widths.append(qMax(0, w - kSpacing));
    }
    auto rowWidth = [&](int from, int to) { // segments [from, to)
        int w = 0;
        // Separators count inside a row only. The one at the split takes no width and gets no
        // line.
        for (int s = from; s < to; ++s)
            w += widths.at(s) + (s > from ? kSeparatorWidth : 0);
        return w;
    };

    // Two rows split at the separator that best balances them.
    const int count = segments.size();
    // A split equal to count means a single row.
    int split = count;
    if (count > 1) {
        int best = INT_MAX;
        for (int s = 1; s < count; ++s) {
            const int difference = qAbs(rowWidth(0, s) - rowWidth(s, count));
            // Segments of 100, 40 and 50 with separators of 6 compare 100 to 96 for a split after
            // the first, and 146 to 50 after the second, so the first wins. On a tie the earlier
            // split stays.
            if (difference < best) {
                best = difference;
                split = s;
            }
        }
    }
    QVector<QPair<int, int>> rows {{0, split}};
    if (split < count)
        rows.append({split, count});

    int contentW = 0;
    QVector<int> rowHeights;
    int totalH = 0;
    for (const auto &r : qAsConst(rows)) {
        contentW = qMax(contentW, rowWidth(r.first, r.second));
        int h = 0;
        for (int s = r.first; s < r.second; ++s) {
            for (int i : segments.at(s))
                h = qMax(h, itemSize(m_items.at(i)).height());
        }
        // Keeps a row without items at normal height.
        h = qMax(h, rowHeight(fm));
        rowHeights.append(h);
        totalH += h;
    }

    int y = top;
    for (int r = 0; r < rows.size(); ++r) {
        const int h = rowHeights.at(r);
        // Free height is spread around the rows, and y - top adds the rows above. With full 66 and
        // two rows of 22 they start 7 and 36 below top.
        const int rowTop = top + (full - totalH) * (r + 1) / (rows.size() + 1) + (y - top);
        int x = m_centering ? (contentW - rowWidth(rows.at(r).first, rows.at(r).second)) / 2 : 0;
        for (int s = rows.at(r).first; s < rows.at(r).second; ++s) {
            if (s > rows.at(r).first) {
                const int mid = x + kSeparatorWidth / 2 - kSpacing / 2;
                m_lines.append(QLine(mid, rowTop + 3, mid, rowTop + h - 4));
                // The item before already added one spacing; taking it off keeps x in step with
                // rowWidth().
                x += kSeparatorWidth - kSpacing;
            }
            for (int i : segments.at(s)) {
                const QSize size = itemSize(m_items.at(i));
                out.append({i, QRect(QPoint(x, rowTop + (h - size.height()) / 2), size)});
                x += size.width() + kSpacing;
            }
        }
        y += h;
    }
    return contentW;
}

void RibbonGroup::updateLayout()
{
    const QFontMetrics fm(font());
    m_lines.clear();
    QVector<Placement> places;
    // Both helpers fill places and append to m_lines, which is why the lines are cleared first.
    const int contentW = m_grouping ? layoutRows(places, kGroupMargin) : layoutColumns(places, kGroupMargin);
    const int titleW = showGroupTitles() ? fm.horizontalAdvance(m_title) + 12 : 0;
    // If the margin were 3, a title of 100 would need 112 and an inner width of 106; content of 60
    // would then start at 26.
    const int innerW = qMax(contentW, titleW - 2 * kGroupMargin);
    // Content narrower than the title sits in the middle.
    const int left = kGroupMargin + (innerW - contentW) / 2;

    QVector<bool> placed(m_items.size(), false);
    for (const Placement &place : qAsConst(places)) {
        placed[place.index] = true;
        QWidget *w = m_items.at(place.index).widget;
        w->setGeometry(place.rect.translated(left, 0));
        // isHidden() tells the widget's own state, even while the page is not on screen, so
        // nothing is shown or hidden twice.
        if (w->isHidden())
            w->show();
    }
    for (int i = 0; i < m_items.size(); ++i) {
        QWidget *w = m_items.at(i).widget;
        // Covers items whose action was hidden; separators have no widget.
        if (!placed.at(i) && w && !w->isHidden())
            w->hide();
    }
    for (QLine &line : m_lines)
        line.translate(left, 0);

    const QSize size(innerW + 2 * kGroupMargin + 1, groupHeight(fm));
    // The page is told only when the size really changed. m_size starts out invalid, so the first
    // run always gets through.
    if (size != m_size) {
        m_size = size;
        resize(size);
        updateGeometry();
        if (auto *page = qobject_cast<RibbonPage *>(parentWidget()))
            page->updateLayout();
    }
    // Needed even at the same size, since the title or the separator lines may have changed.
    update();
}

} // namespace ribbon
