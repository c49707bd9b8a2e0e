// The main program's resources (style sheet, icons, images) live in a static library; the
// widgets that read them call this once so that the linker keeps them and they are registered.
#pragma once

void ensureYDKResources();
