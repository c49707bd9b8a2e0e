/*
 * Builds one row out of a fixed top line and a collapsible area beneath it, and turns clicks into
 * signals; nothing is copied, shared or deleted here. Share and copy use the same area:
 * showCopyWidget opens or closes it and sets the caption, and doCopyProj later reads that caption
 * to decide which signal to send. The row changes only its own height and announces the change
 * through signalShowCopyWidget. The project id is not a constructor argument, so setProjectId has
 * to be called before the signals can carry it.
 */
#include "YDKProjWidgetItem.h"

#include "YDKMessageBox.h"
#include "YDKPublicUserDataLogUtils.h"
#include "YDKRegion.h"
#include "YDKSharedConstants.h"
#include "YDKUserSession.h"

#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// These captions are also the mode marker: doCopyProj compares the label's text with them, so the
// two must stay different from each other and the label must show one of them unaltered.
const QString kShareCaption = QStringLiteral("项目共享账号: ");
const QString kCopyCaption = QStringLiteral("复制项目名称: ");

// The button is hidden explicitly, and Qt does not show such a child along with its parent, so it
// stays out of sight until setButtonsVisible(true). The multi-argument arg() fills both image
// paths in one pass, so a percent sign in the first path cannot be taken for a placeholder.
QPushButton *imageButton(const QString &objectName, const QString &image, const QString &hover, QWidget *parent)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(objectName);
    button->setStyleSheet(QStringLiteral("QPushButton{height: 32px; width: 28px;border-image: url(%1)} "
                                         "QPushButton:hover{border-image: url(%2)}")
                              .arg(image, hover));
    button->setCursor(Qt::PointingHandCursor);
    button->hide();
    return button;
}

QLabel *styledLabel(const QString &text, int pointSize, const QString &style, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    QFont font = label->font();
    font.setPointSize(pointSize);
    label->setFont(font);
    label->setStyleSheet(style);
    return label;
}

const QString kBlueLabel = QStringLiteral("QLabel{color: #4c74a2}");

} // namespace

// Builds the collapsed row. The top line keeps its 61 pixels in both states; its vertical margins
// of 5 and 5 leave 51, enough for the 48 pixel icon and text block. Every widget is a descendant
// of the row and is destroyed with it.
YDKProjWidgetItem::YDKProjWidgetItem(
    const QString &projectName, const QString &regionName, const int &discipline, const QString &date, QWidget *parent)
    : QWidget(parent)
{
    setFixedHeight(kCollapsedHeight);

    auto *topLine = new QWidget(this);
    topLine->setFixedHeight(kCollapsedHeight);
    auto *top = new QHBoxLayout(topLine);
    top->setSpacing(10);
    top->setContentsMargins(6, 5, 44, 5);
    auto *icon = new QLabel(topLine);
    icon->setFixedSize(39, 48);
    // Every discipline shows the same document icon.
    icon->setStyleSheet(
        QStringLiteral("QLabel{border-image: url(%1)}").arg(QStringLiteral("://res/Images/docIcon.png")));
    top->addWidget(icon);

    auto *textBlock = new QWidget(topLine);
    textBlock->setFixedHeight(48);
    auto *texts = new QVBoxLayout(textBlock);
    texts->setSpacing(10);
    texts->setContentsMargins(0, 0, 0, 0);
    // doCopyProj sends this label's text as the project name when sharing, so shortening or
    // decorating it for display would change the name that is sent.
    m_nameLabel = styledLabel(projectName, 14, kBlueLabel, textBlock);
    texts->addWidget(m_nameLabel);
    auto *facts = new QHBoxLayout;
    facts->setSpacing(20);
    facts->setContentsMargins(0, 0, 0, 5);
    m_regionLabel = styledLabel(regionName, 12, kStyleGreyLabel, textBlock);
    m_disciplineLabel = styledLabel(disciplineName(discipline), 12, kStyleGreyLabel, textBlock);
    m_dateLabel = styledLabel(date, 12, kStyleGreyLabel, textBlock);
    facts->addWidget(m_regionLabel);
    facts->addWidget(m_disciplineLabel);
    facts->addWidget(m_dateLabel);
    facts->addStretch();
    texts->addLayout(facts);
    top->addWidget(textBlock);
    top->addStretch();

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(42);
    m_shareButton = imageButton(QStringLiteral("share"), QStringLiteral("://res/Images/share.png"),
        QStringLiteral("://res/Images/share_hover.png"), topLine);
    m_copyButton = imageButton(QStringLiteral("copy"), QStringLiteral("://res/Images/copy.png"),
        QStringLiteral("://res/Images/copy_hover.png"), topLine);
    m_deleteButton = imageButton(QStringLiteral("delete"), QStringLiteral("://res/Images/delete.png"),
        QStringLiteral("://res/Images/delete_hover.png"), topLine);
    // The checkable flag serves as each button's own open/closed memory, and checkable means
    // closed, so both start with it set. The delete button opens no area and needs no flag.
    m_shareButton->setCheckable(true);
    m_copyButton->setCheckable(true);
    buttons->addWidget(m_shareButton);
    buttons->addWidget(m_copyButton);
    buttons->addWidget(m_deleteButton);
    top->addLayout(buttons);

    m_copyArea = new QWidget(this);
    // Together with the top line this makes 61 + 78 = 139 pixels, which fits into the open height
    // of 145. Raising either height means raising kOpenHeight too.
    m_copyArea->setFixedHeight(78);
    auto *area = new QVBoxLayout(m_copyArea);
    area->setContentsMargins(0, 0, 0, 0);
    m_separator = new QLabel(m_copyArea);
    m_separator->setStyleSheet(
        QStringLiteral("border: 0px; border-top: 1px solid #d3dce8; height: 1px; margin-right:11px"));
    area->addWidget(m_separator);
    auto *line = new QHBoxLayout;
    line->setSpacing(16);
    line->setContentsMargins(64, 0, 0, 10);
    m_captionLabel = styledLabel(kCopyCaption, 12, kBlueLabel, m_copyArea);
    m_textField = new QLineEdit(m_copyArea);
    m_textField->setFixedSize(391, 34);
    m_textField->setStyleSheet(QStringLiteral(
        "QLineEdit{border: 1px solid #c7c7c7; color: #585858;} QLineEdit:hover{border: 1px solid #719bca;}"));
    m_okButton = new QPushButton(QStringLiteral("确定"), m_copyArea);
    m_okButton->setFixedHeight(30);
    m_okButton->setStyleSheet(kStyleBlueButton);
    m_cancelButton = new QPushButton(QStringLiteral("取消"), m_copyArea);
    m_cancelButton->setFixedHeight(30);
    m_cancelButton->setStyleSheet(kStyleLightBlueButton);
    line->addWidget(m_captionLabel);
    line->addWidget(m_textField);
    line->addWidget(m_okButton);
    line->addWidget(m_cancelButton);
    line->addStretch();
    area->addLayout(line);
    // Starts closed to match the collapsed height set above; a hidden widget takes no space in the
    // row's layout.
    setCopyAreaVisible(false);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(topLine);
    layout->addWidget(m_copyArea);

    // Share and copy are connected to one slot that tells them apart by sender(), so the slot has
    // to be reached through these buttons' signals.
    connect(m_shareButton, &QPushButton::clicked, this, &YDKProjWidgetItem::showCopyWidget);
    connect(m_copyButton, &QPushButton::clicked, this, &YDKProjWidgetItem::showCopyWidget);
    connect(m_cancelButton, &QPushButton::clicked, this, &YDKProjWidgetItem::hidenCopyWidget);
    connect(m_okButton, &QPushButton::clicked, this, &YDKProjWidgetItem::doCopyProj);
    connect(m_deleteButton, &QPushButton::clicked, this, &YDKProjWidgetItem::doDeleteProj);
}

// Affects the three buttons only; an open copy area stays open when they are hidden.
void YDKProjWidgetItem::setButtonsVisible(bool visible)
{
    m_shareButton->setVisible(visible);
    m_copyButton->setVisible(visible);
    m_deleteButton->setVisible(visible);
}

// Switches the container and its contents together. A child hidden explicitly would stay hidden
// when only the container is shown again, so a widget added to this list must be in it for both
// directions.
void YDKProjWidgetItem::setCopyAreaVisible(bool visible)
{
    for (QWidget *widget : {static_cast<QWidget *>(m_copyArea), static_cast<QWidget *>(m_separator),
             static_cast<QWidget *>(m_captionLabel), static_cast<QWidget *>(m_textField),
             static_cast<QWidget *>(m_okButton), static_cast<QWidget *>(m_cancelButton)})
        widget->setVisible(visible);
}

void YDKProjWidgetItem::showCopyWidget(bool)
{
    // Called directly, outside any signal, sender() is null; that matches neither button, and the
    // call does nothing.
    auto *button = qobject_cast<QPushButton *>(sender());
    if (button != m_shareButton && button != m_copyButton)
        return;
    // A checkable button is closed: the click opens the area. The clicked() of a checkable
    // button has toggled its checked state, which means nothing here.
    if (button->isCheckable()) {
        // Sent before the height changes, so a directly connected receiver still finds the row at
        // its old height.
        emit signalShowCopyWidget(true);
        setFixedHeight(kOpenHeight);
        setCopyAreaVisible(true);
        // Marks this button as open, so its next click takes the other branch. The other button's
        // flag is left alone.
        button->setCheckable(false);
    } else {
        emit signalShowCopyWidget(false);
        setFixedHeight(kCollapsedHeight);
        setCopyAreaVisible(false);
        button->setCheckable(true);
    }
    // Set after either branch, so the caption, and with it the action of doCopyProj, follows the
    // button clicked last.
    m_captionLabel->setText(button == m_shareButton ? kShareCaption : kCopyCaption);
}

void YDKProjWidgetItem::hidenCopyWidget()
{
    setFixedHeight(kCollapsedHeight);
    setCopyAreaVisible(false);
    // Here the signal follows the collapse, so a directly connected receiver already finds the row
    // at its collapsed height.
    emit signalShowCopyWidget(false);
}

// Sends the typed text as a new name or as an account, depending on the caption. The area stays
// open and keeps its text afterwards.
void YDKProjWidgetItem::doCopyProj()
{
    // Only a completely empty field is refused, and then silently; the text is not trimmed, so
    // blanks are passed on as typed.
    const QString text = m_textField->text();
    if (text.isEmpty())
        return;
    // The two signals order their arguments differently: sharing sends the account first, copying
    // sends the project id first. All are strings, so the compiler would not notice a swap.
    const QString caption = m_captionLabel->text();
    if (caption.compare(kShareCaption, Qt::CaseInsensitive) == 0)
        emit signalShareProj(text, m_projectId, m_nameLabel->text());
    else if (caption.compare(kCopyCaption, Qt::CaseInsensitive) == 0)
        emit signalCopyProj(m_projectId, text);
}

void YDKProjWidgetItem::doDeleteProj()
{
    if (YDKMessageBox::showQuestion(QStringLiteral("是否要删除该工程?"), this) == 1024) {
        // The page rebuilds its rows meanwhile; this widget is only deleted later.
        QString projectId = m_projectId;
        // The signal takes a non-const reference, so receivers get the local copy and cannot alter
        // m_projectId.
        emit tableDeleteRow(projectId);
    }
    // The record holds just the user name and the command's caption; the other four texts are
    // empty, so the project is not identified in it.
    YDKPublicUserDataLogUtils::writeRecord(YDKUserSession::current()->getUserName(), QStringLiteral("删除工程"),
        QString(), QString(), QString(), QString());
}
