/*
 * Gives the base combo box a list view, a style sheet, a shadow and a scroll bar style, applied in
 * that order.
 */
#include "RVNCustomComboBoxEx.h"

#include "RVNScrollStyle.h"
#include "RVNShadow.h"
#include "RVNWidgetStyle.h"

#include <QListView>

namespace {
const QString kStyleSheet = QStringLiteral(":/qsses/RVNCustomComboBoxEx.qss");
}

RVNCustomComboBoxEx::RVNCustomComboBoxEx(QWidget *parent)
    : RVNCustomComboBox(parent)
{
    setView(new QListView(this));
    setMaxVisibleItems(6);
    setHasBorder(true);
    loadStyleSheet(this, kStyleSheet);
    auto *shadow = new RVNShadow(this);
    shadow->attach();
    setStyle(new RVNScrollStyle(this, true));
}

void RVNCustomComboBoxEx::setHasBorder(bool hasBorder)
{
    if (hasBorder != m_hasBorder)
        m_hasBorder = hasBorder;
    if (!m_hasBorder) {
        setProperty("borderStyle", QStringLiteral("noBorder"));
        // Changing a dynamic property does not restyle a widget by itself, so the sheet is loaded
        // again.
        loadStyleSheet(this, kStyleSheet);
    }
}

void RVNCustomComboBoxEx::resizeEvent(QResizeEvent *)
{
    // No growth, so the line edit stays within the edit field, unlike in the base class.
    placeLineEdit(0);
}
