/*
 * Builds the switch-account page in code: a left column with header, separator, heading, message,
 * two input rows and buttons, and a picture on the right. The small helpers create named, styled
 * widgets as children of the page, and setupUi places them in nested layouts. The struct's members
 * are the widgets the page class works with later; the Qt parents own them.
 */
#include "YDKChangeAccountPageForm.h"

#include "YDKCustomWaitingBox.h"
#include "YDKUserPageFormParts.h"

#include <QCoreApplication>
#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// A free function has no class context of its own, so the page's class name is given here;
// translations are looked up under that name, and the source text is returned when none is found.
QString tr(const char *text)
{
    return QCoreApplication::translate("YDKChangeAccountPage", text);
}

using userpageform::font;

QLabel *makeLabel(QWidget *parent, const char *name, const QString &text)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    return l;
}

QLineEdit *edit(QWidget *parent, const char *name)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setFixedSize(378, 35);
    e->setStyleSheet(QStringLiteral("QLineEdit {\n     color: #585858;\n     border: 1px solid #dcdcdc;\n}\n"
                                    "QLineEdit:hover {\n    border: 1px solid #7198CA;\n}"));
    return e;
}

QPushButton *button(QWidget *parent, const char *name, const QString &text, const char *normal, const char *hover)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    b->setMinimumSize(80, 30);
    // The two-argument arg() fills %1 with the resting colour and %2 with the hover colour in one
    // pass; the pressed colour is the same for both buttons.
    b->setStyleSheet(QStringLiteral("QPushButton{border: 1px;width: 70;height: 25;background: %1;color: white;}"
                                    "QPushButton:hover{background: %2;color: white;}"
                                    "QPushButton:pressed{background: #364f6c;color: white;}")
                         .arg(QLatin1String(normal), QLatin1String(hover)));
    return b;
}

// The returned layout has no parent yet; the caller hands it over with addLayout. The trailing
// stretch keeps caption and field together at the left.
QHBoxLayout *fieldRow(QWidget *page, const char *captionName, const QString &caption, QLineEdit *field)
{
    QLabel *c = makeLabel(page, captionName, caption);
    c->setFont(font("宋体", 14));
    c->setStyleSheet(QStringLiteral("color: #585858;"));
    auto *h = new QHBoxLayout;
    h->addWidget(c);
    h->addWidget(field);
    h->addStretch();
    return h;
}

} // namespace

void YDKChangeAccountPageForm::setupUi(QWidget *page)
{
    page->setObjectName(QStringLiteral("YDKChangeAccountPage"));
    page->resize(1057, 582);
    auto *top = new QHBoxLayout(page);
    top->setSpacing(100);
    top->setContentsMargins(0, 0, 0, 0);

    auto *left = new QVBoxLayout;
    left->setContentsMargins(48, 48, 0, 0);
    left->setSpacing(18);
    top->addLayout(left);

    // Header: portrait, name and (while switching) the waiting row in its place.
    label = new QLabel(page);
    label->setObjectName(QStringLiteral("label"));
    label->setMinimumSize(94, 94);
    label->setMaximumWidth(94);
    // Stands only until the first loadData, which replaces it with the style for the member's
    // gender. That style also caps the height, where only the width is capped here.
    label->setStyleSheet(QStringLiteral("border-image:url(:/res/Images/w_headportrait.png);background:transparent;"));
    // A placeholder: the page's constructor overwrites it with the login name.
    labelName = makeLabel(page, "labelName", tr("昵称"));
    labelName->setFont(font("微软雅黑", 20));
    labelName->setStyleSheet(QStringLiteral("color: #85C1DC;"));
    wdtWaiting = new QWidget(page);
    wdtWaiting->setObjectName(QStringLiteral("wdtWaiting"));
    wdtWaiting->setFixedHeight(40);
    auto *waitingRow = new QHBoxLayout(wdtWaiting);
    waitingRow->setContentsMargins(0, 0, 0, 0);
    // The spinner is in no layout and sits at the holder's top left corner, so the holder's fixed
    // 40 x 40 reserves its space in the row.
    auto *spinnerHolder = new QWidget(wdtWaiting);
    spinnerHolder->setFixedSize(40, 40);
    waitingBox = new YDKCustomWaitingBox(spinnerHolder);
    waitingBox->setObjectName(QStringLiteral("waitingBox"));
    waitingBox->setFixedSize(40, 40);
    lblTip = makeLabel(wdtWaiting, "lblTip", tr("正在切换..."));
    lblTip->setFont(font("微软雅黑", 10));
    lblTip->setStyleSheet(QStringLiteral("QLabel {\n      color: #585858;\n}"));
    waitingRow->addWidget(spinnerHolder);
    waitingRow->addWidget(lblTip);
    waitingRow->addStretch();
    auto *header = new QHBoxLayout;
    header->setSpacing(20);
    header->addWidget(label);
    // Name and waiting row are neighbours, but a box layout gives hidden widgets no room, so
    // whichever is visible stands directly beside the portrait.
    header->addWidget(labelName);
    header->addWidget(wdtWaiting);
    header->addStretch();
    left->addLayout(header);

    auto *label_7 = makeLabel(page, "label_7", QString());
    // One pixel high, the empty label serves as a separator line.
    label_7->setFixedSize(519, 1);
    label_7->setStyleSheet(QStringLiteral("QLabel {\n      height: 50;\n      background: #eaeaea;\n}"));
    left->addWidget(label_7);

    QLabel *heading = makeLabel(page, "label_4", tr("请重新输入想要切换的账号"));
    heading->setFont(font("微软雅黑", 17));
    heading->setStyleSheet(QStringLiteral("color: #b7b7b7;"));
    left->addWidget(heading);

    lblErrTip = makeLabel(page, "lblErrTip", QString());
    lblErrTip->setStyleSheet(QStringLiteral("color:red"));
    left->addWidget(lblErrTip);

    // Qt's default tab order follows creation order: user name, password, then the two buttons.
    // Creating them in another order changes the keyboard path.
    editUserName = edit(page, "editUserName");
    left->addLayout(fieldRow(page, "label_2", tr("账号:"), editUserName));
    editPassword = edit(page, "editPassword");
    // Only the display is masked; text() still returns the typed characters, which changeUser
    // reads.
    editPassword->setEchoMode(QLineEdit::Password);
    left->addLayout(fieldRow(page, "label_3", tr("密码:"), editPassword));

    btnChange = button(page, "btnChange", tr("切换"), "#4b74a2", "#405e80");
    btnCancel = button(page, "btnCancel", tr("取消"), "#709cca", "#527cad");
    auto *buttons = new QHBoxLayout;
    buttons->addSpacing(60);
    buttons->addWidget(btnChange);
    buttons->addSpacing(20);
    buttons->addWidget(btnCancel);
    buttons->addStretch();
    left->addLayout(buttons);
    // Takes up the spare height, so the column's rows stay together at the top.
    left->addStretch();

    auto *right = new QVBoxLayout;
    right->setContentsMargins(0, 48, 0, 0);
    QLabel *picture = makeLabel(page, "label_5", QString());
    picture->setMinimumSize(253, 295);
    picture->setStyleSheet(QStringLiteral("border-image:url(://res/Images/duang.png);background:transparent;"));
    right->addWidget(picture);
    right->addStretch();
    top->addLayout(right);
    top->addStretch();
}
