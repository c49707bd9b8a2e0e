// Commands whose features are still to come: the stamp dialogs and renumbering.
// Each does nothing until its feature lands.
#include "YDKExcelEdit.h"

void YDKExcelEdit::showRenumberDialog() { }
void YDKExcelEdit::showStampDialog() { }
