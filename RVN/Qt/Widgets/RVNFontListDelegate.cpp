/*
 * Draws a font list row as an optional check mark, an optional font type icon, the family name in
 * one fixed font and, at the right, a short sample in the family itself. One rectangle is narrowed
 * as the parts are drawn, so the order of the steps decides where each part lands.
 */
#include "RVNFontListDelegate.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QPainter>
#include <QRegularExpression>

RVNFontListDelegate::RVNFontListDelegate(QObject *parent)
    : QAbstractItemDelegate(parent)
    , m_trueTypeIconPath(QStringLiteral(":/icons/RVNFontListEx-true_type.png"))
    , m_bitmapIconPath(QStringLiteral(":/qt-project.org/styles/commonstyle/images/fontbitmap-16.png"))
    , m_checkIconPath(QStringLiteral(":/icons/RVNFontListEx-check_mark.png"))
    , m_trueTypeIcon(m_trueTypeIconPath)
    , m_bitmapIcon(m_bitmapIconPath)
    , m_checkIcon(m_checkIconPath)
    , m_chineseSample(QStringLiteral("字体效果"))
    , m_latinSample(QStringLiteral("effect"))
    , m_nameFontFamily(QStringLiteral("宋体"))
    , m_currentFamily(QStringLiteral("宋体"))
{
}

QString RVNFontListDelegate::sampleFor(const QString &family) const
{
    // One character from U+4E00 to U+9FA5 anywhere in the name is enough: "宋体" gets the Chinese
    // sample, "Arial" the Latin one.
    static const QRegularExpression chinese(QStringLiteral("[\\x{4e00}-\\x{9fa5}]+"));
    return family.contains(chinese) ? m_chineseSample : m_latinSample;
}

QSize RVNFontListDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QString text = index.data(Qt::DisplayRole).toString();
    QFont font(option.font);
    // QFontInfo gives a point size even for a font set in pixels; integer division turns 9 into
    // 13.
    font.setPointSize(QFontInfo(font).pointSize() * 3 / 2);
    return QSize(QFontMetrics(font).horizontalAdvance(text), 25);
}

void RVNFontListDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QString name = index.data(Qt::DisplayRole).toString();
    const QRect r = option.rect;
    // QRect's right edge is inclusive: a row at 0 that is 200 wide has right 199, so this runs
    // from 8 to 190.
    QRect w(QPoint(r.left() + 8, r.top()), QPoint(r.right() - 9, r.bottom()));
    const int height = r.height();

    const bool selected = option.state & QStyle::State_Selected;
    if (selected) {
        // Keeps the highlight pen out of later rows; the restore at the end depends on the same
        // flag.
        painter->save();
        painter->fillRect(w, option.palette.brush(QPalette::Highlight));
        painter->setPen(
            QPen(option.palette.brush(QPalette::HighlightedText), 0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    }

    if (m_showCheckMark && name == m_currentFamily) {
        w.setLeft(w.left() + 2);
        m_checkIcon.paint(painter, w, Qt::AlignLeft | Qt::AlignVCenter, QIcon::Normal, QIcon::Off);
    }

    if (m_showFontTypeIcon) {
        const QIcon &icon = QFontDatabase().isSmoothlyScalable(name) ? m_trueTypeIcon : m_bitmapIcon;
        // Measured before the rectangle shrinks; the width is needed below to step past the icon.
        const QSize actual = icon.actualSize(w.size());
        w.setLeft(w.left() + 12);
        w.setRight(w.right() - 10);
        icon.paint(painter, w, Qt::AlignLeft | Qt::AlignVCenter);
        if (option.direction == Qt::RightToLeft)
            w.setRight(w.right() - actual.width());
        else
            w.setLeft(w.left() + actual.width());
    }

    // In a left-to-right row at 0 without a check mark, a 16 pixel icon puts the name at 8 + 12 +
    // 16 + 10 = 46; without the icon it starts at 18.
    w.setLeft(w.left() + 10);
    QFont nameFont = option.font;
    nameFont.setPointSize(10);
    nameFont.setFamily(m_nameFontFamily);
    painter->setFont(nameFont);
    const int nameHeight = QFontMetrics(nameFont).tightBoundingRect(name).height();
    // drawText takes the baseline: in a row 25 high, a name 11 high sits on 18, which leaves 7
    // above and below.
    painter->drawText(w.left(), w.top() + (height + nameHeight) / 2, name);

    const QString sample = sampleFor(name);
    QFont sampleFont = nameFont;
    sampleFont.setFamily(name);
    w.setRight(w.right() - 5);
    painter->setFont(sampleFont);
    const QRect sampleRect = QFontMetrics(sampleFont).tightBoundingRect(sample);
    // Starting one sample width before the right edge makes samples of different lengths end at
    // the same place.
    painter->drawText(w.right() - sampleRect.width(), w.top() + (height + sampleRect.height()) / 2, sample);

    if (selected)
        painter->restore();
}
