// Another program's clipboard text read from the X server itself. Qt 5 turns the UTF8_STRING
// target, the one most programs offer, into a string that ends at the first NUL character (a
// block holding one would lose every cell after it), reads whatever the other program sends
// before any bound applies, and waits for a silent program without repainting.
#pragma once

#include "CellClipboard.h"

namespace CellClipboard {

// The clipboard owner's text (UTF8_STRING, "text/plain;charset=utf-8" or STRING, the first it
// sends) into block.text, with every character it holds, NUL included. The whole read has one
// deadline of two seconds, with the window repainting meanwhile; it stops as soon as what
// arrived, or the size the owner announced, shows the paste will be refused, and block.unread
// then says why (the owner's silence too). Memory grows with what arrived. block.text stays
// empty when the owner offers no text or answers with something that is not text. False only
// without an X server: the caller then asks Qt.
bool readXcbText(Block &block);

} // namespace CellClipboard
