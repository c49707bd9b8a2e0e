// Another program's clipboard text read from the X server itself. Qt 5 turns the UTF8_STRING
// target, the one most programs offer, into a string that ends at the first NUL character: a
// block holding one would lose every cell after it.
#pragma once

#include <QString>

namespace CellClipboard {

// The clipboard owner's UTF8_STRING text with every character it holds, NUL included; false
// without an X server, when the owner offers no such target or does not answer within two
// seconds (the caller then asks Qt).
bool readXcbText(QString &text);

} // namespace CellClipboard
