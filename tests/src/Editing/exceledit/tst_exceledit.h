// The editing-ribbon test class; its sources share the fixture below.
#pragma once

#include "CellDocument.h"
#include "EditBench.h"
#include "LumoObserver.h"
#include "ProgramFolder.h"
#include "QAxWidget.h"
#include "RibbonBar.h"
#include "RibbonGroup.h"
#include "RibbonPage.h"
#include "YDKCllConfig.h"
#include "YDKCllWidget.h"
#include "YDKEditRecords.h"
#include "YDKExcelEdit.h"
#include "YDKExcelWidget.h"
#include "YDKExcelWidgetOwner.h"
#include "YDKMessageBox.h"
#include "YDKProject.h"
#include "YDKTableFile.h"

#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QInputDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>
#include <memory>

using namespace editbench;

// Qt Test drives this class: it runs initTestCase once, wraps each test in init and cleanup, and
// runs a test once for each row its _data slot supplies. Tests build the editing ribbon, open
// tables in tabs of one container, act through the current table's control, then compare the
// results.
class tst_ExcelEdit : public QObject
{
    Q_OBJECT

public slots:
    // The recording slots are public because Qt Test would run private ones as tests.
    void onAttEnable(const QVariantList &values) { m_attEnable.append(values); }
    void onShift(const QVariantList &values) { m_shifts.append(values); }

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void editingPageGroups();
    void startPageGroups();
    void missingPageAndGroups();
    void editingPageActivation();
    void enablingFollowsTabs();
    void templateTabDisables_data();
    void templateTabDisables();
    void randomFollowsMeasuredValues();
    void readOnlyWorkspace();
    void numberingFollowsTree_data();
    void numberingFollowsTree();
    void noTabDoesNothing();
    void ribbonClearedFirst();
    void connectsControls();
    void clickKinds();
    void fontState_data();
    void fontState();
    void alignState();
    void lockState_data();
    void lockState();
    void cellMenu();
    void altClosesCellMenu();
    void sheetMenu();
    void sheetCommands_data();
    void sheetCommands();
    void renameSheet_data();
    void renameSheet();
    void rowColumnCommands_data();
    void rowColumnCommands();
    // The row goes in at row 1 of the second table: a value at row 5 there moves to 6, while the
    // first table's stays at 5.
    void onlyCurrentTableShifts();
    // With three sheets and the form at index 0, the two inserts give five sheets and index 1,
    // sorting gives index 4, and deleting the first sheet leaves four and index 3.
    void measuredChecksFollowTheirSheet();
    // The inserted row puts the 5 where the 7 stood, so restoring by the old address would show up
    // as 7.
    void refusedPasteKeepsMovedValue();
    void typedFontSize_data();
    void typedFontSize();
    void clipboard();
    void undoAfterInsert();
    void ribbonUndoRedoReplayTheLot_data();
    void ribbonUndoRedoReplayTheLot();

private:
    // The template's configuration; blank: over an empty 30 x 12 workbook of three sheets.
    QString writeTable(const QString &id, const QString &templ, bool blank);
    // The ribbon as the main window and workspace lay it out.
    void makeRibbon(bool editingPage = true, int startGroups = 4);
    // Fills m_edit, so tests call it before using that member.
    YDKExcelEdit *makeEdit(bool editable = true);
    // Opens a table from the template in a new tab and makes it current.
    QAxWidget *openCurrent(const QString &id, const QString &templ = QStringLiteral("demo-tpl-05"), bool blank = true);
    // Looked up on each call, so it follows the current tab.
    CellControl *cell() { return cellOf(m_container->getCurrentOcx()); }

    QTemporaryDir m_dir;
    std::unique_ptr<YDKProject> m_project;
    std::unique_ptr<ribbon::RibbonBar> m_ribbon;
    std::unique_ptr<FakePage> m_page;
    std::unique_ptr<QTreeWidget> m_tree;
    std::unique_ptr<YDKExcelWidget> m_container;
    // Declared after the other owned objects, so it is destroyed before them.
    std::unique_ptr<YDKExcelEdit> m_edit;
    QList<QVariantList> m_attEnable;
    QList<QVariantList> m_shifts;
    QStringList m_records;
};
