// Weather names as the weather readings give them, mapped to the base path of their icons.
// Callers append ".png", "_mid.png", "_big.png" or "_ash.png".
#pragma once

#include <QString>

// Exact, case-sensitive lookup; empty for a name outside the map.
QString weatherIconPath(const QString &name);
