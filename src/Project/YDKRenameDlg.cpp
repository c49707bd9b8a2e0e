/*
 * Asks for a new name and hands it out through reName, followed by closeWidget. The name can be
 * typed, extended with special characters or, when positions are asked for, combined with a
 * position from the combo box or the site chooser. Both position sources end in setEditText, which
 * rebuilds the name from the current text and the list of known positions. m_editTarget remembers
 * which field was used last, so that a special character goes there even though the popup has
 * taken the focus.
 */
#include "YDKRenameDlg.h"

#include "RVNCustomLineEdit.h"
#include "YDKMessageBox.h"
#include "YDKPosComboBox.h"
#include "YDKPositionManager.h"
#include "YDKSharedConstants.h"
#include "YDKSiteChoseFrm.h"
#include "YDKSpecialCharPopup.h"
#include "YDKUtils.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

// The popup is given the special character button, and members are initialised in the order of
// their declaration. The button must therefore stay declared before the popup, or the popup would
// receive an unset pointer.
YDKRenameDlg::YDKRenameDlg(const QString &name, const QString &projectId, bool withPositions, QWidget *parent)
    : YDKWidget(parent)
    , m_nameEdit(new RVNCustomLineEdit(this))
    , m_projectId(projectId)
    , m_specialCharButton(new QPushButton(this))
    , m_okButton(new QPushButton(QStringLiteral("确定"), this))
    , m_cancelButton(new QPushButton(QStringLiteral("取消"), this))
    , m_speCharPopup(new YDKSpecialCharPopup(this, m_specialCharButton))
{
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setFixedSize(670, 210);

    auto *promptRow = new QHBoxLayout;
    promptRow->setContentsMargins(0, 0, 0, 20);
    auto *prompt = new QLabel(QStringLiteral("请输入名称"), this);
    QFont promptFont(QStringLiteral("微软雅黑"));
    promptFont.setPixelSize(20);
    prompt->setFont(promptFont);
    prompt->setStyleSheet(QStringLiteral("color: #6E7170; background: transparent;"));
    promptRow->addWidget(prompt);

    // Added to the field's existing style sheet, because setStyleSheet alone would replace it.
    m_nameEdit->setStyleSheet(
        m_nameEdit->styleSheet() + QStringLiteral("QLineEdit {color: #717171; padding-left: 4px;}"));
    m_nameEdit->setFixedSize(216, 30);
    m_nameEdit->setText(name);
    // With the old name selected, the first key typed replaces it.
    m_nameEdit->selectAll();
    QFont symbolFont(QStringLiteral("EUDC"));
    symbolFont.setPixelSize(14);
    m_nameEdit->setFont(symbolFont);

    // Stays null without positions, and the name row then holds only the name field and the
    // special character button.
    QHBoxLayout *positionGroup = nullptr;
    if (withPositions) {
        positionGroup = new QHBoxLayout;
        positionGroup->setSpacing(13);
        positionGroup->setContentsMargins(4, 0, 2, 0);
        // The caption opens the chooser of floor, pipeline and element positions.
        QLabel *label = YDKSiteChoseFrm::positionLink(this, [this] { showSite(); });
        QFont labelFont(QStringLiteral("宋体"));
        labelFont.setPixelSize(14);
        label->setFont(labelFont);
        label->setStyleSheet(QStringLiteral("QLabel{color: #414444; background: transparent;}"));
        m_positionChooser = new YDKPosComboBox(this);
        m_positionChooser->setObjectName(QStringLiteral("comboBox"));
        m_positionChooser->setFixedSize(190, 30);
        m_positionChooser->setFont(QFont(QStringLiteral("EUDC")));
        // Fills m_positions, so it has to come before the list is given to the chooser.
        reloadPositions();
        m_positionChooser->setPositionList(m_positions);
        m_positionChooser->lineEdit()->setPlaceholderText(QStringLiteral("请选择..."));
        m_positionChooser->setTriggerFlags(YDKPosComboBox::ActivateOnReturn);
        positionGroup->addWidget(label);
        positionGroup->addWidget(m_positionChooser);
    }

    m_specialCharButton->setFixedSize(90, 30);
    m_specialCharButton->setText(QStringLiteral("特殊字符"));
    m_specialCharButton->setIcon(QIcon(QStringLiteral(":/res/Icons/Symbol.png")));
    m_specialCharButton->setStyleSheet(kStyleWhiteButton);

    auto *nameRow = new QHBoxLayout;
    nameRow->setSpacing(6);
    nameRow->setContentsMargins(0, 0, 0, 46);
    nameRow->addStretch();
    nameRow->addWidget(m_nameEdit);
    if (positionGroup)
        nameRow->addLayout(positionGroup);
    nameRow->addWidget(m_specialCharButton);

    if (m_positionChooser) {
        // QComboBox emits textActivated when the user picks an entry, not when code changes the
        // selection, so filling the list leaves the name as it is.
        connect(m_positionChooser, &QComboBox::textActivated, this, &YDKRenameDlg::setEditText);
        connect(m_positionChooser, &YDKPosComboBox::sigFocusIn, this, &YDKRenameDlg::setSiteName);
    }
    connect(m_specialCharButton, &QPushButton::clicked, this, &YDKRenameDlg::showSpeChar);
    connect(m_speCharPopup, &YDKSpecialCharPopup::speChar, this, &YDKRenameDlg::insertSpeChar);
    connect(m_nameEdit, &QLineEdit::editingFinished, this, &YDKRenameDlg::setTableName);
    // The toolkit reports editingFinished on leaving only after an edit; leaving counts anyway.
    m_nameEdit->installEventFilter(this);

    m_okButton->setStyleSheet(kStyleDialogOkButton);
    m_cancelButton->setStyleSheet(kStyleDialogCancelButton);
    auto *buttonRow = new QHBoxLayout;
    buttonRow->setSpacing(6);
    buttonRow->addStretch();
    buttonRow->addWidget(m_okButton);
    buttonRow->addWidget(m_cancelButton);
    connect(m_okButton, &QPushButton::clicked, this, &YDKRenameDlg::confirm);
    // Cancel goes straight to closeWidget, so no reName is sent.
    connect(m_cancelButton, &QPushButton::clicked, this, &YDKRenameDlg::closeWidget);

    auto *main = new QVBoxLayout(this);
    main->setContentsMargins(40, 26, 38, 34);
    main->setSpacing(0);
    main->addLayout(promptRow);
    main->addLayout(nameRow);
    main->addLayout(buttonRow);
}

YDKRenameDlg::~YDKRenameDlg()
{
    // Children going later (focus moving off the name field, a chooser closing) must not call
    // back into a dialog that is no longer whole.
    m_nameEdit->removeEventFilter(this);
    // findChildren searches the whole tree below the dialog, so nested children are cut off as
    // well as direct ones.
    for (QObject *child : findChildren<QObject *>())
        child->disconnect(this);
}

bool YDKRenameDlg::eventFilter(QObject *watched, QEvent *event)
{
    // Qt sends FocusOut to the old widget before FocusIn to the new one. Moving from the name to
    // the chooser thus sets the target to 0 here first, and sigFocusIn then sets it to 1. The
    // event itself is passed on, so the field still handles it.
    if (watched == m_nameEdit && event->type() == QEvent::FocusOut)
        setTableName();
    return YDKWidget::eventFilter(watched, event);
}

void YDKRenameDlg::confirm()
{
    // Only an entirely empty text is refused, and the dialog then stays open. A name of blanks
    // passes and is sent untrimmed.
    const QString name = m_nameEdit->text();
    if (name.isEmpty()) {
        YDKMessageBox::showInfo(QStringLiteral("内容为空,请重新输入！"), this);
        return;
    }
    // The name goes out before the request to close, so a receiver has it while the dialog is
    // still open.
    emit reName(name);
    emit closeWidget();
}

void YDKRenameDlg::reloadPositions()
{
    // Cleared first, so that no position from an earlier load remains in the list.
    m_positions.clear();
    distinctLookupValues(m_projectId, m_positions);
}

void YDKRenameDlg::setEditText(const QString &position)
{
    // The position list is dealt with before the name, since nameWithPosition works from
    // m_positions as well as from the current text.
    if (m_positionChooser)
        m_positionChooser->adoptPosition(m_projectId, position, m_positions);
    else
        reloadPositions();
    m_nameEdit->setText(YDKPosComboBox::nameWithPosition(m_nameEdit->text(), m_positions, position));
    // When the focus leaves the name field again, the event filter makes it the target for special
    // characters.
    m_nameEdit->setFocus();
}

void YDKRenameDlg::insertSpeChar(const QString &character)
{
    // Target 1 is the position chooser, where the character goes in at the cursor. In the other
    // case it is added at the end of the name wherever the cursor stands: "AB" and "X" give "ABX".
    if (m_editTarget == 1 && m_positionChooser) {
        m_positionChooser->insertAtCursor(character);
        return;
    }
    m_nameEdit->setText(m_nameEdit->text() + character);
}

void YDKRenameDlg::setEnableSpeBtn(bool enabled)
{
    m_specialCharButton->setEnabled(enabled);
}

void YDKRenameDlg::setTableName()
{
    m_editTarget = 0;
}

void YDKRenameDlg::setSiteName()
{
    m_editTarget = 1;
}

void YDKRenameDlg::showSpeChar()
{
    m_speCharPopup->open();
}

void YDKRenameDlg::showSite()
{
    // A position chosen there takes the same path as one picked in the combo box.
    YDKSiteChoseFrm::choosePosition(this, m_projectId, [this](const QString &position) { setEditText(position); });
}
