/*
 * Builds a line edit of fixed size with a magnifier label laid over its left edge by a layout on
 * the edit itself.
 */
#include "YDKSearchEdit.h"

#include "YDKResources.h"

#include <QHBoxLayout>
#include <QLabel>

namespace {
constexpr int kIconSize = 16;
constexpr int kIconLeft = 5;
} // namespace

YDKSearchEdit::YDKSearchEdit(QWidget *parent)
    : QLineEdit(parent)
{
    // The resources must be registered before the pixmap is loaded from them.
    ensureYDKResources();
    setFixedSize(142, 27);
    auto *icon = new QLabel(this);
    icon->setFixedSize(kIconSize, kIconSize);
    icon->setPixmap(QPixmap(QStringLiteral(":/res/Icons/treesearch.png")));
    icon->setStyleSheet(QStringLiteral("background:transparent;"));
    icon->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(kIconLeft, 0, 0, 0);
    layout->addWidget(icon);
    // The stretch takes the remaining width and keeps the icon at the left.
    layout->addStretch();
    // The typed text starts right of the magnifier.
    setTextMargins(kIconSize + kIconLeft, 0, 2, 0);
    setPlaceholderText(QStringLiteral("搜索关键字"));
}
