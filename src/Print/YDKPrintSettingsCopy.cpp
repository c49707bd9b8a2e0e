/*
 * Copies by reading each setting from one control through a dynamic call and writing it straight
 * to the other, keeping no state. Both pointers are used unchecked, so the caller must pass live
 * controls.
 */
#include "YDKPrintSettingsCopy.h"

#include "QAxWidget.h"

#include <QStringList>

void copyPrintAreaLabelsScaleAndTexts(QAxWidget *from, QAxWidget *to)
{
    int area[4];
    for (int k = 0; k < 4; ++k)
        area[k] = from->dynamicCall("PrintGetPrintArea(int,int)", k, 0).toInt();
    to->dynamicCall("PrintRange(int, int,int,int)", area[0], area[1], area[2], area[3]);

    // The getter gives one code while the setter takes two flags: 1 becomes (1, 0), 2 becomes (0,
    // 1) and 4 becomes (1, 1). Another code, such as 3, leaves the target's labels unchanged.
    switch (from->dynamicCall("GetPrintLabel()").toInt()) {
    case 0: to->dynamicCall("PrintLabel(int, int)", 0, 0); break;
    case 1: to->dynamicCall("PrintLabel(int, int)", 1, 0); break;
    case 2: to->dynamicCall("PrintLabel(int, int)", 0, 1); break;
    case 4: to->dynamicCall("PrintLabel(int, int)", 1, 1); break;
    default: break;
    }

    to->dynamicCall("PrintSetScale(double)", from->dynamicCall("PrintGetScale()").toDouble());

    // Empty parts count: "||" still splits into three and sets three empty texts.
    const QStringList header = from->dynamicCall("PrintGetHeader()").toString().split(QLatin1Char('|'));
    if (header.size() == 3)
        to->dynamicCall("PrintSetHead(string, string, string)", header[0], header[1], header[2]);
    const QStringList footer = from->dynamicCall("PrintGetFooter()").toString().split(QLatin1Char('|'));
    if (footer.size() == 3)
        to->dynamicCall("PrintSetFoot(string, string,string)", footer[0], footer[1], footer[2]);
}
