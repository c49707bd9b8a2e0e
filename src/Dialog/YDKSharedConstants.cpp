/*
 * Defines the texts declared in YDKSharedConstants.h: Chinese titles and calendar names, short
 * codes, a key text and Qt style sheets. A const at file level is private to its file in C++, so
 * the include is needed: its extern declarations make these strings visible to the rest of the
 * program. The strings are set up at program start in no fixed order relative to globals of other
 * files, so another global's initialiser must not read them. In the style sheets, when two equally
 * specific rules set the same property, the later one wins, so the order of rules matters.
 */
#include "YDKSharedConstants.h"

// The literals hold Chinese characters directly, so the file's encoding and the one the compiler
// assumes must agree.
const QString kDivisionSummaryTitle = QStringLiteral("分部汇总");
const QString kSubItemSummaryTitle = QStringLiteral("分项汇总");
const QString kInspectionLotRecordTitle = QStringLiteral("检验批质量验收记录");

// Each value repeats the end of its constant's name, so changing a value makes the name
// misleading.
const QString kTableCodeYBGCYSJL = QStringLiteral("YBGCYSJL");
const QString kTableCodeZLGLTYML = QStringLiteral("ZLGLTYML");
const QString kTableCodeJYP_GB = QStringLiteral("JYP_GB");
const QString kTableCodeJYP_DB = QStringLiteral("JYP_DB");
const QString kCodeF = QStringLiteral("F");
const QString kCodeG = QStringLiteral("G");
const QString kTableCodeSGCL = QStringLiteral("SGCL");

// Sixteen ASCII characters give 16 bytes, the key length of AES-128. AES is symmetric, so both
// ends must hold the same text.
const QString kServerAesKey = QStringLiteral("mavrotinqesk8352");

// Listed from Sunday, whereas QDate::dayOfWeek() counts Monday as 1 and Sunday as 7. Taking that
// number modulo 7 gives the place in this list: 7 becomes 0, Sunday.
const QString kWeekdaySunday = QStringLiteral("星期日");
const QString kWeekdayMonday = QStringLiteral("星期一");
const QString kWeekdayTuesday = QStringLiteral("星期二");
const QString kWeekdayWednesday = QStringLiteral("星期三");
const QString kWeekdayThursday = QStringLiteral("星期四");
const QString kWeekdayFriday = QStringLiteral("星期五");
const QString kWeekdaySaturday = QStringLiteral("星期六");

// QDate::month() counts from 1, so month 1 is the first name here. November and December have
// three characters, the others two.
const QString kMonthJanuary = QStringLiteral("一月");
const QString kMonthFebruary = QStringLiteral("二月");
const QString kMonthMarch = QStringLiteral("三月");
const QString kMonthApril = QStringLiteral("四月");
const QString kMonthMay = QStringLiteral("五月");
const QString kMonthJune = QStringLiteral("六月");
const QString kMonthJuly = QStringLiteral("七月");
const QString kMonthAugust = QStringLiteral("八月");
const QString kMonthSeptember = QStringLiteral("九月");
const QString kMonthOctober = QStringLiteral("十月");
const QString kMonthNovember = QStringLiteral("十一月");
const QString kMonthDecember = QStringLiteral("十二月");

// Four numbers in one text; splitting at the underscores gives 150, 200, 150 and 100.
const QString kSizeList150_200_150_100 = QStringLiteral("150_200_150_100");

// The transparent background lets the parent's colour show behind the text.
const QString kStyleGreyLabel = QStringLiteral("QLabel{color:rgb(118,118,118);background:transparent;}");

// Names after # are object names, so a view must carry the matching one to get those rules. They
// outrank the plain hover rule at the end: a selected cell of "table" keeps rgb(213,225,242) under
// the mouse. The alternate colour shows only in views with alternating rows switched on.
const QString kStyleTableView
    = QStringLiteral("QTableView{border:0px;alternate-background-color:rgb(241,245,248);}"
                     "QTableView#table::item{height:40px;color:rgb(58,58,58);padding-left:5px;}"
                     "QTableView#table::item:selected{font:12px;color:black;background:rgb(213,225,242);}"
                     "QTableView#testCountTableView::item:selected{font:12px;color:black;"
                     "background:rgb(213,225,242);border-top:0px;border-bottom:0px;}"
                     "QTableView#YDKCountDisplayView::item{height:40px;color:rgb(58,58,58);padding-left:5px;"
                     "text-align:center;}"
                     "QTableView::item:hover{font:12px;color:black;background:rgb(226,232,239);}");

// The section borders have the colour of the section background, so they blend in. White shows
// where no section covers the header.
const QString kStyleHeaderView
    = QStringLiteral("QHeaderView{border:none;color:rgb(58,58,58);min-height:30px;background:white;}"
                     "QHeaderView::section{border-top:1px solid rgb(226,232,239);"
                     "border-left:1px solid rgb(226,232,239);background:rgb(226,232,239);}");

// The bare QWidget selector also matches child widgets of the one that gets this sheet, unless
// they have rules of their own.
const QString kStyleToolArea
    = QStringLiteral("QWidget{background:rgb(241,245,248);border-left:1px;border-right:1px;border-top:none;"
                     "height:56px;}");

// Applies only to tool buttons inside a QToolBar. Pressed and checked come after hover so that
// they win while the mouse is over the button.
const QString kStyleToolBarButtons = QStringLiteral("QToolBar QToolButton:hover{background:#d6e2f3;}"
                                                    "QToolBar QToolButton:pressed{background:#c4d7f3;}"
                                                    "QToolBar QToolButton:checked{background:#c4d7f3;}");

// A button being pressed is usually hovered too, so the pressed rule has to stay last.
const QString kStyleWhiteButton
    = QStringLiteral("QPushButton{border:1px solid #dbe3ec;background:white;width:70;height:25;color:#4c74a2;}"
                     "QPushButton:hover{background:#dde8f4;color:#4c74a2;}"
                     "QPushButton:pressed{background:#c4dbf6;color:#4c74a2;}");

// kStyleBlueButton2 holds the same rules; a change of look belongs in both.
const QString kStyleBlueButton
    = QStringLiteral("QPushButton{border:1px;width:70;height:25;background:#4b74a2;color:white;}"
                     "QPushButton:hover{background:#405e80;}"
                     "QPushButton:pressed{background:#364f6c;}");

// Differs from kStyleBlueButton in the normal and hover colours only; both turn #364f6c when
// pressed.
const QString kStyleLightBlueButton
    = QStringLiteral("QPushButton{border:1px;width:70;height:25;background:rgb(113,155,203);color:white;}"
                     "QPushButton:hover{background:#527cad;}"
                     "QPushButton:pressed{background:#364f6c;}");

// Padding runs top, right, bottom, left: 25 pixels on the right, 10 on the left. The bottom border
// draws the line between items.
const QString kStyleMenu
    = QStringLiteral("QMenu{border:1px solid #e8e8e8;background:white;color:#585858;}"
                     "QMenu::item{padding:2px 25px 2px 10px;height:25px;border-bottom:1px solid #dbdbdb;}"
                     "QMenu::item:selected{background:#c4d7f3;height:25px;}");

// The white item border is invisible on the white menu but reserves its pixel, so the orange
// border of a checked item does not shift the text. The checked rule follows the selected one, so
// a checked item keeps its yellow background while highlighted.
const QString kStyleMenuGreyBorder
    = QStringLiteral("QMenu{background:white;color:#585858;border:1px solid #c7c7c7;}"
                     "QMenu::item{padding:2px 25px 2px 20px;color:#585858;height:24px;margin-left:12px;"
                     "border:1px solid #ffffff;}"
                     "QMenu::item:selected{background:#D6E2F3;}"
                     "QMenu::item:checked{background:#fcf1c2;border:1px solid #f29536;}"
                     "QMenu::separator{height:2px;background:lightblue;margin-left:10px;margin-right:5px;}"
                     "QMenu::indicator{width:13px;height:13px;}");

// Covers the two plain states; a partially checked tri-state box matches neither rule.
const QString kStyleCheckBoxImages
    = QStringLiteral("QCheckBox::indicator:unchecked{image:url(://res/Images/checkboxDown.png);}"
                     "QCheckBox::indicator:checked{image:url(://res/Images/checkboxUp.png);}");

// The hover rule names two states and so outranks the plain unchecked rule. A checked box has no
// hover picture and looks the same under the mouse.
const QString kStyleCheckBoxSpacing
    = QStringLiteral("QCheckBox{spacing:5px;}"
                     "QCheckBox::indicator{width:15px;height:15px;}"
                     "QCheckBox::indicator:unchecked{image:url(://res/Images/checkboxNormal.png);}"
                     "QCheckBox::indicator:unchecked:hover{image:url(://res/Images/checkboxHover.png);}"
                     "QCheckBox::indicator:checked{image:url(://res/Icons/checkboxCheckedNormal.png);}");

// A radio button is either checked or unchecked, so these two rules cover every state.
const QString kStyleRadioButtonImages
    = QStringLiteral("QRadioButton::indicator:unchecked{image:url(:/res/Icons/find-nonselected.png);}"
                     "QRadioButton::indicator:checked{image:url(:/res/Icons/find-selected.png);}");

// Same rules as kStyleBlueButton, differing only in spaces and line breaks. Qt draws both alike,
// but the two strings do not compare equal.
const QString kStyleBlueButton2 = QStringLiteral("QPushButton {\n    border: 1px;\n    width: 70;\n    height: 25;\n"
                                                 "    background: #4b74a2;\n    color: white;\n}\n"
                                                 "QPushButton:hover {\n    background: #405e80;\n}\n"
                                                 "QPushButton:pressed {\n    background: #364f6c;\n}\n");

// The spaced-out twin of kStyleLightBlueButton; keep their colours in step.
const QString kStyleLightBlueButton2
    = QStringLiteral("QPushButton {\n    border: 1px;\n    width: 70;\n    height: 25;\n"
                     "    background: rgb(113, 155, 203);\n    color: white;\n}\n"
                     "QPushButton:hover {\n    background: #527cad;\n}\n"
                     "QPushButton:pressed {\n    background: #364f6c;\n}\n");

// With no border, the picture is stretched over the whole button. The size matches
// kStyleNextMonthButton, so the two arrows pair up.
const QString kStylePrevMonthButton = QStringLiteral("QPushButton{border:0px;width:10;height:15;"
                                                     "border-image:url(:/res/Images/beforemonth.png) no-repeat;}");

const QString kStyleNextMonthButton = QStringLiteral("QPushButton{border:0px;width:10;height:15;"
                                                     "border-image:url(:/res/Images/nextmonth.png) no-repeat;}");

// Tabs have no right border because the next tab's left border divides them; the last tab has no
// neighbour and draws its own. The selected tab spreads one pixel over each neighbour, except at
// the outer ends, and lacks a bottom line so that it opens into the pane. The last tab's blue
// border survives the later grey rule because its selector names more states.
const QString kStylePrintTabWidget
    = QStringLiteral("QTabWidget::pane{border:1px solid #d5d6da;border-top:0px;margin-top:-2px;"
                     "background-image:url(://res/Images/printTab.png);}"
                     "QTabBar::tab{color:#333333;border:1px solid #d5d6da;border-right:0px;border-bottom:0px;"
                     "padding:5px;}"
                     "QTabBar::tab:selected{color:#4C75A0;padding:5px;border-bottom:0px;"
                     "border-left:1px solid #4E91DA;border-right:1px solid #4E91DA;border-top:1px solid #4E91DA;"
                     "margin-left:-1px;margin-right:-1px;}"
                     "QTabBar::tab:first:selected{margin-left:0px;}"
                     "QTabBar::tab:last:selected{margin-right:0px;border-right:1px solid #4E91DA;}"
                     "QTabBar::tab:last{border-right:1px solid #d5d6da;}"
                     "QTabBar::tab:!selected{border-bottom:1px solid #d5d6da;}");

// The selected rule comes last, so its white text wins over the hover colour. It sets no border,
// so a selected tab still gets the hover border.
const QString kStyleLineTabWidget
    = QStringLiteral("QTabWidget::pane{border:none;border-top:1px solid #72A3D4;}"
                     "QTabBar::tab{color:#585858;border:none;padding:10px;}"
                     "QTabBar::tab:hover{color:#585858;border:1px solid #77bbff;border-bottom:none;}"
                     "QTabBar::tab:pressed{color:#585858;border:1px solid #77bbff;border-bottom:none;"
                     "padding:-10px;}"
                     "QTabBar::tab:selected{color:white;background:#72a3d4;padding:10px;}");

// Hovering changes only the border's colour, not its width, so the contents do not move.
const QString kStyleSpinBox = QStringLiteral("QSpinBox{border:1px solid #d5d6da;width:25px;}"
                                             "QSpinBox:hover{border:1px solid #658cd9;}"
                                             "QSpinBox::up-button{image:url(://res/Images/arrowUp.png);}"
                                             "QSpinBox::down-button{image:url(://res/Images/arrowDown.png);}");

// Close to kStyleBlueButton but not equal: #4b75a2 has green 117, #4b74a2 has 116.
const QString kStyleDialogOkButton
    = QStringLiteral("QPushButton{border: 1px; width: 72px; height: 28px; background-color: #4b75a2; color: white;}"
                     "QPushButton:hover{background-color: #405e80;}QPushButton:pressed{background-color: #364f6c;}");
// Keeps the size of kStyleDialogOkButton so that the two line up side by side.
const QString kStyleDialogCancelButton
    = QStringLiteral("QPushButton{border: 1px; width: 72px; height: 28px; background-color: #709cca; color: white;}"
                     "QPushButton:hover{background-color: #527cad;}QPushButton:pressed{background-color: #364f6c;}");
