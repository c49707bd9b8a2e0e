// Province and discipline codes: the records hold integers, the document service and the
// template paths carry the names.
#pragma once

#include <QMap>
#include <QStringList>

using YDKRegion = int; // province code 0-33, -1 for any other name

int regionCode(const QString &provinceName); // -1 for an unknown name
QString regionName(int code); // empty outside 0-33
int disciplineCode(const QString &disciplineName); // -1 for an unknown name
QString disciplineName(int code); // empty outside 0-6
// The 34 province names in code order.
const QStringList &provinceNames();
// Province code -> its cities; a new map the caller owns.
QMap<int, QStringList> *provinceCities();
