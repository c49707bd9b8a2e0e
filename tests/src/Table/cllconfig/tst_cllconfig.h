// The filling-configuration test class and the fixtures its sources share.
#pragma once

#include "GObjectList.h"
#include "IRVNXMLDocumentPtr.h"
#include "LumoObserver.h"
#include "LumoTopics.h"
#include "YDKCllConfig.h"
#include "YDKException.h"
#include "YDKProject.h"
#include "YDKProjectData.h"
#include "YDKTableFile.h"
#include "cllconfigrecords.h"

#include <QThread>
#include <QtTest>
#include <climits>
#include <functional>
#include <memory>

namespace cllconfigtest {

// Callers here pass a bare file name such as shift-one-sheet.xml and hand the returned bytes
// straight to a configuration.
QByteArray fixture(const QString &name);
// Puts section elements inside a complete document. It must open exactly one tag before the
// sections, because countDisPasses takes the section's name from the text after the second "<" of
// the result.
QByteArray wrap(const QString &sections);
// The caller owns the project, which is destroyed together with the returned pointer.
std::unique_ptr<YDKProject> makeProject();
// The element a configuration's saved document holds under a path of names ("a/b"), taking
// the index-th match at each step.
IRVNXMLNodePtr savedElement(const YDKCllConfig &config, const QStringList &path, int lastIndex = 0);

} // namespace cllconfigtest

// QtTest runs the private slots in the order declared here. A slot named like another plus "_data"
// is no test of its own: it runs first and fills a table, and its partner then runs once for each
// row, reading the columns by name with QFETCH. Renaming one of such a pair therefore means
// renaming both, and a column's name and type must agree on both sides.
class tst_CllConfig : public QObject
{
    Q_OBJECT
private slots:
    void allSections();
    void lastKeyWins();
    void sectionNamesIgnoreCase_data();
    void sectionNamesIgnoreCase();
    void cellReferences_data();
    void cellReferences();
    void notXmlGivesEmptyConfiguration_data();
    void notXmlGivesEmptyConfiguration();
    void fillingRuleFields_data();
    void fillingRuleFields();
    void contactNamesForPosition();
    void dropListForKey_data();
    void dropListForKey();
    void dropListsWithoutProject();
    void constructionSiteIsTrimmedInPlace();
    void samplingOrignal_data();
    void samplingOrignal();
    void inspectionLotsAccumulate();
    void summariesNeedChildren();
    void numberCells_data();
    void numberCells();
    void singleCellSections_data();
    void singleCellSections();
    void itemQueriesCheckIndex_data();
    void itemQueriesCheckIndex();
    void itemQueryHandsOutRecord();
    void samplingRecordsSortByRow();
    void writeBack_data();
    void writeBack();
    void renameElement_data();
    void renameElement();
    void renameRefusesBadNames_data();
    void renameRefusesBadNames();
    void writeXmlExactBytes();
    void getDecimalNumber_data();
    void getDecimalNumber();
    void joinLines();
    void insertCellSorted_data();
    void insertCellSorted();
    void countDis();
    void tableContent_data();
    void tableContent();
    void setContentEndRow();
    void measuredFormulaKeysAreUnambiguous();
    void tableFileRoundTrip();
    // Checks nothing by value: it passes when publishing to a destroyed configuration does no
    // harm.
    void shiftMessagesAfterDestruction();

    // From here on the tests deal with measured values, count passes and edits of rows, columns
    // and sheets, including their undo and redo.
    void measuredFormulaCompletion_data();
    void measuredFormulaCompletion();
    void measuredGroups();
    void setMeasuredValue_data();
    void setMeasuredValue();
    void countDisPasses_data();
    void countDisPasses();
    void editAddressing_data();
    void editAddressing();
    void shiftLists_data();
    void shiftLists();
    void otherKindsChangeNothing_data();
    void otherKindsChangeNothing();
    void shiftDocument_data();
    void shiftDocument();
    void sheetEdits_data();
    void sheetEdits();
    void shiftKeepsDocumentAndListsAgreeing_data();
    void shiftKeepsDocumentAndListsAgreeing();
    void editLeavesOtherTablesAlone();
    void editFromWorkerThread();
    void formulaKeysFollowEdits_data();
    void formulaKeysFollowEdits();
    void notXmlStillFollowsEdits();
    void undoRestoresWhatTheEditChanged_data();
    void undoRestoresWhatTheEditChanged();
    void undoKeepsLaterSettings_data();
    void undoKeepsLaterSettings();
    void historyFollowsOnlyItsOwnEdits_data();
    void historyFollowsOnlyItsOwnEdits();
};
