/*
 * Draws one navigation row as a picture label beside a text label. A look is a picture path, kept
 * in a map under a fixed key, plus a constant text colour, and both look methods pass their pair
 * through setPicture and setTextColor. A direct call to either setter overrides that part until
 * the next look call.
 */
#include "YDKAcctWidgetItem.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>

namespace {

const QString kDefault = QStringLiteral("default");
const QString kSelected = QStringLiteral("selected");
const QColor kItemText(88, 88, 88);
const QColor kItemSelectedText(75, 117, 162);

} // namespace

YDKAcctWidgetItem::YDKAcctWidgetItem(
    const QString &text, const QString &defaultPicture, const QString &selectedPicture, QWidget *parent)
    : QWidget(nullptr)
{
    setParent(parent);
    m_pictures.insert(kDefault, defaultPicture);
    m_pictures.insert(kSelected, selectedPicture);

    m_picture = new QLabel(this);
    m_picture->setObjectName(QStringLiteral("picture"));
    m_text = new QLabel(text, this);
    m_text->setObjectName(QStringLiteral("text"));
    m_layout = new QHBoxLayout(this);
    m_layout->setSpacing(18);
    m_layout->setContentsMargins(22, 0, 0, 0);
    m_layout->addWidget(m_picture);
    m_layout->addWidget(m_text);
    m_layout->addStretch();

    setPicture(defaultPicture);
    setTextColor(kItemText);
}

YDKAcctWidgetItem::~YDKAcctWidgetItem() = default;

void YDKAcctWidgetItem::setDefaultLook()
{
    setPicture(m_pictures.value(kDefault));
    setTextColor(kItemText);
}

void YDKAcctWidgetItem::setSelectedLook()
{
    setPicture(m_pictures.value(kSelected));
    setTextColor(kItemSelectedText);
}

void YDKAcctWidgetItem::setPicture(const QString &path)
{
    // Kept separately because a QPixmap does not remember its path, which picturePath() reports.
    m_shownPicture = path;
    m_picture->setPixmap(QPixmap(path));
}

void YDKAcctWidgetItem::setTextColor(const QColor &colour)
{
    QPalette palette = m_text->palette();
    palette.setBrush(QPalette::All, QPalette::Text, colour);
    // A label draws with the window-text role; both carry the colour so the look holds either way.
    palette.setBrush(QPalette::All, QPalette::WindowText, colour);
    m_text->setPalette(palette);
}

QString YDKAcctWidgetItem::text() const
{
    return m_text->text();
}

QColor YDKAcctWidgetItem::textColor() const
{
    // One role of one colour group is enough, as setTextColor writes the same brush to all groups.
    return m_text->palette().color(QPalette::Active, QPalette::Text);
}
