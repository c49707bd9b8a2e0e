// The Windows font families the program names ("宋体", "新宋体", "微软雅黑", "EUDC") stay in the
// code as written; start-up maps them onto the CJK font installed here.
#pragma once

namespace platform {

// Registers the substitutions once per process; later calls do nothing.
void registerFontSubstitutions();

} // namespace platform
