/*
 * Builds a centred hint with a picture, two lines of text and a button, and passes a click on the
 * button on as signalCreateTestAccount.
 */
#include "YDKTestAccountEmptyAttontionWidget.h"

#include "YDKResources.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The transparent background lets the parent show through behind the text.
QLabel *hintLine(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet(QStringLiteral("QLabel{color: #A6ADB2;background: transparent;}"));
    return label;
}

} // namespace

// The button starts without a parent because its container is created only in the body;
// setParent(inner) then gives it an owner.
YDKTestAccountEmptyAttontionWidget::YDKTestAccountEmptyAttontionWidget(QWidget *parent)
    : QWidget(parent)
    , m_createButton(new QPushButton)
{
    ensureYDKResources();
    auto *inner = new QWidget(this);
    inner->setFixedHeight(310);

    auto *picture = new QLabel(inner);
    picture->setFixedSize(165, 148);
    picture->setStyleSheet(QStringLiteral("QLabel {image: url(:/res/Images/empty.png);background: transparent;}"));

    // Has no parent of its own; column takes it over in addLayout.
    auto *texts = new QVBoxLayout;
    texts->setSpacing(10);
    texts->setContentsMargins(0, 10, 0, 15);
    texts->addWidget(hintLine(QStringLiteral("您的记录暂时为空"), inner));
    texts->addWidget(hintLine(QStringLiteral("您可以点击“新建台账”创建新的台账"), inner));

    m_createButton->setParent(inner);
    m_createButton->setFixedSize(95, 33);
    m_createButton->setStyleSheet(
        QStringLiteral("QPushButton{border-image: url(:/res/Images/testAccount/defaultnewtest.png)}"
                       "QPushButton:hover{border-image: url(:/res/Images/testAccount/newtestover.png)}"));

    auto *column = new QVBoxLayout(inner);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(picture, 0, Qt::AlignHCenter);
    column->addLayout(texts);
    column->addWidget(m_createButton, 0, Qt::AlignHCenter);
    // Takes the height left of the fixed 310, so the contents stay together at the top.
    column->addStretch();

    // Equal stretches on both sides keep the block in the middle at every width.
    auto *layout = new QHBoxLayout(this);
    layout->addStretch();
    layout->addWidget(inner);
    layout->addStretch();

    connect(m_createButton, &QPushButton::clicked, this, &YDKTestAccountEmptyAttontionWidget::signalCreateTestAccount);
}
