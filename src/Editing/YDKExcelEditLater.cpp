// Commands whose features are still to come: stamps, renumbering and floating pictures.
// Each does nothing until its feature lands.
#include "YDKExcelEdit.h"

void YDKExcelEdit::showRenumberDialog() { }
void YDKExcelEdit::showStampDialog() { }

void YDKExcelEdit::updateCurOrAllTable(bool, const QString &, const QPoint &, const QPoint &) { }
void YDKExcelEdit::delFloatImageInCurTable() { }
void YDKExcelEdit::delFloatImageInAllTable() { }
