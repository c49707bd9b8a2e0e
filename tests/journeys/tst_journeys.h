// The journeys' one test class: a user's day, end to end, on one world, the journeys run in
// order and build on each other. Its journeys live in tst_journeys.cpp (the first day's work),
// JourneysProjectWorks.cpp (replacing, disclosures, project works) and JourneysStartAgain.cpp
// (starting the program again, the updater).
#pragma once

#include "JourneyLedger.h"
#include "JourneyWorld.h"
// The world keeps the main window in a guarded pointer, which the test class's meta code needs whole.
#include "YDKMainWindow.h"

#include <QObject>
#include <QString>

class QTreeWidget;
class QTreeWidgetItem;

namespace journey {

inline const QString kProjectName = QStringLiteral("旅程示范楼");
// The concrete specimen J5 enters into the test ledger.
inline const LedgerEntryInput kLedgerEntry {QStringLiteral("旅程三层柱"), QStringLiteral("旅程HNT-01"),
    QStringLiteral("30"), QStringLiteral("31.2"), QStringLiteral("旅程报告-01"), QStringLiteral("33.5"), QDate()};

// The table of that name in the project tree (a folder of the same name is passed over).
QTreeWidgetItem *tableNamed(QTreeWidget *tree, const QString &name);

} // namespace journey

class tst_Journeys : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void cleanupTestCase();
    void j1NewUserCreatesAProject();
    void j2OneTableFromEveryTemplate();
    void j2EveryTemplateOfTheLibraryHasItsTable();
    void j2TypedValuesSurviveClosingTheTab();
    void j2PickedValuesSurviveClosingTheTab();
    void j2CellMenuSetsTheCellFormat();
    void j2TheServiceHoldsTheSameTable();
    void j2PositionSettingsNameATable();
    void j2BlankNameIsRefused();
    void j3TodaysConstructionLogHasItsWeather();
    void j3TextTypedIntoTheLogIsKeptWhole();
    void j4PrintsTheTableAndTheContacts();
    void j5WeatherWindowShowsTodayAndSixDays();
    void j5LedgerEntryMakesASummaryTable();
    void j5EntriesWithPickedDatesMakeOneSummary();
    void j8ReplaceReachesEveryTable();
    void j9DisclosureTableFromTheRibbon();
    void j9NewWorkOffersEachSubItem();
    void j6StartingAgainKeepsEverything();
    void j6LedgerEntryIsStillListed();
    void j7UpdaterEndsQuietlyWithNoneOffered();
    void j7UpdaterInstallsANewerVersion();

private:
    QString projectCity() const;

    JourneyWorld m_world;
};
