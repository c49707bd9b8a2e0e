// The Windows font families the program names ("宋体", "新宋体", "微软雅黑", "EUDC") stay in the
// code as written; start-up maps them onto the CJK font installed here.
#pragma once

#include <QString>

namespace platform {

// Registers the substitutions once per process; later calls do nothing. The user-defined
// character font named in the registry ("SystemDefaultEUDCFont" of "HKEY_CURRENT_USER\EUDC\936")
// is used for "EUDC" when its file exists.
void registerFontSubstitutions();
// Loads the font file and puts its family first for "EUDC", ahead of the CJK font; false when
// the file holds no font. Loading the same file again does nothing.
bool useEudcFont(const QString &file);

} // namespace platform
