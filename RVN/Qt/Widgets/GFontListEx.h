// The library's font chooser: a font combo box whose 350-pixel popup shows, for each family, a
// check mark on the current one, a scalable or bitmap icon, the name and a sample in the family.
#pragma once

#include <QColor>
#include <QFontComboBox>

class RVNFontListDelegate;

class GFontListEx : public QFontComboBox
{
    Q_OBJECT

public:
    explicit GFontListEx(QWidget *parent = nullptr);
    ~GFontListEx() override;

    void showPopup() override;

protected Q_SLOTS:
    // The check mark follows the current family.
    void showFontFamily(const QString &family);

private:
    QColor m_highlight;
    QColor m_highlightedText;
    RVNFontListDelegate *m_delegate;
};
