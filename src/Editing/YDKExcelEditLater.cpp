// Commands whose features are still to come: formats, fitting, random values, lines, marks,
// pictures, stamps and renumbering. Each does nothing until its feature lands.
#include "YDKExcelEdit.h"

#include <QMenu>

void YDKExcelEdit::toggleBold() { }
void YDKExcelEdit::toggleItalic() { }
void YDKExcelEdit::toggleUnderline() { }
void YDKExcelEdit::toggleSlash() { }
void YDKExcelEdit::setVerticalAlign() { }
void YDKExcelEdit::setHorizontalAlign() { }
void YDKExcelEdit::mergeCells() { }
void YDKExcelEdit::unmergeCells() { }
void YDKExcelEdit::toggleWrapText() { }
void YDKExcelEdit::toggleCellLock() { }
void YDKExcelEdit::showFormulaWizard() { }
void YDKExcelEdit::insertEudcSymbol() { }
void YDKExcelEdit::insertMark(int) { }
void YDKExcelEdit::deleteMark() { }
void YDKExcelEdit::generateRandomValues() { }
void YDKExcelEdit::showRandomNumberDialog() { }
void YDKExcelEdit::showRenumberDialog() { }
void YDKExcelEdit::showStampDialog() { }
void YDKExcelEdit::showInsertImageWidget() { }
void YDKExcelEdit::deletePicture() { }
void YDKExcelEdit::showCellPropertyDialog() { }
void YDKExcelEdit::clearCellFormat() { }
void YDKExcelEdit::clearCellContent() { }

void YDKExcelEdit::editTextFont(const QString &) { }
void YDKExcelEdit::editTextSize(const QString &) { }
void YDKExcelEdit::insertSpeChar(const QString &) { }
void YDKExcelEdit::drawFrameLine() { }
void YDKExcelEdit::onFrameDrawLine() { }
void YDKExcelEdit::onSaveLine() { }
void YDKExcelEdit::onRefreshLine() { }
void YDKExcelEdit::onCancel() { }
void YDKExcelEdit::lineStyleBtn(int) { }
void YDKExcelEdit::adjustRowHeight() { }
void YDKExcelEdit::adjustCurCellFontSize() { }
void YDKExcelEdit::deleteFrameLine() { }
void YDKExcelEdit::updateCurOrAllTable(bool, const QString &, const QPoint &, const QPoint &) { }
void YDKExcelEdit::delFloatImageInCurTable() { }
void YDKExcelEdit::delFloatImageInAllTable() { }
void YDKExcelEdit::adjustCurCellWidth() { }

QMenu *YDKExcelEdit::buildDrawLineMenu()
{
    return nullptr;
}
