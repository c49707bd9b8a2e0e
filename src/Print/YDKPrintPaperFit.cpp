#include "YDKPrintPaperFit.h"

#include "CellPrintLayout.h"
#include "CellView.h"

namespace YDKPrintPaperFit {

void install()
{
    CellView::setPaperFitter(&CellPrintLayout::layOut);
}

} // namespace YDKPrintPaperFit
