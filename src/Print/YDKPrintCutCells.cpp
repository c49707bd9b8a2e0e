/*
 * Turns the cut-cell lists of a table control into readable lines and asks the user whether to
 * print or export despite them. lines and exportLines build the texts through line, and the two
 * ask functions take the result; an empty list counts as consent without a question.
 */
#include "YDKPrintCutCells.h"

#include "YDKMessageBox.h"

#include "QAxWidget.h"

#include <QMessageBox>

namespace YDKPrintCutCells {

QString line(const QString &table, const QString &sheet, int col, int row, const QString &text)
{
    // Line breaks and runs of spaces collapse first, so each cell stays on one line. A text of 12
    // characters is then shown whole, one of 13 as its first 12 and an ellipsis.
    QString start = text.simplified();
    if (start.size() > 12)
        start = start.left(12) + QStringLiteral("…");
    return QStringLiteral("%1 · %2 · 第%3行第%4列：%5").arg(table, sheet).arg(row).arg(col).arg(start);
}

QStringList lines(const QString &table, const QString &sheet, const QVariantList &cutCells)
{
    QStringList out;
    for (const QVariant &cut : cutCells) {
        const QVariantList cell = cut.toList();
        // Entries are column, row, text and an optional flag; a missing flag reads as false, so an
        // entry of three parts is listed.
        if (cell.size() < 3 || cell.value(3).toBool())
            continue;
        out << line(table, sheet, cell[0].toInt(), cell[1].toInt(), cell[2].toString());
    }
    return out;
}

bool askPrintAnyway(const QStringList &lines, QWidget *parent)
{
    if (lines.isEmpty())
        return true;
    const QString text = QStringLiteral("以下单元格的文字缩到6磅仍放不下，打印时会在单元格边缘截断：\n")
        + lines.join(QLatin1Char('\n')) + QStringLiteral("\n\n按“确定”照样打印，按“取消”返回修改。");
    return YDKMessageBox::showQuestion(text, parent) == QMessageBox::Ok;
}

QStringList exportLines(QAxWidget *control, const QString &table)
{
    QStringList out;
    const int sheets = control->dynamicCall("GetTotalSheets()").toInt();
    for (int s = 0; s < sheets; ++s) {
        const QVariantList cut = control->dynamicCall("GetExportCutCells(int)", s).toList();
        if (!cut.isEmpty())
            out << lines(table, control->dynamicCall("GetSheetLabel(int)", s).toString(), cut);
    }
    return out;
}

bool askExportAnyway(const QStringList &lines, QWidget *parent)
{
    if (lines.isEmpty())
        return true;
    const QString text
        = QStringLiteral("以下单元格的文字超过32767个字符（Excel单元格的上限），导出后只保留前32767个字符：\n")
        + lines.join(QLatin1Char('\n')) + QStringLiteral("\n\n按“确定”照样导出，按“取消”返回修改。");
    return YDKMessageBox::showQuestion(text, parent) == QMessageBox::Ok;
}

} // namespace YDKPrintCutCells
