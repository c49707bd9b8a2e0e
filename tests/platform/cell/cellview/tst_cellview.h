// The shown control's test class, whose tests live in tst_cellview.cpp and tst_cellvieweditor.cpp.
#pragma once

#include "CellControl.h"
#include "CellDocumentBuilder.h"
#include "CellPropertyDlg.h"
#include "CellView.h"
#include "FormulaWizard.h"
#include "QAxWidget.h"
#include "SortStyleSheetDlg.h"
#include "cellviewfixture.h"
#include "cellviewshown.h"

#include <QBuffer>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTabBar>
#include <QVBoxLayout>
#include <QtTest>

// Qt Test finds these private slots through the meta-object and runs them in declaration order,
// calling a slot ending in _data first to fill the rows its namesake fetches. The editor tests
// build a new shown control for each row, so no row depends on what another typed.
class tst_CellView : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before the first test, since the tests create the control by its class id.
    void initTestCase() { CellControl::registerControl(); }
    void typingAndTheEditor_data();
    void typingAndTheEditor();
    void editorSaysWhatItHolds_data();
    // Expects one event per change plus one for closing: "new Enter" gives 3 + 1 = 4, while cursor
    // moves add none.
    void editorSaysWhatItHolds();
    void documentTakenWhileTyping();
    void editFinishHandlersRuleTheCommit_data();
    // Refusing the formula stops the commit before EditFinish, so that row expects no finish at
    // all.
    void editFinishHandlersRuleTheCommit();
    void refusedValueKeepsTheCursor_data();
    // When the value is taken, both commits move on: Enter twice from (1, 1) ends at (1, 3).
    void refusedValueKeepsTheCursor();
    void mouseRaisesItsEvents_data();
    void mouseRaisesItsEvents();
    void keysMoveAndEdit_data();
    void keysMoveAndEdit();
    void tabKeepsToTheCellsTheProgramNames_data();
    void tabKeepsToTheCellsTheProgramNames();
    void tabAsksAgainOnceACellChangesKind_data();
    void tabAsksAgainOnceACellChangesKind();
    void settingACellToWhatItIsChangesNothing_data();
    void settingACellToWhatItIsChangesNothing();
    void tabAsksAboutTheRowsItComesTo_data();
    void tabAsksAboutTheRowsItComesTo();
    void tabCrossesRowsWithoutStopsByTheirRuns_data();
    void tabCrossesRowsWithoutStopsByTheirRuns();
    void doubleClickEditsAtTheClick_data();
    void doubleClickEditsAtTheClick();
    void typingNeverLandsInAPicture();
    void sheetTabsAndTheirMenu();
    void dropListPicking();
    void dropListShowsItsItemsAndLetsGo();
    void apiCallsRaiseNoEvents();
    void readOnlyAndLocksBindOnlyTheUser();
    void floatingImagesDragResizeDelete();
    void undoRestoresTheModelExactly_data();
    void undoRestoresTheModelExactly();
    void clipboardMirrorsPlainText();
    void paintingMatchesTheModel();
    void floatingImagesLayDownOnlyTheirInk();
    void keptTextsPaintAsFreshOnes();
    void cellRectFollowsScrollAndZoom();
    void formatDialogResult();
    void formulaAndSortDialogs();
};
