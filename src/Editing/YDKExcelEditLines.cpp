// The two line tools: grid lines on a side of the selection in one of eleven styles ("画 线"),
// and deletion lines drawn over the current cell and kept as its picture ("画删除线").
#include "YDKExcelEdit.h"

#include "QAxWidget.h"
#include "YDKExcelWidget.h"
#include "YDKSharedConstants.h"

#include <QAction>
#include <QButtonGroup>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QWidgetAction>

namespace {

// Builds the line menu and carries out its commands, and runs the mode for drawing deletion lines.
// For grid lines, a menu action carries its side code in its object name; frameLineCall reads it
// back from the sender together with the selected range, and the control then draws or clears. The
// style picked in the submenu waits in m_currentLineStyle until the next drawing. Deletion lines
// go through the overlay of m_excelWidget: onFrameDrawLine opens it and switches the editing
// actions off, and saving or cancelling switches them on again.
const QString kPictures = QStringLiteral(":/drawLine/res/Images/drawLine/");
const QString kSectionStyle
    = QStringLiteral("QLabel{color: #4b74a2; border: 2px solid  #eeeeee; background: #eeeeee; padding-left: 12px;}");
// The %1 is replaced by the path of the style's picture. The hover rule stands last, so its
// background wins over the checked one while the mouse is on a chosen button.
const QString kStyleButton = QStringLiteral(
    "QPushButton{image: url(%1);border: 1px solid white;} QPushButton:checked{background: #fcf1c2; border: 1px "
    "solid #f29536;} QPushButton:hover{background: #D6E2F3;}");

// One menu entry for a side. name is a number written as text, because frameLineCall turns the
// object name back into an integer; a name that is no number would give side 0.
struct Side
{
    const char *name;
    const char *text;
    const char *icon;
};
// Object name = the side code the control takes.
const Side kSides[] = {{"2", "左线", "leftFrame.png"}, {"3", "右线", "rightFrame.png"}, {"4", "上线", "topFrame.png"},
    {"5", "下线", "bottomFrame.png"}, {"1", "所有边框", "allFrame.png"}};

// code is both the button's id in the group and the style number handed to DrawGridLine, so it
// must be unique across the solid and dashed tables.
struct LineStyle
{
    int code;
    const char *picture;
};
const LineStyle kSolid[] = {{2, "solidLine.png"}, {3, "doubleSolidLine.png"}, {4, "maxSolidLine.png"}};
const LineStyle kDashed[] = {{5, "dottedLine.png"}, {6, "DDottedLine.png"}, {7, "DottePaddleLine.png"},
    {8, "Dotted4.png"}, {9, "smallDotted.png"}, {10, "Dotted5.png"}, {11, "Dotted6.png"}, {12, "Dotted7.png"}};

// Adds a heading as a label wrapped in a widget action, since a menu takes only actions. The
// action owns the label from setDefaultWidget on.
void addSection(QMenu *menu, const QString &text)
{
    auto *label = new QLabel(text, menu);
    label->setFixedHeight(24);
    label->setStyleSheet(kSectionStyle);
    auto *action = new QWidgetAction(menu);
    action->setDefaultWidget(label);
    menu->addAction(action);
}

} // namespace

void YDKExcelEdit::buildDrawLineMenu(QPushButton *button)
{
    button->setIcon(QIcon(QStringLiteral("://res/Icons/DrawLine.png")));
    m_drawLineMenu = new QMenu;
    m_drawLineMenu->setFixedWidth(130);
    m_drawLineMenu->setStyleSheet(kStyleMenuGreyBorder);
    button->setMenu(m_drawLineMenu);
    // Used twice with the same sides, once for drawing and once for clearing; only the slot
    // differs. The slots find their side through sender(), so they must stay directly connected to
    // these actions.
    const auto addSides = [this](void (YDKExcelEdit::*slot)()) {
        for (const Side &side : kSides) {
            QAction *a = m_drawLineMenu->addAction(
                QIcon(kPictures + QLatin1String(side.icon)), QString::fromUtf8(side.text), this, slot);
            a->setObjectName(QLatin1String(side.name));
        }
    };
    addSection(m_drawLineMenu, QStringLiteral("画线"));
    addSides(&YDKExcelEdit::drawFrameLine);
    QMenu *styles = m_drawLineMenu->addMenu(QIcon(kPictures + QStringLiteral("lineStyle.png")), QStringLiteral("样式"));
    buildLineStyleMenu(styles);
    addSection(m_drawLineMenu, QStringLiteral("抹线"));
    addSides(&YDKExcelEdit::deleteFrameLine);
}

void YDKExcelEdit::buildLineStyleMenu(QMenu *menu)
{
    menu->setStyleSheet(kStyleMenuGreyBorder);
    menu->setFixedWidth(130);
    // One exclusive group spans both sections, so choosing a dashed style unchecks a solid one.
    m_lineStyles = new QButtonGroup(menu);
    m_lineStyles->setExclusive(true);
    const auto addButtons = [this, menu](const LineStyle *first, const LineStyle *last) {
        for (const LineStyle *style = first; style != last; ++style) {
            auto *button = new QPushButton(menu);
            button->setFixedHeight(24);
            button->setCheckable(true);
            button->setStyleSheet(kStyleButton.arg(kPictures + QLatin1String(style->picture)));
            auto *action = new QWidgetAction(menu);
            action->setDefaultWidget(button);
            menu->addAction(action);
            m_lineStyles->addButton(button, style->code);
        }
    };
    addSection(menu, QStringLiteral("实线"));
    addButtons(std::begin(kSolid), std::end(kSolid));
    addSection(menu, QStringLiteral("虚线"));
    addButtons(std::begin(kDashed), std::end(kDashed));
    // The id is the style code: a click on dottedLine.png sends 5, and lineStyleBtn stores it. No
    // button is checked at the start, so until a click the member's own initial value is used.
    connect(m_lineStyles, &QButtonGroup::idClicked, this, &YDKExcelEdit::lineStyleBtn);
}

void YDKExcelEdit::lineStyleBtn(int style)
{
    m_currentLineStyle = style;
}

// Shared first half of drawing and clearing. It fills range with the selection's corners and side
// with the sender's code. It returns false without a control or when no action sent the signal, so
// a plain call from other code draws nothing.
bool YDKExcelEdit::frameLineCall(QVariantList &range, int &side)
{
    QAxWidget *ocx = control();
    if (!ocx)
        return false;
    range = {QVariant(), QVariant(), QVariant(), QVariant()};
    ocx->dynamicCall("GetSelectRange(int&, int&, int&, int&)", range);
    auto *action = qobject_cast<QAction *>(sender());
    if (!action)
        return false;
    side = action->objectName().toInt();
    return true;
}

void YDKExcelEdit::drawFrameLine()
{
    QVariantList range;
    int side = 0;
    // A true result also means that a control exists, which is why control() is used here without
    // a further test.
    if (frameLineCall(range, side))
        control()->dynamicCall("DrawGridLine(int, int, int, int, int, int, int)", range.value(0), range.value(1),
            range.value(2), range.value(3), side, m_currentLineStyle, -1);
}

void YDKExcelEdit::deleteFrameLine()
{
    QVariantList range;
    int side = 0;
    if (frameLineCall(range, side))
        control()->dynamicCall("ClearGridLine(int, int, int, int, int)", range.value(0), range.value(1), range.value(2),
            range.value(3), side);
}

// Enters the drawing mode. The overlay is shown before drawing is switched on, and the start
// button is disabled so the mode cannot be entered twice from it. The buttons for saving,
// refreshing and cancelling appear only now; each may be missing and is tested.
void YDKExcelEdit::onFrameDrawLine()
{
    if (!m_excelWidget || !control())
        return;
    m_excelWidget->showDrawOverlay();
    m_excelWidget->setDrawing(true);
    disableEditActions();
    if (m_drawDeleteLine)
        m_drawDeleteLine->setEnabled(false);
    for (QAction *a : {m_saveLine.data(), m_refreshLine.data(), m_cancelLine.data()}) {
        if (a)
            a->setVisible(true);
    }
}

void YDKExcelEdit::onSaveLine()
{
    if (!m_excelWidget)
        return;
    // Lines that could not be saved stay drawn, with 确定 still offered.
    if (m_excelWidget->saveLine())
        setEditActionsEnabled();
}

void YDKExcelEdit::onRefreshLine()
{
    if (m_excelWidget)
        m_excelWidget->refreshDrawView();
}

// Leaves the mode without saving. Unlike onSaveLine, which stays in the mode when saving fails,
// this way out always gives the editing actions back.
void YDKExcelEdit::onCancel()
{
    if (!m_excelWidget)
        return;
    m_excelWidget->closeDrawOverlay();
    setEditActionsEnabled();
}
