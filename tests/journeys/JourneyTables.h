// The table checks of J2 that go beyond typing: what the new-table window made of every template,
// the values a person picks, signs and fills in the inspection-lot table, and the copy the
// service keeps. Each runs on the project J1 opened and fails the current test through QTest.
#pragma once

#include <QString>

class JourneyWorld;

namespace journey {

// Every template of the demo library but the construction log's has a table in the project's
// tree and in the service's data folder.
void everyTemplateHasItsTable(const JourneyWorld &world);

// Picks a date, a drop-list item, signs and runs the random fill in the inspection-lot table;
// after closing and reopening every value is back, and in the table's file; the signer is a
// contact in the service's data folder.
void pickedValuesSurviveClosingTheTab(const JourneyWorld &world);

// Reads the inspection-lot table from the service's data folder into folder (ends with "/") until
// an upload pass made it equal to the local file, cell for cell.
void serviceHoldsTheSameTable(const JourneyWorld &world, const QString &folder);

} // namespace journey
