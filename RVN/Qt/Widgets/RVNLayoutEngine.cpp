/*
 * Shares the length of a row or column among a run of items, and works out the smallest size a
 * layout should give a widget. geomCalc first sums minimums, hints, stretches and gaps, then takes
 * one of three ways by the space at hand: below the minimums, between minimums and hints, or at
 * least the hints. A last pass turns the sizes into positions. Nothing is kept between calls.
 */
#include "RVNLayoutEngine_p.h"

#include <QSizePolicy>
#include <QVarLengthArray>
#include <QWidget>

#include <algorithm>

namespace RVNLayout {

namespace {

// Fixed point with 8 fraction bits: hands the rounding error of one item on to the next, so
// the sizes add up exactly to the space.
using Fixed = qint64;
Fixed toFixed(int i)
{
    return Fixed(i) * 256;
}
// Rounds half up for values from zero on: 383 gives 1, 384 (1.5) gives 2.
int roundFixed(Fixed f)
{
    return int(f % 256 < 128 ? f / 256 : 1 + f / 256);
}

} // namespace

// The range must lie inside chain; only pos, size and done of its items are written.
void geomCalc(QVector<Item> &chain, int start, int count, int pos, int space, int spacing)
{
    int cHint = 0;
    int cMin = 0;
    int sumStretch = 0;
    int sumSpacing = 0;
    int expandingCount = 0;
    bool allEmptyNonstretch = true;
    // -1 means no non-empty item yet, so gaps count only between two of them: three with spacing 6
    // give sumSpacing 12 and spacerCount 2.
    int pendingSpacing = -1;
    int spacerCount = 0;
    const int end = start + count;

    for (int i = start; i < end; ++i) {
        Item &d = chain[i];
        d.done = false;
        cHint += d.smartSizeHint();
        cMin += d.minimumSize;
        sumStretch += d.stretch;
        if (!d.empty) {
            if (pendingSpacing >= 0) {
                sumSpacing += pendingSpacing;
                ++spacerCount;
            }
            pendingSpacing = spacing;
        }
        if (d.expansive)
            ++expandingCount;
        // While true, the empty items may share the space themselves instead of being fixed at
        // their hints.
        allEmptyNonstretch = allEmptyNonstretch && d.empty && !d.expansive && d.stretch <= 0;
    }

    int extraspace = 0;
    // An empty run has to stop here, as the code below divides by item counts.
    if (count == 0)
        return;

    if (space < cMin + sumSpacing) {
        // Less than the minimum: the largest minimums give up space first.
        const int minSize = cMin + sumSpacing;
        if (spacing >= 0) {
            // Gaps shrink in proportion, rounded down: spacing 6 with 50 pixels for a needed 100
            // becomes 3.
            spacing = minSize > 0 ? spacing * space / minSize : 0;
            sumSpacing = spacing * spacerCount;
        }
        QVarLengthArray<int, 32> mins;
        for (int i = start; i < end; ++i)
            mins.append(chain.at(i).minimumSize);
        std::sort(mins.begin(), mins.end());
        const int spaceLeft = space - sumSpacing;
        int sum = 0;
        int idx = 0;
        int spaceUsed = 0;
        int current = 0;
        // Finds a common cap by trying the minimums in rising order. For 10, 50 and 100 in 100
        // pixels, 10 * 3 = 30 is too little and 10 + 50 * 2 = 110 is enough, so the cap is at most
        // 50.
        while (idx < count && spaceUsed < spaceLeft) {
            current = mins.at(idx);
            spaceUsed = sum + current * (count - idx);
            sum += current;
            ++idx;
        }
        --idx;
        // In that example the 10 pixels too many are split between the 2 larger items: the cap is
        // 45 and the sizes are 10, 45, 45. idx is below count, so items is at least 1.
        const int deficit = spaceUsed - spaceLeft;
        const int items = count - idx;
        const int deficitPerItem = deficit / items;
        const int remainder = deficit % items;
        const int maxval = current - deficitPerItem;
        int rest = 0;
        for (int i = start; i < end; ++i) {
            int maxv = maxval;
            rest += remainder;
            if (rest >= items) {
                --maxv;
                rest -= items;
            }
            Item &d = chain[i];
            d.size = qMin(d.minimumSize, maxv);
            d.done = true;
        }
    } else if (space < cHint + sumSpacing) {
        // Between minimum and hint: every item gives up the same amount.
        int n = count;
        int spaceLeft = space - sumSpacing;
        int overdraft = cHint - spaceLeft;
        for (int i = start; i < end; ++i) {
            Item &d = chain[i];
            // Items that cannot shrink keep their hint; n then counts the ones that can.
            if (!d.done && d.minimumSize >= d.smartSizeHint()) {
                d.size = d.smartSizeHint();
                d.done = true;
                spaceLeft -= d.smartSizeHint();
                --n;
            }
        }
        bool finished = n == 0;
        while (!finished) {
            finished = true;
            const Fixed over = toFixed(overdraft);
            Fixed w = 0;
            for (int i = start; i < end; ++i) {
                Item &d = chain[i];
                if (d.done)
                    continue;
                w += over / n;
                const int wi = roundFixed(w);
                d.size = d.smartSizeHint() - wi;
                w -= toFixed(wi);
                // An item below its minimum is fixed there and the pass restarts. Hints 100 and
                // 60, minimums 50 and 55, space 130: each should lose 15, the second stops at 55,
                // so the first loses 25 and ends at 75.
                if (d.size < d.minimumSize) {
                    d.done = true;
                    d.size = d.minimumSize;
                    finished = false;
                    overdraft -= d.smartSizeHint() - d.minimumSize;
                    --n;
                    break;
                }
            }
        }
    } else {
        // Room to spare: by stretch, else among expansive items, else evenly; items that reach
        // their maximum or fall below their hint are fixed there and the rest shared again.
        int n = count;
        int spaceLeft = space - sumSpacing;
        for (int i = start; i < end; ++i) {
            Item &d = chain[i];
            // Items that cannot grow, and empty ones asking for nothing, leave the sharing; their
            // stretch leaves the sum too, or the others would get too little.
            if (!d.done
                && (d.maximumSize <= d.smartSizeHint()
                    || (!allEmptyNonstretch && d.empty && !d.expansive && d.stretch == 0))) {
                d.size = d.smartSizeHint();
                d.done = true;
                spaceLeft -= d.size;
                sumStretch -= d.stretch;
                if (d.expansive)
                    --expandingCount;
                --n;
            }
        }
        extraspace = spaceLeft;

        int surplus;
        int deficit;
        do {
            surplus = deficit = 0;
            const Fixed fspace = toFixed(spaceLeft);
            Fixed w = 0;
            for (int i = start; i < end; ++i) {
                Item &d = chain[i];
                if (d.done)
                    continue;
                extraspace = 0;
                // Stretches 1 and 3 split 100 into 25 and 75. Without stretch, expansive items
                // share equally and the others get 0, which counts as deficit if they have a hint.
                if (sumStretch > 0)
                    w += (fspace * d.stretch) / sumStretch;
                else if (expandingCount > 0)
                    w += (fspace * (d.expansive ? 1 : 0)) / expandingCount;
                else
                    w += fspace / n;
                const int wi = roundFixed(w);
                d.size = wi;
                w -= toFixed(wi);
                if (wi < d.smartSizeHint())
                    deficit += d.smartSizeHint() - wi;
                else if (wi > d.maximumSize)
                    surplus += wi - d.maximumSize;
            }
            // The larger error is corrected first, because fixing items changes the other shares.
            // Hints 50 and 50, first maximum 80, space 200: both get 100, the first is fixed at
            // 80, and the next round gives the second 120. Equal errors are fixed together and end
            // the loop.
            if (deficit > 0 && surplus <= deficit) {
                for (int i = start; i < end; ++i) {
                    Item &d = chain[i];
                    if (!d.done && d.size < d.smartSizeHint()) {
                        d.size = d.smartSizeHint();
                        d.done = true;
                        spaceLeft -= d.smartSizeHint();
                        sumStretch -= d.stretch;
                        if (d.expansive)
                            --expandingCount;
                        --n;
                    }
                }
            }
            if (surplus > 0 && surplus >= deficit) {
                for (int i = start; i < end; ++i) {
                    Item &d = chain[i];
                    if (!d.done && d.size > d.maximumSize) {
                        d.size = d.maximumSize;
                        d.done = true;
                        spaceLeft -= d.maximumSize;
                        sumStretch -= d.stretch;
                        if (d.expansive)
                            --expandingCount;
                        --n;
                    }
                }
            }
        } while (n > 0 && surplus != deficit);
        // With every item fixed, the remainder becomes margin.
        if (n == 0)
            extraspace = spaceLeft;
    }

    // Space nobody wanted goes evenly around the items.
    const int extra = extraspace / (spacerCount + 2);
    // The divisor counts the gaps plus both ends: 40 left over with one gap gives 13 before,
    // between and after.
    int p = pos + extra;
    for (int i = start; i < end; ++i) {
        Item &d = chain[i];
        d.pos = p;
        p += d.size;
        if (!d.empty)
            p += spacing + extra;
    }
}

QSize smartMinSize(const QSize &sizeHint, const QSize &minSizeHint, const QSize &minSize, const QSize &maxSize,
    const QSizePolicy &policy)
{
    QSize s(0, 0);
    // Ignored includes ShrinkFlag, so it must be ruled out first; it leaves 0.
    if (policy.horizontalPolicy() != QSizePolicy::Ignored) {
        if (policy.horizontalPolicy() & QSizePolicy::ShrinkFlag)
            s.setWidth(minSizeHint.width());
        else
            s.setWidth(qMax(sizeHint.width(), minSizeHint.width()));
    }
    if (policy.verticalPolicy() != QSizePolicy::Ignored) {
        if (policy.verticalPolicy() & QSizePolicy::ShrinkFlag)
            s.setHeight(minSizeHint.height());
        else
            s.setHeight(qMax(sizeHint.height(), minSizeHint.height()));
    }
    // The maximum comes before the explicit minimum, so the minimum wins a clash: maximum 50 and
    // minimum 80 give 80.
    s = s.boundedTo(maxSize);
    if (minSize.width() > 0)
        s.setWidth(minSize.width());
    if (minSize.height() > 0)
        s.setHeight(minSize.height());
    // Raises the -1 of a missing hint to 0.
    return s.expandedTo(QSize(0, 0));
}

QSize smartMinSize(const QWidget *w)
{
    return smartMinSize(w->sizeHint(), w->minimumSizeHint(), w->minimumSize(), w->maximumSize(), w->sizePolicy());
}

} // namespace RVNLayout
