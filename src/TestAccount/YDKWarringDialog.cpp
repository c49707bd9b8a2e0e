/*
 * Builds a frameless alarm pop-up: a title bar, a count, and under a concrete and a mortar heading
 * one fixed line for age and one for temperature. setLines chooses which of these four lines are
 * visible and setCount writes the total. Both buttons end the dialog, OK by accepting and the
 * close button by rejecting. The background is painted by paintEvent behind the child widgets.
 */
#include "YDKWarringDialog.h"

#include "YDKResources.h"
#include "YDKShadowDialog.h"
#include "YDKSharedConstants.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QLabel *heading(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setFixedHeight(22);
    label->setStyleSheet(QStringLiteral("background: #eeeeee; color:#4876a3"));
    return label;
}

} // namespace

YDKWarringDialog::YDKWarringDialog(QWidget *parent)
    : QDialog(parent)
{
    ensureYDKResources();
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::FramelessWindowHint);
    // The painted shadow needs see-through corners.
    setAttribute(Qt::WA_TranslucentBackground);
    // The width is fixed but the height is left to the layout, in which hidden lines take no room,
    // so calling setLines before showing gives a dialog of fitting height.
    setFixedWidth(254);

    auto *layout = new QVBoxLayout(this);
    // The margins leave a strip at the edges in which the painted frame stays visible.
    layout->setContentsMargins(5, 3, 5, 5);
    layout->setSpacing(0);

    auto *titleBar = new QWidget(this);
    // Makes Qt draw the style sheet background for this plain widget.
    titleBar->setAttribute(Qt::WA_StyledBackground);
    titleBar->setFixedHeight(30);
    titleBar->setStyleSheet(QStringLiteral("background: #4c74a2"));
    auto *titleLayout = new QHBoxLayout(titleBar);
    titleLayout->setContentsMargins(12, 0, 5, 0);
    auto *title = new QLabel(QStringLiteral("试验台账告警"), titleBar);
    title->setStyleSheet(QStringLiteral("color:#ffffff"));
    auto *closeButton = new QPushButton(titleBar);
    closeButton->setFixedSize(20, 20);
    closeButton->setStyleSheet(QStringLiteral("QPushButton{border-image: url(:/res/Icons/user_closeon.png)}"
                                              "QPushButton:hover{border-image: url(:/res/Icons/user_closeoff.png)}"));
    connect(closeButton, &QPushButton::clicked, this, &YDKWarringDialog::onClose);
    titleLayout->addWidget(title);
    titleLayout->addStretch();
    titleLayout->addWidget(closeButton);
    layout->addWidget(titleBar);

    auto *countRow = new QHBoxLayout;
    countRow->setContentsMargins(40, 15, 40, 10);
    auto *picture = new QLabel(this);
    picture->setPixmap(QPixmap(QStringLiteral(":/res/Icons/warring.png")));
    m_countLabel = new QLabel(this);
    countRow->addWidget(picture);
    countRow->addWidget(m_countLabel);
    layout->addLayout(countRow);

    auto *lines = new QVBoxLayout;
    lines->setContentsMargins(30, 0, 30, 0);
    lines->setSpacing(9);
    lines->addWidget(heading(QStringLiteral(" 混凝土"), this));
    m_concreteAge = new QLabel(QStringLiteral("   混凝土龄期即将达到告警"), this);
    m_concreteTemperature = new QLabel(QStringLiteral("   混凝土温度即将达到告警"), this);
    lines->addWidget(m_concreteAge);
    lines->addWidget(m_concreteTemperature);
    lines->addSpacing(10);
    lines->addWidget(heading(QStringLiteral(" 砂浆"), this));
    m_mortarAge = new QLabel(QStringLiteral("   砂浆龄期即将达到告警"), this);
    m_mortarTemperature = new QLabel(QStringLiteral("   砂浆温度即将达到告警"), this);
    lines->addWidget(m_mortarAge);
    lines->addWidget(m_mortarTemperature);
    layout->addLayout(lines);

    layout->addSpacing(18);
    auto *ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setFixedSize(70, 25);
    ok->setStyleSheet(kStyleBlueButton);
    connect(ok, &QPushButton::clicked, this, &YDKWarringDialog::onOk);
    layout->addWidget(ok, 0, Qt::AlignHCenter);
    layout->addSpacing(12);
}

YDKWarringDialog::~YDKWarringDialog() = default;

// Temperature comes before age in the parameters but below it in the layout, and swapped bools
// would compile without complaint. The headings stay either way: (true, false, false, false)
// leaves the concrete temperature line under its heading and the mortar heading with nothing
// below.
void YDKWarringDialog::setLines(bool concreteTemperature, bool concreteAge, bool mortarTemperature, bool mortarAge)
{
    m_concreteTemperature->setVisible(concreteTemperature);
    m_concreteAge->setVisible(concreteAge);
    m_mortarTemperature->setVisible(mortarTemperature);
    m_mortarAge->setVisible(mortarAge);
}

// Independent of setLines: the number is shown as given, and the label is blank until the first
// call. The tags make QLabel treat the text as rich text.
void YDKWarringDialog::setCount(int count)
{
    m_countLabel->setText(QStringLiteral("<b><font size =4 color=\"#FF0000\">共%1条告警</font></b>").arg(count));
}

void YDKWarringDialog::onClose()
{
    reject();
}

void YDKWarringDialog::onOk()
{
    accept();
}

void YDKWarringDialog::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The frame gets the dialog's full size, margins included; the children are drawn over it
    // afterwards.
    YDKShadowDialog::paintFrame(painter, size());
}
