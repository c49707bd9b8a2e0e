/*
 * Builds the find and replace form and turns its clicks into signals; the searching and replacing
 * are left to whoever receives them. The two scope buttons decide which find signal is sent and
 * whether the replace controls are shown. Showing or hiding those controls changes the form's
 * fixed height by a constant amount, which updateHeight() then reports. The replace buttons share
 * emitReplace() and differ only in the mode they pass.
 */
#include "YDKFindWidget.h"

#include "RVNCustomLineEdit.h"
#include "YDKMessageBox.h"
#include "YDKSharedConstants.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {
// Added by one scope slot and taken off by the other, so the form's height is either 222 or 222 +
// 130 = 352.
const int kReplaceRowHeight = 130;
const QString kGroupStyle = QStringLiteral("margin-top: 4px; padding-top: -4px;");

QRadioButton *radio(const QString &text, QWidget *parent)
{
    auto *button = new QRadioButton(text, parent);
    button->setObjectName(QStringLiteral("findAndReplace"));
    button->setCheckable(true);
    return button;
}

QPushButton *button(const QString &text, const QString &name, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setFixedWidth(75);
    return b;
}

RVNCustomLineEdit *textEdit(int width, int height, QWidget *parent)
{
    auto *edit = new RVNCustomLineEdit(parent);
    edit->setFixedSize(width, height);
    edit->setTextMargins(2, 2, 2, 2);
    edit->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return edit;
}

QLabel *topLabel(const QString &text, const QString &style, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setStyleSheet(style);
    return label;
}

// A label, a group with the two buttons spaced apart, and a stretch.
QHBoxLayout *choiceRow(const QString &caption, QRadioButton *first, QRadioButton *second, int spacing,
    const QMargins &margins, QWidget *parent)
{
    auto *group = new QGroupBox(parent);
    group->setFlat(false);
    group->setStyleSheet(kGroupStyle);
    auto *inner = new QHBoxLayout(group);
    inner->setSpacing(spacing);
    // Radio buttons exclude each other among the children of one parent. Each pair therefore gets
    // its own group box: with a common parent, choosing a direction would uncheck the scope.
    first->setParent(group);
    second->setParent(group);
    inner->addWidget(first);
    inner->addWidget(second);
    // Created without a parent; the caller's addLayout() takes ownership of it.
    auto *row = new QHBoxLayout;
    row->setContentsMargins(margins);
    row->addWidget(new QLabel(caption, parent));
    row->addWidget(group);
    row->addStretch();
    return row;
}
} // namespace

// Members are initialised in the order the class declares them, whatever the order here, so
// m_replaceRow has to be declared before the edit and the three buttons that take it as their
// parent.
YDKFindWidget::YDKFindWidget(QWidget *parent)
    : YDKWidget(parent)
    , m_catalog(radio(QStringLiteral("工程目录"), this))
    , m_content(radio(QStringLiteral("工程内容"), this))
    , m_up(radio(QStringLiteral("向上"), this))
    , m_down(radio(QStringLiteral("向下"), this))
    , m_findEdit(textEdit(284, 48, this))
    , m_findButton(button(QStringLiteral("查找下一处"), QStringLiteral("pushButton"), this))
    , m_replaceRow(new QWidget(this))
    , m_replaceEdit(textEdit(284, 110, m_replaceRow))
    , m_replaceButton(button(QStringLiteral("替换"), QStringLiteral("pushButton"), m_replaceRow))
    , m_replaceTableButton(button(QStringLiteral("替换当前表"), QStringLiteral("cancelButton"), m_replaceRow))
    , m_replaceAllButton(button(QStringLiteral("替换全部"), QStringLiteral("cancelButton"), m_replaceRow))
    , m_readOnly(new QCheckBox(QStringLiteral("替换只读单元格"), this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(12, 0, 11, 20);
    layout->addLayout(choiceRow(QStringLiteral("查找范围:"), m_catalog, m_content, 28, QMargins(9, 6, 11, 0), this));
    layout->addLayout(choiceRow(QStringLiteral("查找方向:"), m_up, m_down, 52, QMargins(9, -6, 11, 0), this));

    auto *separator = new QLabel(this);
    separator->setStyleSheet(
        QStringLiteral("border: 0px; border-top: 1px solid lightgray; height: 1px; margin-right:11px"));
    layout->addWidget(separator);

    m_findButton->setStyleSheet(QStringLiteral("margin-left:4px;"));
    auto *findRow = new QHBoxLayout;
    findRow->setSpacing(0);
    findRow->setContentsMargins(0, 0, 9, 0);
    findRow->addWidget(topLabel(QStringLiteral("查找内容:"), QStringLiteral("margin-top: 2px;"), this));
    findRow->addWidget(m_findEdit);
    findRow->addWidget(m_findButton);
    layout->addLayout(findRow);

    m_replaceRow->setContentsMargins(0, 0, 0, 0);
    auto *replaceLayout = new QHBoxLayout(m_replaceRow);
    replaceLayout->setContentsMargins(2, 20, 9, 0);
    replaceLayout->addWidget(topLabel(QStringLiteral("替换内容:"), QStringLiteral("margin-top:2px;"), m_replaceRow));
    replaceLayout->addWidget(m_replaceEdit);
    auto *buttons = new QVBoxLayout;
    buttons->setSpacing(16);
    buttons->addWidget(m_replaceButton);
    buttons->addWidget(m_replaceTableButton);
    buttons->addWidget(m_replaceAllButton);
    replaceLayout->addLayout(buttons);
    layout->addWidget(m_replaceRow);

    m_readOnly->setStyleSheet(kStyleCheckBoxSpacing);
    auto *options = new QHBoxLayout;
    options->setSpacing(6);
    options->setContentsMargins(9, 40, 11, 10);
    // Created before the scope slots are connected, as both of them use it.
    m_optionsLabel = new QLabel(QStringLiteral("选项:"), this);
    options->addWidget(m_optionsLabel);
    options->addWidget(m_readOnly);
    options->addStretch();
    layout->addLayout(options);

    // The starting state is set by hand and must agree with itself: catalog scope, replace
    // controls hidden, and the height that goes with them hidden.
    m_catalog->setChecked(true);
    m_down->setChecked(true);
    // Hiding the row takes its edit and buttons with it; the options label and the check box sit
    // outside it, so they are hidden and shown one by one.
    m_replaceRow->hide();
    m_optionsLabel->hide();
    m_readOnly->hide();
    // The slots only add to or subtract from the current height, so this has to be the height
    // without the replace row.
    setFixedSize(480, 222);

    // clicked() is not sent by setChecked(): code that checks a scope button this way must also
    // call its slot, or the replace controls keep the state of the other scope.
    connect(m_catalog, &QRadioButton::clicked, this, &YDKFindWidget::onCatalogRadBtnChecked);
    connect(m_content, &QRadioButton::clicked, this, &YDKFindWidget::onContentRadBtnChecked);
    connect(m_findButton, &QPushButton::clicked, this, &YDKFindWidget::onFindClicked);
    connect(m_replaceButton, &QPushButton::clicked, this, &YDKFindWidget::onReplaceClicked);
    connect(m_replaceTableButton, &QPushButton::clicked, this, &YDKFindWidget::onReplaceCurTabClicked);
    connect(m_replaceAllButton, &QPushButton::clicked, this, &YDKFindWidget::onReplaceAllClicked);
    // textChanged() also reports text set by code, which textEdited() would not.
    connect(m_findEdit, &QLineEdit::textChanged, this, &YDKFindWidget::findEditChanged);
}

void YDKFindWidget::onContentRadBtnChecked()
{
    // The row's visibility, not the button, tells the state: a second click must not grow twice.
    if (!m_replaceRow->isHidden())
        return;
    setFixedHeight(height() + kReplaceRowHeight);
    m_replaceRow->show();
    m_optionsLabel->show();
    m_readOnly->show();
    // The amount is positive in both directions; the second argument carries the sign, 1 for
    // growing and -1 for shrinking. It is sent once the form already has its new height.
    emit updateHeight(kReplaceRowHeight, 1);
}

void YDKFindWidget::onCatalogRadBtnChecked()
{
    // isHidden() tells whether the row itself was hidden. isVisible() would also be false while
    // the whole form is not on screen, and a switch made then would skip the shrinking.
    if (m_replaceRow->isHidden())
        return;
    setFixedHeight(height() - kReplaceRowHeight);
    m_replaceRow->hide();
    m_optionsLabel->hide();
    m_readOnly->hide();
    emit updateHeight(kReplaceRowHeight, -1);
}

void YDKFindWidget::onFindClicked()
{
    const QString text = m_findEdit->text();
    // Only a text of no characters is turned away; blanks are not trimmed and are searched for as
    // typed.
    if (text.isEmpty())
        return;
    // The scope buttons exclude each other, so the other branch means the content scope. The first
    // argument is true for a search upwards.
    if (m_catalog->isChecked())
        emit findCatalog(m_up->isChecked(), text);
    else
        emit findContent(m_up->isChecked(), text);
}

// Mode 1 comes from the single replace, 2 from the current table and 3 from replacing all. Nothing
// is checked here: the callers have made sure that both texts are filled in.
void YDKFindWidget::emitReplace(int mode)
{
    // The fields are read at this moment, which for replacing all is after the question has been
    // answered.
    emit replace(m_findEdit->text(), m_replaceEdit->text(), m_up->isChecked(), m_readOnly->isChecked(), mode);
}

void YDKFindWidget::onReplaceClicked()
{
    // An empty replacement sends nothing, so this form cannot be used to delete the text found.
    if (!m_findEdit->text().isEmpty() && !m_replaceEdit->text().isEmpty())
        emitReplace(1);
}

void YDKFindWidget::onReplaceCurTabClicked()
{
    if (!m_findEdit->text().isEmpty() && !m_replaceEdit->text().isEmpty())
        emitReplace(2);
}

void YDKFindWidget::onReplaceAllClicked()
{
    // Tested before the question, so that nobody is asked to confirm a replacement that would not
    // be sent.
    if (m_findEdit->text().isEmpty() || m_replaceEdit->text().isEmpty())
        return;
    const int answer = YDKMessageBox::showQuestion(
        QStringLiteral("此操作会批量更改表格中单元格内容，可能存在误修改行为。\n确定替换全部？"),
        QApplication::activeWindow());
    // Only this answer sends the replacement; any other result ends the click without a signal.
    if (answer == 1024)
        emitReplace(3);
}
