// Paints one font family of GFontListEx's popup: check mark, font-type icon, the name in a
// fixed Chinese font and a right-aligned sample set in the family itself.
#pragma once

#include <QAbstractItemDelegate>
#include <QIcon>

class RVNFontListDelegate : public QAbstractItemDelegate
{
    Q_OBJECT

public:
    explicit RVNFontListDelegate(QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    // The name's width at 3/2 of the option's point size; always 25 pixels high.
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    QString currentFamily() const { return m_currentFamily; }
    void setCurrentFamily(const QString &family) { m_currentFamily = family; }
    // "字体效果" for a family whose name holds Chinese characters, "effect" for the others.
    QString sampleFor(const QString &family) const;

private:
    QString m_trueTypeIconPath;
    QString m_bitmapIconPath;
    QString m_checkIconPath;
    QIcon m_trueTypeIcon;
    QIcon m_bitmapIcon;
    QIcon m_checkIcon;
    bool m_showFontTypeIcon = true;
    QString m_chineseSample;
    QString m_latinSample;
    QString m_nameFontFamily;
    QString m_currentFamily;
    bool m_showCheckMark = true;
};
