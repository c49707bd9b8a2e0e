#include "YDKContactsPreviewItemDelegate.h"

#include "YDKContactsCellText.h"

#include <QPainter>

void YDKContactsPreviewItemDelegate::paint(
    QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // Broken into lines as the printed list breaks them: a phone number stays whole.
    const QFont font = option.font.pixelSize() > 0 ? option.font : painter->font();
    YDKContactsCellText::layOut(index.data(Qt::DisplayRole).toString(), font, option.rect.width(), painter->device())
        .draw(*painter, option.rect);
}

QSize YDKContactsPreviewItemDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &index) const
{
    const int bytes = index.data(Qt::DisplayRole).toString().toUtf8().size();
    return QSize(64, 25 * ((bytes + 7) / 8));
}
