/*
 * Passes the shared preview its wording and layout: six headings over five model columns, since
 * the first heading, "序号", has no column in the list.
 */
#include "YDKCountDisplay.h"

#include "YDKTestAccountModel.h"

YDKCountDisplay::YDKCountDisplay(QWidget *parent)
    : YDKTestAccountPreview(
        {QStringLiteral("试验台账汇总预览"), QStringLiteral("台账汇总预览表"), QStringLiteral("输入汇总表名称"),
            {QStringLiteral("序号"), QStringLiteral("施工部位"), QStringLiteral("留置组数"),
                QStringLiteral("设计强度等级"), QStringLiteral("龄期"), QStringLiteral("强度代表值")},
            {Part, Groups, DesignStrength, Age, StrengthValue}, QStringLiteral("请输入汇总表名称")},
        parent)
{
}
