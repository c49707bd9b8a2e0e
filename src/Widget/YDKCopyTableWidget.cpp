#include "YDKCopyTableWidget.h"

#include "RVNCustomLineEdit.h"
#include "YDKDialog.h"
#include "YDKPosComboBox.h"
#include "YDKPositionManager.h"
#include "YDKSharedConstants.h"
#include "YDKSiteChoseFrm.h"
#include "YDKSpecialCharPopup.h"

#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

YDKCopyTableWidget::YDKCopyTableWidget(const QString &projectId, const QString &tableName, QWidget *parent)
    : YDKWidget(parent)
    , m_projectId(projectId)
    , m_nameEdit(new RVNCustomLineEdit(this))
    , m_copyRelatedBox(new QCheckBox(QStringLiteral("复制关联表"), this))
    , m_positionBox(new YDKPosComboBox(this))
    , m_specialCharButton(new QPushButton(QStringLiteral("特殊字符"), this))
    , m_okButton(new QPushButton(QStringLiteral("确定"), this))
    , m_cancelButton(new QPushButton(QStringLiteral("取消"), this))
{
    setFixedSize(666, 210);

    auto *title = new QLabel(QStringLiteral("请输入复制后表名:"), this);
    QFont titleFont(QStringLiteral("微软雅黑"));
    titleFont.setPixelSize(20);
    title->setFont(titleFont);
    title->setStyleSheet(QStringLiteral("QLabel{color: #6E7170; background: transparent;}"));

    QFont symbolFont(QStringLiteral("EUDC"));
    symbolFont.setPixelSize(14);
    m_nameEdit->setFont(symbolFont);
    m_nameEdit->setStyleSheet(
        m_nameEdit->styleSheet() + QStringLiteral("QLineEdit {color: #707070; padding-left: 4px;}"));
    m_nameEdit->setText(tableName);
    m_nameEdit->setFixedSize(216, 30);
    m_nameEdit->setFocus();

    QLabel *positionLabel = YDKSiteChoseFrm::positionLink(this, [this] {
        YDKSiteChoseFrm::choosePosition(this, m_projectId, [this](const QString &position) { setEditText(position); });
    });
    QFont labelFont(QStringLiteral("宋体"));
    labelFont.setPixelSize(14);
    positionLabel->setFont(labelFont);
    positionLabel->setStyleSheet(QStringLiteral("QLabel{color: #424242; background: transparent;}"));

    m_positionBox->setObjectName(QStringLiteral("comboBox"));
    m_positionBox->setFixedSize(190, 30);
    distinctLookupValues(m_projectId, m_positions);
    m_positionBox->setPositionList(m_positions);
    m_positionBox->setFont(QFont(QStringLiteral("EUDC")));
    m_positionBox->lineEdit()->setPlaceholderText(QStringLiteral("请选择..."));
    m_positionBox->setTriggerFlags(YDKPosComboBox::ActivateOnReturn);
    // No position is chosen yet: the placeholder shows.
    m_positionBox->setCurrentIndex(-1);

    m_specialCharButton->setIcon(QIcon(QStringLiteral(":/res/Icons/Symbol.png")));
    m_specialCharButton->setStyleSheet(kStyleWhiteButton);
    m_specialCharButton->setFixedSize(90, 30);

    // Only takes room, so that the option lines up under the name.
    auto *optionLabel = new QLabel(QStringLiteral("复制选项:"), this);
    optionLabel->setStyleSheet(
        optionLabel->styleSheet() + QStringLiteral("QLabel{color: #00000001; background: transparent;}"));
    m_copyRelatedBox->setStyleSheet(kStyleCheckBoxSpacing);

    m_okButton->setStyleSheet(kStyleDialogOkButton);
    m_cancelButton->setStyleSheet(kStyleDialogCancelButton);

    auto *titleRow = new QHBoxLayout;
    titleRow->setContentsMargins(2, 0, 0, 18);
    titleRow->addWidget(title);

    auto *positionRow = new QHBoxLayout;
    positionRow->setContentsMargins(10, 0, 8, 0);
    positionRow->setSpacing(13);
    positionRow->addWidget(positionLabel);
    positionRow->addWidget(m_positionBox);
    auto *nameRow = new QHBoxLayout;
    nameRow->setSpacing(0);
    nameRow->setContentsMargins(0, 0, 0, 26);
    nameRow->addStretch();
    nameRow->addWidget(m_nameEdit);
    nameRow->addLayout(positionRow);
    nameRow->addWidget(m_specialCharButton);

    auto *optionRow = new QHBoxLayout;
    optionRow->setSpacing(6);
    optionRow->setContentsMargins(0, 0, 0, 7);
    optionRow->addWidget(optionLabel);
    optionRow->addWidget(m_copyRelatedBox);
    optionRow->addItem(new QSpacerItem(40, 10, QSizePolicy::Expanding, QSizePolicy::Minimum));

    auto *buttonRow = new QHBoxLayout;
    buttonRow->setSpacing(6);
    buttonRow->addStretch();
    buttonRow->addWidget(m_okButton);
    buttonRow->addWidget(m_cancelButton);

    auto *main = new QVBoxLayout(this);
    main->setContentsMargins(40, 26, 38, 34);
    main->setSpacing(0);
    main->addLayout(titleRow);
    main->addLayout(nameRow);
    main->addLayout(optionRow);
    main->addLayout(buttonRow);

    connect(m_positionBox, &QComboBox::textActivated, this, &YDKCopyTableWidget::setEditText);
    connect(m_positionBox, &YDKPosComboBox::sigFocusIn, this, &YDKCopyTableWidget::setSiteName);
    connect(m_specialCharButton, &QPushButton::clicked, this, &YDKCopyTableWidget::showSpecialChar);
    connect(m_okButton, &QPushButton::clicked, this, &YDKCopyTableWidget::onOkClick);
    connect(m_nameEdit, &QLineEdit::editingFinished, this, &YDKCopyTableWidget::setTableName);
    connect(m_cancelButton, &QPushButton::clicked, this, &YDKCopyTableWidget::closeWidget);
    // The toolkit reports editingFinished on leaving only after an edit; leaving counts anyway.
    m_nameEdit->installEventFilter(this);
}

YDKCopyTableWidget::~YDKCopyTableWidget()
{
    // Children going later (focus leaving the name, the picker closing) must not call back into
    // a form that is no longer whole.
    m_nameEdit->removeEventFilter(this);
    for (QObject *child : findChildren<QObject *>())
        child->disconnect(this);
}

bool YDKCopyTableWidget::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_nameEdit && event->type() == QEvent::FocusOut)
        setTableName();
    return YDKWidget::eventFilter(watched, event);
}

void YDKCopyTableWidget::setTableName()
{
    m_specialCharTarget = 0;
}

void YDKCopyTableWidget::setSiteName()
{
    m_specialCharTarget = 1;
}

void YDKCopyTableWidget::insertSpecialChar(const QString &ch)
{
    if (m_specialCharTarget == 1) {
        m_positionBox->insertAtCursor(ch);
        return;
    }
    m_nameEdit->setText(m_nameEdit->text() + ch);
}

void YDKCopyTableWidget::showSpecialChar()
{
    // One picker at a time, placed inside the screen it opens on; pressing the button again
    // brings it forward instead of stacking another.
    if (!m_specialCharPopup) {
        m_specialCharPopup = new YDKSpecialCharPopup(this, m_specialCharButton, YDKSpecialCharPopup::KeepButtonEnabled);
        connect(m_specialCharPopup, &YDKSpecialCharPopup::speChar, this, &YDKCopyTableWidget::insertSpecialChar);
    }
    m_specialCharPopup->open();
}

void YDKCopyTableWidget::setEditText(const QString &position)
{
    m_positionBox->adoptPosition(m_projectId, position, m_positions);
    m_nameEdit->setText(YDKPosComboBox::nameWithPosition(m_nameEdit->text(), m_positions, position));
    m_nameEdit->setFocus();
}

void YDKCopyTableWidget::onOkClick()
{
    // The copy runs inside the emit, before the dialog closes.
    emit okBtnClicked(m_nameEdit->text(), m_copyRelatedBox->isChecked());
    close();
    emit closeWidget();
}
