// Commands whose features are still to come: renumbering.
// Each does nothing until its feature lands.
#include "YDKExcelEdit.h"

void YDKExcelEdit::showRenumberDialog() { }
