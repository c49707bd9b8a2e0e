// Commands whose features are still to come: lines, marks, pictures, stamps and renumbering.
// Each does nothing until its feature lands.
#include "YDKExcelEdit.h"

#include <QMenu>

void YDKExcelEdit::toggleSlash() { }
void YDKExcelEdit::showFormulaWizard() { }
void YDKExcelEdit::insertEudcSymbol() { }
void YDKExcelEdit::insertMark(int) { }
void YDKExcelEdit::deleteMark() { }
void YDKExcelEdit::showRenumberDialog() { }
void YDKExcelEdit::showStampDialog() { }
void YDKExcelEdit::showInsertImageWidget() { }
void YDKExcelEdit::deletePicture() { }

void YDKExcelEdit::insertSpeChar(const QString &) { }
void YDKExcelEdit::drawFrameLine() { }
void YDKExcelEdit::onFrameDrawLine() { }
void YDKExcelEdit::onSaveLine() { }
void YDKExcelEdit::onRefreshLine() { }
void YDKExcelEdit::onCancel() { }
void YDKExcelEdit::lineStyleBtn(int) { }
void YDKExcelEdit::deleteFrameLine() { }
void YDKExcelEdit::updateCurOrAllTable(bool, const QString &, const QPoint &, const QPoint &) { }
void YDKExcelEdit::delFloatImageInCurTable() { }
void YDKExcelEdit::delFloatImageInAllTable() { }

QMenu *YDKExcelEdit::buildDrawLineMenu()
{
    return nullptr;
}
