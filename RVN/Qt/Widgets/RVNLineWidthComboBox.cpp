/*
 * Adds one row per width in rising order, so that index plus first width gives the width: starting
 * at 3, row 2 means 5.
 */
#include "RVNLineWidthComboBox.h"

RVNLineWidthComboBox::RVNLineWidthComboBox(int firstWidth, int lastWidth, QWidget *parent)
    : QComboBox(parent)
    , m_firstWidth(firstWidth)
    , m_currentWidth(firstWidth)
{
    m_updating = true;
    for (int width = firstWidth; width <= lastWidth; ++width)
        addItem(QString::number(width));
    m_updating = false;
    connect(
        this, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &RVNLineWidthComboBox::onCurrentIndexChanged);
}

void RVNLineWidthComboBox::onCurrentIndexChanged(int index)
{
    // Index -1 means no row is chosen; the last width stays.
    if (!m_updating && index != -1)
        m_currentWidth = m_firstWidth + index;
}
