// The demo data of the double: installs the template library of tests/data/templates (root,
// tree, files, relations) and a demo project with the values those templates fill (details,
// contacts, common positions, works, division trees) into a DocumentStore.
#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

class DocumentStore;
class WeatherStore;

namespace demolibrary {

// The demo project's discipline and province (region code 31) and the root it was made from.
QString discipline();
QString province();
QString rootId();
// What the program offers to choose: the 34 provinces in code order and the 7 disciplines.
// The library's root is offered for each pair, and for an unknown province (an empty name).
QStringList provinces();
QStringList disciplines();
// The root offered for a pair other than the demo project's.
QString rootId(const QString &province, const QString &discipline);
// The demo project, owned by the given user, made from the root.
QString projectId();
QString defaultFolder(); // the committed library

// Installs everything; false with a reason when the index or a file cannot be read.
bool install(
    DocumentStore &store, const QString &userId, const QString &folder = defaultFolder(), QString *error = nullptr);

// Gives the demo project (installed before) one table per template node of its tree, filled
// from the template's file, under the node's folder; returns how many were added.
int installTables(DocumentStore &store);

// The demo project's city and the log dates it has weather for (daily records and the four
// observations of each day).
QString city();
QList<QDate> weatherDates();
void installWeather(WeatherStore &store);

} // namespace demolibrary
