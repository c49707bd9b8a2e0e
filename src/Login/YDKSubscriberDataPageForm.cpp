/*
 * Lays out the member data page in code: a left column with header, nickname row, password row,
 * password panel, phone and e-mail, and a decorative picture at the right. Helpers make the
 * captions, titles, buttons and rows, and setupUi puts them in order and keeps the widgets the
 * page works with in the form's pointers. Widgets for the resting and the editing state are both
 * created and placed here; the page hides those that do not belong to the current state.
 */
#include "YDKSubscriberDataPageForm.h"

#include "YDKUserPageFormParts.h"

#include <QCoreApplication>
#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Looks texts up under the page class's context, since the form itself has no tr. Renaming the
// context would leave the texts untranslated until the translation files follow.
QString tr(const char *text)
{
    return QCoreApplication::translate("YDKSubscriberDataPage", text);
}

using userpageform::font;

QLabel *label(QWidget *parent, const char *name, const QString &text, const QFont &f, const char *colour)
{
    return userpageform::label(parent, name, text, f, QLatin1String(colour));
}

QLabel *caption(QWidget *parent, const char *name, const QString &text)
{
    return label(parent, name, text, font("宋体", 14), "#585858");
}

QLabel *sectionTitle(QWidget *parent, const char *name, const QString &text)
{
    return label(parent, name, text, font("微软雅黑", 20), "#9A9A9A");
}

// A row of widgets pushed in from the left.
QHBoxLayout *row(QBoxLayout *into, int left, int top, const QList<QWidget *> &widgets)
{
    // Sets no spacing, so the row inherits that of the layout it is added to. In the left column
    // this is 0, and widgets touch unless the caller sets a spacing on the returned layout.
    auto *h = new QHBoxLayout;
    h->setContentsMargins(left, top, 0, 0);
    for (QWidget *w : widgets)
        h->addWidget(w);
    h->addStretch();
    into->addLayout(h);
    return h;
}

// The button has no text, so the picture must carry the wording. Both pictures are stretched to 86
// x 31, and the hover picture also serves while the button is pressed.
QPushButton *pictureButton(QWidget *parent, const char *name, const char *picture, const char *hover)
{
    auto *b = new QPushButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setFixedSize(86, 31);
    b->setCursor(Qt::PointingHandCursor);
    b->setStyleSheet(QStringLiteral("QPushButton{border:none;border-image:url(%1);}"
                                    "QPushButton:hover,QPushButton:pressed{border-image:url(%2);}")
                         .arg(QLatin1String(picture), QLatin1String(hover)));
    return b;
}

// "保存" buttons are dark blue, "取消" buttons light blue; both darken under the mouse.
QPushButton *textButton(QWidget *parent, const char *name, const QString &text, bool save)
{
    // No size is set here; the callers give the nickname buttons a fixed size and the password
    // buttons a minimum.
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    b->setStyleSheet(QStringLiteral("QPushButton{background:%1;color:white;border:none;}"
                                    "QPushButton:hover{background:%2;color:white;}"
                                    "QPushButton:pressed{background:#364f6c;color:white;}")
                         .arg(save ? QStringLiteral("#4b74a2") : QStringLiteral("rgb(113, 155, 203)"),
                             save ? QStringLiteral("#405e80") : QStringLiteral("#527cad")));
    return b;
}

QLineEdit *passwordEdit(QWidget *parent, const char *name)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setFixedSize(375, 36);
    QFont f = e->font();
    f.setPointSize(12);
    e->setFont(f);
    e->setEchoMode(QLineEdit::Password);
    // Character code 42 is the asterisk, which replaces the platform's usual password dot and
    // matches the row of asterisks in lblPasswdValue.
    e->setStyleSheet(QStringLiteral("QLineEdit{color:#585858;border:1px solid #5FAFD4;padding-left:2px;"
                                    "lineedit-password-character:42;}"
                                    "QLineEdit:hover{border:1px solid #7198CA;}"));
    return e;
}

} // namespace

// Meant for one call on a page that has no layout yet. The root layout takes ownership of the
// nested ones, and the widgets are children of the page or of the password panel.
void YDKSubscriberDataPageForm::setupUi(QWidget *page)
{
    page->setObjectName(QStringLiteral("YDKSubscriberDataPage"));
    page->resize(1285, 897);
    auto *top = new QVBoxLayout(page);
    top->setContentsMargins(0, 0, 0, 0);
    auto *columns = new QHBoxLayout;
    top->addLayout(columns);

    auto *left = new QVBoxLayout;
    left->setContentsMargins(0, 0, 0, 0);
    // With zero spacing, the top margin given to each row is the whole gap above it: 20 below a
    // section title, 71 above the phone and e-mail titles.
    left->setSpacing(0);
    columns->addLayout(left);

    // Header.
    label = new QLabel(page);
    label->setObjectName(QStringLiteral("label"));
    label->setFixedWidth(94);
    label->setMinimumHeight(94);
    label->setStyleSheet(QStringLiteral("border-image:url(://res/Images/w_headportrait.png);background:transparent;"));
    // The member label hides the file's helper of that name in this method, hence the leading ::.
    labelUserName = ::label(page, "labelUserName", tr("昵称"), font("微软雅黑", 20), "#85C1DC");
    QHBoxLayout *header = row(left, 48, 48, {label, labelUserName});
    header->setSpacing(20);

    auto *label_7 = new QLabel(page);
    label_7->setObjectName(QStringLiteral("label_7"));
    label_7->setFixedSize(524, 1);
    label_7->setStyleSheet(QStringLiteral("background:#DCE3ED;"));
    row(left, 32, 42, {label_7});

    row(left, 59, 20, {sectionTitle(page, "label_11", tr("安全"))});

    // Nickname row.
    editNickName = new QLineEdit(page);
    editNickName->setObjectName(QStringLiteral("editNickName"));
    editNickName->setFixedSize(180, 30);
    QFont nickFont = editNickName->font();
    nickFont.setPointSize(14);
    editNickName->setFont(nickFont);
    editNickName->setStyleSheet(
        QStringLiteral("QLineEdit{color:#585858;background:transparent;border:none;padding-left:2px;}"));
    btnModNickName = pictureButton(
        page, "btnModNickName", ":res/Images/modnickname.png", ":res/Images/modnickname_hover_press.png");
    btnModNickOK = textButton(page, "btnModNickOK", tr("保存"), true);
    btnModNickOK->setFixedSize(70, 30);
    btnModNickCancel = textButton(page, "btnModNickCancel", tr("取消"), false);
    btnModNickCancel->setFixedSize(70, 30);
    auto *nickRow = new QHBoxLayout;
    nickRow->setContentsMargins(59, 20, 0, 0);
    nickRow->setSpacing(10);
    nickRow->addWidget(caption(page, "labelNickName_2", tr("昵称：")));
    nickRow->addWidget(editNickName);
    nickRow->addSpacing(40);
    // All three buttons sit side by side in the row. A hidden widget takes no room in a layout, so
    // the save and cancel buttons appear where the modify button was.
    nickRow->addWidget(btnModNickName);
    nickRow->addWidget(btnModNickOK);
    nickRow->addWidget(btnModNickCancel);
    nickRow->addStretch();
    left->addLayout(nickRow);

    // Password row and panel.
    lblPasswd = caption(page, "lblPasswd", tr("密码："));
    lblPasswdValue = caption(page, "lblPasswdValue", QStringLiteral("*********"));
    btnModPassword = pictureButton(
        page, "btnModPassword", ":res/Images/modpassword.png", ":res/Images/modpassword_hover_press.png");
    // Kept in a member because the page changes its margins when the password panel opens and
    // closes. The 59 and 18 are repeated in cancelModPasswd, so change them together.
    horizontalLayoutPwd = new QHBoxLayout;
    horizontalLayoutPwd->setObjectName(QStringLiteral("horizontalLayoutPwd"));
    horizontalLayoutPwd->setContentsMargins(59, 18, 0, 0);
    horizontalLayoutPwd->addWidget(lblPasswd);
    horizontalLayoutPwd->addWidget(lblPasswdValue);
    horizontalLayoutPwd->addSpacing(120);
    horizontalLayoutPwd->addWidget(btnModPassword);
    horizontalLayoutPwd->addStretch();
    left->addLayout(horizontalLayoutPwd);

    widgetModPwd = new QWidget(page);
    widgetModPwd->setObjectName(QStringLiteral("widgetModPwd"));
    auto *panel = new QVBoxLayout(widgetModPwd);
    panel->setContentsMargins(58, 0, 0, 0);
    panel->setSpacing(12);
    editCurPasswd = passwordEdit(widgetModPwd, "editCurPasswd");
    editNewPasswd = passwordEdit(widgetModPwd, "editNewPasswd");
    editAffirmPasswd = passwordEdit(widgetModPwd, "editAffirmPasswd");
    // The table copies the edit pointers, so the three fields must be created before it.
    const struct
    {
        const char *name;
        const char *text;
        QLineEdit *edit;
    } rows[] = {
        {"lblCurPasswd", "密码：", editCurPasswd},
        {"lblNewPasswd", "修改密码：", editNewPasswd},
        {"lblAffirmPasswd", "确认密码：", editAffirmPasswd},
    };
    for (const auto &r : rows) {
        QLabel *c = ::label(widgetModPwd, r.name, tr(r.text), font("宋体", 14), "#585858");
        // Equal caption widths make the three inputs start at the same x despite texts of
        // different length.
        c->setFixedWidth(100);
        c->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        auto *h = new QHBoxLayout;
        h->addWidget(c);
        h->addWidget(r.edit);
        h->addStretch();
        panel->addLayout(h);
    }
    btnModPasswdOK = textButton(widgetModPwd, "btnModPasswdOK", tr("保存"), true);
    btnModPasswdOK->setMinimumSize(80, 30);
    btnModPasswdCancel = textButton(widgetModPwd, "btnModPasswdCancel", tr("取消"), false);
    btnModPasswdCancel->setMinimumSize(80, 32);
    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 16, 0, 10);
    // 100 + 375 - 160 - 12 = 303: the widths of caption and input, less two 80 px buttons and the
    // 12 px between them. Adjust it when one of those widths changes.
    buttons->addSpacing(100 + 375 - 2 * 80 - 12);
    buttons->addWidget(btnModPasswdOK);
    buttons->addWidget(btnModPasswdCancel);
    buttons->addStretch();
    panel->addLayout(buttons);
    left->addWidget(widgetModPwd);

    // Phone and e-mail.
    row(left, 59, 71, {sectionTitle(page, "label_12", tr("手机联系方式"))});
    // This text stays visible until loadData sets the number.
    labelPhoneNo = caption(page, "labelPhoneNo", QStringLiteral("TextLabel"));
    row(left, 59, 20, {caption(page, "label_14", tr("号码：")), labelPhoneNo});
    row(left, 59, 71, {sectionTitle(page, "label_15", tr("邮箱地址"))});
    labelMailAddress = caption(page, "labelMailAddress", QStringLiteral("TextLabel"));
    row(left, 59, 20, {caption(page, "label_17", tr("邮箱：")), labelMailAddress});
    left->addStretch();

    // Hang tag on the right.
    auto *right = new QVBoxLayout;
    auto *widget_2 = new QWidget(page);
    widget_2->setObjectName(QStringLiteral("widget_2"));
    widget_2->setFixedSize(320, 270);
    // The #widget_2 selector relies on the object name above, and the attribute below is what lets
    // a bare QWidget paint the border-image.
    widget_2->setStyleSheet(QStringLiteral("#widget_2{border-image:url(:res/Images/rightHangtag.png);}"));
    widget_2->setAttribute(Qt::WA_StyledBackground);
    right->addWidget(widget_2);
    right->addStretch();
    // The stretch between the columns takes the spare width, so the left column stays at the left
    // and the picture keeps 40 px from the right edge.
    columns->addStretch();
    columns->addLayout(right);
    columns->addSpacing(40);
}
