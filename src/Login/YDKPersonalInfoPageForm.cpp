/*
 * Builds the widget tree of the personal-information page in one pass and leaves the widgets the
 * page needs later in the form's pointers. Small helpers each make one piece, and setupUi stacks
 * the pieces into two columns: header, view panel and edit panel on the left, the completeness
 * rating on the right. No signals are connected and no member data is read here. Both left panels
 * come out unhidden, so the caller decides which one shows. Order matters inside setupUi, since
 * later steps read pointers and fonts set by earlier ones.
 */
#include "YDKPersonalInfoPageForm.h"

#include "RVNCustomLineEdit.h"
#include "YDKUserPageFormParts.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The form is a plain struct without QObject's tr, so this function looks texts up under the page
// class's context. A translation is found only while this string matches the context in the
// translation files.
QString tr(const char *text)
{
    return QCoreApplication::translate("YDKPersonalInfoPage", text);
}

using userpageform::font;
using userpageform::label;

QLabel *picture(QWidget *parent, const char *name, const QString &path, const QSize &size)
{
    auto *l = new QLabel(parent);
    l->setObjectName(QLatin1String(name));
    l->setFixedSize(size);
    l->setScaledContents(true);
    l->setPixmap(QPixmap(path));
    return l;
}

// A row of widgets pushed in from the left (or, with right > 0, pushed to the right edge).
QHBoxLayout *row(QBoxLayout *into, int left, const QList<QWidget *> &widgets, int right = -1, int spacing = 6)
{
    // The sign of right picks the side: -1 puts the stretch after the widgets, while 0 or more
    // puts it before them and becomes the right margin. Passing 0 is therefore not the default; it
    // pushes the row flush to the right edge.
    auto *h = new QHBoxLayout;
    h->setContentsMargins(left, 0, right < 0 ? 0 : right, 0);
    h->setSpacing(spacing);
    if (right >= 0)
        h->addStretch();
    for (QWidget *w : widgets)
        h->addWidget(w);
    if (right < 0)
        h->addStretch();
    into->addLayout(h);
    return h;
}

const QString kPanelTitleColour = QStringLiteral("#9A9A9A");
const QString kTextColour = QStringLiteral("#585858");

const QString kEditLook = QStringLiteral("QLineEdit{color:#585858;border:1px solid #dcdcdc;}"
                                         "QLineEdit:hover{border:1px solid #7198CA;}");

const QString kComboLook = QStringLiteral(
    "QComboBox{color:#585858;border:1px solid #dcdcdc;background:white;padding-left:4px;}"
    "QComboBox QAbstractItemView{color:#6f6f6f;background:white;border:1px solid #658cd9;outline:none;}"
    "QComboBox QAbstractItemView::item{min-height:25px;color:#757575;background:white;}"
    "QComboBox::drop-down{width:24px;border:1px solid white;}"
    "QComboBox::down-arrow{image:url(:/icons/RVNCustomComboBoxEx-downarrow.png);}"
    "QComboBox QScrollBar:vertical{width:14px;}");

QPushButton *button(QWidget *parent, const char *name, const QString &text, const QString &normal, const QString &hover,
    const QSize &size, const QFont &f)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    b->setFixedSize(size);
    b->setFont(f);
    b->setStyleSheet(QStringLiteral("QPushButton{background:%1;color:white;border:none;}"
                                    "QPushButton:hover{background:%2;}"
                                    "QPushButton:pressed{background:#364f6c;}")
                         .arg(normal, hover));
    return b;
}

} // namespace

// Expects a page without a layout and runs once for it: Qt refuses a second layout on a widget,
// and another run would overwrite the pointers with a new set of widgets.
void YDKPersonalInfoPageForm::setupUi(QWidget *page)
{
    page->resize(1439, 942);
    // Cascades to the line edits under the page. kEditLook names no background, so it leaves this
    // transparent one in force.
    page->setStyleSheet(QStringLiteral("QLineEdit{color:#585858;background:transparent;}"));
    auto *top = new QHBoxLayout(page);
    top->setContentsMargins(0, 0, 0, 0);
    top->setSpacing(90);

    // Left column: header, rule, and the two panels of which one shows at a time.
    auto *left = new QVBoxLayout;
    left->setContentsMargins(0, 48, 0, 0);
    left->setSpacing(0);
    top->addLayout(left, 1);

    label = new QLabel(page);
    label->setObjectName(QStringLiteral("label"));
    label->setFixedWidth(94);
    label->setMinimumHeight(94);
    label->setStyleSheet(QStringLiteral("QLabel{border-image:url(://res/Images/w_headportrait.png);}"));
    // Inside this method the member label hides the helper function of the same name, so the
    // helper has to be called as ::label.
    labelName = ::label(page, "labelName", tr("昵称"), font("微软雅黑", 20), QStringLiteral("#85C1DC"));
    row(left, 48, {label, labelName}, -1, 20);

    left->addSpacing(42);
    auto *label_7 = new QLabel(page);
    label_7->setObjectName(QStringLiteral("label_7"));
    label_7->setMinimumWidth(519);
    label_7->setMaximumWidth(549);
    label_7->setFixedHeight(1);
    label_7->setStyleSheet(QStringLiteral("background:#DCE3ED;"));
    row(left, 28, {label_7});

    // View panel.
    widgetDisplay = new QWidget(page);
    widgetDisplay->setObjectName(QStringLiteral("widgetDisplay"));
    auto *display = new QVBoxLayout(widgetDisplay);
    display->setContentsMargins(59, 20, 0, 0);
    display->setSpacing(30);
    display->addWidget(::label(widgetDisplay, "label_34", tr("个人信息"), font("微软雅黑", 20), kPanelTitleColour));
    // value points at the member to fill, because the labels are made only in the loop below. The
    // texts in initial stay on screen until the page sets real ones.
    const struct
    {
        const char *caption;
        const char *name;
        QLabel **value;
        const char *initial;
    } viewRows[] = {
        {"用 户 名：", "labelUserName", &labelUserName, "TextLabel"},
        {"昵    称：", "labelNickName", &labelNickName, "TextLabel"},
        {"地    区：", "labelRegion", &labelRegion, "*********"},
        {"行    业：", "labelIndustry", &labelIndustry, "*********"},
        {"联系方式：", "labelPhoneNo", &labelPhoneNo, "TextLabel"},
        {"邮    箱：", "labelMailAddress", &labelMailAddress, "TextLabel"},
        {"街道地址：", "labelAddress", &labelAddress, "TextLabel"},
    };
    for (const auto &r : viewRows) {
        QLabel *caption = ::label(widgetDisplay, "", tr(r.caption), font("宋体", 14), kTextColour);
        *r.value = ::label(widgetDisplay, r.name, QString::fromUtf8(r.initial), font("宋体", 14), kTextColour);
        row(display, 0, {caption, *r.value}, -1, 10);
    }
    left->addWidget(widgetDisplay);

    // Edit panel: captions in one column, inputs 30 px to their right, the buttons below.
    widgetEdit = new QWidget(page);
    widgetEdit->setObjectName(QStringLiteral("widgetEdit"));
    auto *edit = new QVBoxLayout(widgetEdit);
    edit->setContentsMargins(59, 20, 0, 0);
    edit->setSpacing(20);
    edit->addWidget(::label(widgetEdit, "label_43", tr("编辑资料"), font("微软雅黑", 20), kPanelTitleColour));
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(30);
    grid->setVerticalSpacing(12);
    // This lambda and the next make children of widgetEdit, so that panel must exist before they
    // run. The edit look is appended to the control's own style sheet, which keeps the rules
    // RVNCustomLineEdit may have set for itself.
    auto lineEdit = [this](const char *name, int height) {
        auto *e = new RVNCustomLineEdit(widgetEdit);
        e->setObjectName(QLatin1String(name));
        e->setFixedSize(378, height);
        e->setStyleSheet(e->styleSheet() + kEditLook);
        return e;
    };
    auto combo = [this](const char *name) {
        auto *c = new QComboBox(widgetEdit);
        c->setObjectName(QLatin1String(name));
        c->setFixedSize(378, 33);
        return c;
    };
    editNickName = lineEdit("editNickName", 32);
    editQQNumber = lineEdit("editQQNumber", 33);
    editPhone = lineEdit("editPhone", 33);
    // Read-only rather than disabled: the number can still be selected and copied, but not typed
    // over.
    editPhone->setReadOnly(true);
    editEmail = lineEdit("editEmail", 33);
    editEmail->setCursor(Qt::IBeamCursor);
    genderComboBox = combo("genderComboBox");
    genderComboBox->setStyleSheet(kComboLook);
    editAge = lineEdit("editAge", 33);
    editTitle = lineEdit("editTitle", 33);
    editDuties = lineEdit("editDuties", 33);
    quartersComboBox = combo("quartersComboBox");
    editWorkYears = lineEdit("editWorkYears", 33);
    editDetailAddr = lineEdit("editDetailAddr", 34);
    // Holds the input pointers by value, unlike viewRows, so the inputs must be made before this
    // point; one created later would enter the grid as null. The order here is the order on
    // screen.
    const struct
    {
        const char *caption;
        QWidget *input;
    } editRows[] = {
        {"昵    称：", editNickName},
        {"QQ 号 码：", editQQNumber},
        {"手    机：", editPhone},
        {"邮    箱：", editEmail},
        {"性    别：", genderComboBox},
        {"年    龄：", editAge},
        {"职    务：", editTitle},
        {"职    称：", editDuties},
        {"岗    位：", quartersComboBox},
        {"工作年限：", editWorkYears},
        {"地    址：", editDetailAddr},
    };
    int line = 0;
    for (const auto &r : editRows) {
        QLabel *caption = ::label(widgetEdit, "", tr(r.caption), font("宋体", 14), kTextColour);
        caption->setFixedSize(90, 33);
        QFont inputFont = r.input->font();
        inputFont.setPointSize(12);
        r.input->setFont(inputFont);
        grid->addWidget(caption, line, 0);
        grid->addWidget(r.input, line, 1);
        ++line;
    }
    // The empty third column takes the leftover width, which keeps captions and inputs together at
    // the left.
    grid->setColumnStretch(2, 1);
    edit->addLayout(grid);
    // Both buttons copy the font of editNickName, which the loop above has just set to 12 points.
    // Made before the loop, they would get the earlier size.
    btnModify = button(widgetEdit, "btnModify", tr("保存"), QStringLiteral("#4b74a2"), QStringLiteral("#405e80"),
        QSize(72, 30), editNickName->font());
    btnCancel = button(widgetEdit, "btnCancel", tr("取消"), QStringLiteral("rgb(113, 155, 203)"),
        QStringLiteral("#527cad"), QSize(72, 30), editNickName->font());
    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->addStretch();
    buttons->addWidget(btnModify);
    buttons->addWidget(btnCancel);
    // The buttons end where the inputs end: 90 + 30 + 378.
    auto *buttonBox = new QWidget(widgetEdit);
    buttonBox->setFixedWidth(90 + 30 + 378);
    buttonBox->setLayout(buttons);
    // 12 - 20 gives a spacer of -8, which offsets the layout's own 20 px between items. The gap
    // above the buttons comes to 12, as between the grid rows.
    edit->addSpacing(12 - edit->spacing());
    edit->addWidget(buttonBox);
    left->addWidget(widgetEdit);
    left->addStretch();

    // Right column: the completeness panel.
    auto *right = new QVBoxLayout;
    right->setContentsMargins(0, 48, 48, 0);
    top->addLayout(right);
    widget = new QWidget(page);
    widget->setObjectName(QStringLiteral("widget"));
    widget->setFixedSize(372, 656);
    right->addWidget(widget);
    right->addStretch();

    auto *side = new QVBoxLayout(widget);
    side->setContentsMargins(0, 0, 0, 0);
    side->setSpacing(0);
    side->addSpacing(85);
    auto *label_23 = picture(widget, "label_23", QStringLiteral("://res/Images/fones.png"), QSize(188, 40));
    row(side, 30, {label_23});

    side->addSpacing(18);
    widgetPercent = new QWidget(widget);
    widgetPercent->setObjectName(QStringLiteral("widgetPercent"));
    widgetPercent->setFixedSize(50, 33);
    // A bare QWidget needs this attribute to paint a border-image from a style sheet. The
    // #widgetPercent selector depends on the object name set above and keeps the picture off the
    // label inside.
    widgetPercent->setAttribute(Qt::WA_StyledBackground);
    widgetPercent->setStyleSheet(QStringLiteral("#widgetPercent{border-image:url(:/res/Images/percentage.png);}"));
    auto *percent = new QHBoxLayout(widgetPercent);
    percent->setContentsMargins(0, 0, 0, 0);
    lblPercent = new QLabel(QStringLiteral("100%"), widgetPercent);
    lblPercent->setObjectName(QStringLiteral("lblPercent"));
    lblPercent->setAlignment(Qt::AlignCenter);
    // The bottom margin of 8 leaves 25 of the 33 px for centring, which lifts the text by 4 px.
    lblPercent->setContentsMargins(0, 0, 0, 8);
    QFont percentFont = lblPercent->font();
    percentFont.setPointSize(11);
    lblPercent->setFont(percentFont);
    lblPercent->setStyleSheet(QStringLiteral("color:white;background:transparent;"));
    percent->addWidget(lblPercent);
    // The row is kept because its left margin places the badge. At 84 the middle of the 50 px
    // badge lies at 84 + 25 = 109, next to the bar's left end at 110. One percent is 2.2 px of the
    // 220 px bar.
    horizontalLayoutPercent = row(side, 84, {widgetPercent}, -1, 0);

    progressBar = new QProgressBar(widget);
    progressBar->setObjectName(QStringLiteral("progressBar"));
    progressBar->setFixedSize(220, 10);
    progressBar->setOrientation(Qt::Horizontal);
    progressBar->setRange(0, 100);
    // A starting value only. The bar and lblPercent are not connected, so code that shows a
    // percentage has to set both.
    progressBar->setValue(50);
    progressBar->setTextVisible(false);
    progressBar->setStyleSheet(QStringLiteral("QProgressBar{border:none;background:#8cc8e0;}"
                                              "QProgressBar::chunk{background:red;}"));
    row(side, 110, {progressBar});

    const QFont statusFont = font("微软雅黑", 13);
    auto statusRow = [&](int above, int indent, const char *icon, const char *caption, const char *captionText,
                         const char *status, const char *statusText, QLabel **iconOut, QLabel **statusOut) {
        side->addSpacing(above);
        *iconOut = picture(widget, icon, QStringLiteral("://res/Images/no.png"), QSize(23, 23));
        QLabel *c = ::label(widget, caption, tr(captionText), statusFont, QStringLiteral("white"));
        *statusOut = ::label(widget, status, tr(statusText), statusFont, QStringLiteral("#d55a52"));
        row(side, indent, {*iconOut, c, *statusOut});
    };
    statusRow(45, 100, "lblBasicInfoStatusIcon", "label_9", "基本信息 :", "lblBasicInfoStatus", "未完成填写",
        &lblBasicInfoStatusIcon, &lblBasicInfoStatus);
    statusRow(34, 80, "lblPhotoStatusIcon", "label_13", "个人头像 :", "lblPhotoStatus", "未设置", &lblPhotoStatusIcon,
        &lblPhotoStatus);
    statusRow(34, 60, "lblIdentityInfoStatusIcon", "label_19", "身份信息 :", "lblIdentityInfoStatus", "未完成填写",
        &lblIdentityInfoStatusIcon, &lblIdentityInfoStatus);

    side->addSpacing(44);
    auto *label_21 = new QLabel(widget);
    label_21->setObjectName(QStringLiteral("label_21"));
    label_21->setFixedSize(210, 1);
    label_21->setStyleSheet(QStringLiteral("background:#DCE3ED;"));
    // Pushed to the right: in the 372 px panel the line runs from 372 - 70 - 210 = 92 to 302.
    row(side, 0, {label_21}, 70);

    side->addSpacing(25);
    row(side, 40, {::label(widget, "label_20", tr("完善所有资料可获得奖励"), statusFont, QStringLiteral("white"))});
    side->addSpacing(6);
    row(side, 92,
        {::label(widget, "label_24", QStringLiteral("+3"), font("微软雅黑", 20, true), QStringLiteral("#e93829")),
            ::label(widget, "label_22", tr("积分"), statusFont, QStringLiteral("white"))});
    side->addSpacing(30);
    pushButton = button(widget, "pushButton", tr("马上填写"), QStringLiteral("#4b75a2"), QStringLiteral("#405e80"),
        QSize(206, 30), font("微软雅黑", 12));
    row(side, 0, {pushButton}, 100);
    side->addStretch();
}
