/*
 * Sets up the shared preview window for assessments and checks that its rows agree in one column.
 */
#include "YDKAssessDisplay.h"

#include "YDKMessageBox.h"
#include "YDKTestAccountModel.h"

#include <QStandardItemModel>

// The headings have one entry more than the ledger columns, since 序号 comes first. Preview column 2
// is therefore Curing and 3 DesignStrength, the numbers sameValue tests.
YDKAssessDisplay::YDKAssessDisplay(QWidget *parent)
    : YDKTestAccountPreview(
        {QStringLiteral("试验台账评定预览"), QStringLiteral("台账评定预览表"), QStringLiteral("输入评定表名称"),
            {QStringLiteral("序号"), QStringLiteral("施工部位"), QStringLiteral("养护方法"),
                QStringLiteral("设计强度等级"), QStringLiteral("龄期"), QStringLiteral("强度代表值")},
            {Part, Curing, DesignStrength, Age, StrengthValue}, QStringLiteral("请输入评定表名称")},
        parent)
{
}

// An empty preview returns true. In other columns a difference returns false without a message.
bool YDKAssessDisplay::sameValue(int column, const QString &text)
{
    const QStandardItemModel *preview = previewModel();
    for (int row = 0; row < preview->rowCount(); ++row) {
        if (preview->data(preview->index(row, column)).toString() == text)
            continue;
        if (column == 2)
            YDKMessageBox::showTip(QStringLiteral("请选择相同的养护方法"), this);
        else if (column == 3)
            YDKMessageBox::showTip(QStringLiteral("请选择相同的设计强度"), this);
        return false;
    }
    return true;
}
