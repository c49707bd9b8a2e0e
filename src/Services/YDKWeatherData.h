// Reading the weather records of the daily and hourly requests: the displayed temperature text
// and the four daily reading slots (02, 08, 14 and 20 o'clock) of a day's observations.
#pragma once

#include <QMap>
#include <QString>
#include <QVariantList>

// The text before the first "摄" (the unit the service writes out); a text without it whole.
QString weatherTemperatureText(const QString &temperature);

// The slot (0 to 3) of an observation's "create_date" by its hour marker (" 02:", " 08:",
// " 14:", " 20:"), the first that matches; -1 for none.
int weatherReadingSlot(const QString &createDate);

// The displayed "temperature" of each slot that has an observation, by slot; a later observation
// of a slot replaces an earlier one, observations of no slot are skipped.
QMap<int, QString> weatherSlotTemperatures(const QVariantList &observations);
