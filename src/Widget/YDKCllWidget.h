// The controller of one open table document: it holds the table's filling configuration, built
// from part 2 of the table file, applies it to the document once the spreadsheet control has read
// it (init) and answers the control's events. The implementation is split by concern:
// YDKCllWidget.cpp (members, load, selection), YDKCllWidgetEdit.cpp (the edit chain),
// YDKCllWidgetSheets.cpp (request number, sheet scan), YDKCllWidgetFit.cpp (fitting at load),
// YDKCllWidgetMeasured.cpp (random measured values), YDKCllWidgetMeasuredFit.cpp (their fitting),
// YDKCllWidgetMeasuredCheck.cpp (typed values, digits and pass rates, option cells),
// YDKCllWidgetMeasuredCounts.cpp (check records and conclusions that follow the values),
// YDKCllWidgetLots.cpp (inspection-lot counts and conclusions), YDKCllWidgetSamplingFit.cpp
// (fitting of the sampling cells after a capacity entry), YDKCllWidgetSummary.cpp (generated lot
// and summary sheets, listings), YDKCllWidgetSerial.cpp (serial numbers),
// YDKCllWidgetDisclosure.cpp (disclosure reflow), YDKCllWidgetLocks.cpp (why a locked cell
// refuses the user's edit), YDKCllWidgetUserCells.cpp (the cells a user fills).
#pragma once

#include "YDKCllConfig.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPair>
#include <QPoint>
#include <QPolygon>
#include <QRandomGenerator>
#include <QSharedPointer>
#include <QString>
#include <QStringList>
#include <QVarLengthArray>
#include <QVariantMap>
#include <climits>
#include <functional>
#include <memory>
#include <optional>
#include <tuple>

class QAxWidget;
class QDate;
class YDKDialog;
class YDKExcelNumWidget;
class YDKProject;

class YDKCllWidget : public QObject
{
    Q_OBJECT
public:
    using FillingRule = YDKCllConfig::FillingRuleInfo;

    // The control is not touched here: the document is not loaded yet. The configuration is
    // built from configBytes under tableName and becomes a child of the controller; the digits,
    // pass-rate and serial-number caches are filled from it once.
    YDKCllWidget(YDKProject *project, const QString &tableId, QAxWidget *control, const QByteArray &configBytes,
        const QString &tableName, QObject *parent = nullptr);
    ~YDKCllWidget() override;

    QSharedPointer<YDKCllConfig> getCllConfig() const { return m_cllConfig; }
    // The name the configuration was built with: row and column edits name it.
    QString tableName() const { return m_tableName; }

    // --- What the tab container calls ---
    QString tableId() const { return m_tableId; }
    // Writes a construction log's date, weekday and weather; runs after init for logs.
    virtual void fillConstructLogWeather();

    // Applies the configuration to the document the control has read and connects the control's
    // events; returns 1. Called once per load.
    int init();
    void initSheets();

    // Appends the configuration's XML (UTF-8), with every change made to it; returns 1.
    int getConfigBytes(QByteArray &out) const;

    // The largest technical-disclosure end row recorded for the sheet, minus one; -2 without one.
    int disclosureLastRow(int sheet) const;

    // Writes the table counter into the empty number cell of the last request-form record of
    // type 0. Without a tree item for the table (or no item index) the cell stays empty.
    void fillRequestNumber();
    // Makes the sheet current, folds "\r\r" into "\r" in every cell (rewriting only the cells
    // that change, so formulas and numbers stay what they are) and grows rows to their texts.
    void scanSheet(int sheet);
    // Lowers the fonts of filling cells (to no less than 6) and grows their rows so that their
    // texts fit; never raises a font or lowers a row.
    void fitFillingCells();

    // The digits and pass rate of each tolerance item, keyed by YDKCllConfig::measuredFormulaKey.
    QMap<QString, int> measuredDigits() const { return byFormulaKey(&ToleranceItem::digits); }
    QMap<QString, int> measuredPassRates() const { return byFormulaKey(&ToleranceItem::passRate); }
    // Every SerialNum record, keyed "sheet_row" (the later of two on one row wins).
    QMap<QString, YDKCllConfig::CellInfo> serialCells() const { return m_serialCells; }
    QString projectCity() const { return m_projectCity; }

    // The weather of a construction log, fetched afresh each time (no cache).
    // The daily records of the city for the dates, date "yyyy-MM-dd" -> record; empty on any failure.
    static QVariantMap getWeatherData(const QString &location, const QString &startDate, const QString &endDate);
    // The day's readings: "02", "08", "14", "20" -> the displayed temperature of that slot; a slot
    // without observation is absent; empty on any failure.
    static QMap<QString, QString> requestHourTmpInfo(const QString &date, const QString &location);

    // ---- Construction-log weather, numbering and date pop-ups (YDKCllWidgetLogWeather.cpp,
    // YDKCllWidgetPopups.cpp)
    // Writes the log's date, weekday and the fetched weather into the configured cells, unless
    // dateCellText already is the name's date. Records beyond recordCount are not looked at;
    // "AverageTemperature" and unknown names keep their cells.
    void writeConstructLogWeather(const QString &dateCellText, const QVariantMap &daily,
        const QMap<QString, QString> &hourly, const QDate &date, int recordCount);
    // Test seam: runs the numbering dialog instead of its modal loop; answers the dialog's result.
    using NumberDialogRunner = std::function<int(YDKDialog *dialog, YDKExcelNumWidget *widget)>;
    static void setNumberDialogRunner(const NumberDialogRunner &runner);
    // The numbering prefix of the table: the first two characters of the nearest "SGCL" ancestor
    // of its template's tree item, for projects of region 31 only; empty otherwise.
    QString numberPrefix() const;

    // ---- Random measured values (YDKCllWidgetMeasured.cpp, YDKCllWidgetMeasuredFit.cpp)
    using MeasuredRecord = YDKCllConfig::MeasuredInfo;
    using ToleranceItem = YDKCllConfig::MeasuredFormulaInfo;
    // Drawn values (as read back from their texts) and the cells holding them, ascending; among
    // equal values the cell filled later comes first. An item fills a handful of cells, so they
    // stay on the stack.
    struct MeasuredValue
    {
        float value = 0;
        YDKCllConfig::CellInfo cell;
    };
    using MeasuredValueMap = QVarLengthArray<MeasuredValue, 16>;
    struct MeasuredInterval
    {
        float low = 0;
        float high = 0;
        bool lowInclusive = true;
        bool highInclusive = true;
        // Whether a value passes: the one test the marks, the failing values and the counts share.
        bool contains(float value) const
        {
            const bool aboveLow = lowInclusive ? low <= value : low < value;
            const bool belowHigh = highInclusive ? value <= high : value < high;
            return aboveLow && belowHigh;
        }
    };

    // Draws values within the tolerance for the record's random cells and turns the share its
    // pass rate leaves into marked failing values, then fits the cells. (column, sheet) is the
    // chosen selection cell of a record with selection cells (only items of that column are
    // filled, the record's other random cells emptied); ignored for a record without them.
    // An item whose tolerance does not evaluate, or leaves no value at its digits, is skipped
    // with its cells unchanged. A bound that is no number throws RVNException.
    void fillMeasuredItem(MeasuredRecord record, int column, int row, int sheet);
    // Fits the record's random cells to their columns: fonts between 6 and 10 in half points,
    // one size per row, columns widened where a text does not fit at 6, and sheets with such a
    // row fitted to the page. A row whose random cells all hold pictures keeps its fonts.
    void fitMeasuredItem(MeasuredRecord record);
    // The tolerance of an item with the record's variables put in, as an interval; false when
    // the text does not evaluate. Throws RVNException for a bound that is no number.
    static bool measuredInterval(const MeasuredRecord &record, const ToleranceItem &item, MeasuredInterval &interval);
    // One value within the interval at the digits (-1 tens, 0 whole, 1..3 decimals), as text;
    // empty when no value at those digits lies within it.
    QString getRandomValue(float low, float high, bool lowInclusive, bool highInclusive, int decimals);
    // A filling cell whose text changed since the controller last saw it (a paste, a cut, a
    // clear, an undo, a pop-up's choice; a replace keeps its value itself) takes the road a typed
    // value takes: its record keeps the text, a new name becomes the project's company or contact.
    // So does a changed lot capacity, actual count, check record or cell of a serial-number row,
    // except after an undo or redo, which brought back what the chain wrote with it.
    // Then every measured cell whose text changed is checked as a typed value is checked: a
    // number is marked when outside its row's tolerance and unmarked inside, an emptied cell
    // loses its mark, and text that is no number is refused with "只能输入数字!" (one box for
    // all of them) and the cell gets back what it showed. Then the records of the changed cells
    // are recounted, each once. The control's ChangesDone event runs it once per user action;
    // callers that change cells through the control's interface (which raises no events) call it
    // afterwards. replayed: the changes are an undo or redo; a text they bring back into a
    // filling cell is kept by its record but never registered, as the user did not confirm it.
    void applyCellChanges(bool replayed = false);
    // Restarts the controller's generator, so a sequence of fills can be repeated.
    void setRandomSeed(quint32 seed) { m_seeded = std::make_unique<QRandomGenerator>(seed); }
    // ---- Measured digits and pass rates (YDKCllWidgetMeasuredCheck.cpp)
    // Store the value for the tolerance items of the current selection (scope 1) or of every
    // measured record (any other scope), in the caches the fill reads and in the "digits" or
    // "passrate" attribute the table file saves. Values are stored as given; cached digits of
    // -100 or less are fixed.
    void setMeasuredDigits(int digits, int scope);
    void setMeasuredPassRate(int passRate, int scope);
    // The tolerance items of the cells of the current selection (each once per selected cell).
    QVector<ToleranceItem> selectedToleranceItems() { return collectScopeItems(1); }
    // ---- The cells a user fills (YDKCllWidgetUserCells.cpp)
    // The cells of the sheet a user fills, in reading order, as the control's TabCells asks for
    // them: every open cell the configuration names for the user (inputs, header values, names,
    // dates, numbers, readings; a block by its top-left) and every blank the form's lines rule;
    // never a check cell, a locked cell, a text of the form itself (a label, a tolerance, a fixed
    // value), a blank nobody fills (in a row of check cells, or a block over several rows beside
    // labels) or a cell the program computes (minimum and inspected counts of rows of readings,
    // check records, results, conclusions, summaries and ledger rows taken from other tables, a
    // log's weekday). nullopt on a sheet no line rules, which is no form (every cell takes
    // input), and when the control cannot say what its cells are; rows whose every cell is
    // locked or a check cell name none either way. Only rows firstRow to lastRow are named, and
    // only what decides them is read: Tab asks about the rows near the cursor.
    std::optional<QPolygon> userCells(int sheet, int firstRow = 1, int lastRow = INT_MAX) const;
    // Every cell of the sheet the configuration names, (column, row), in rows firstRow to
    // lastRow: true where the user types its value, false where the program computes it.
    QHash<QPair<int, int>, bool> configuredCells(int sheet, int firstRow = 1, int lastRow = INT_MAX) const;
    // At a table's first opening, before anything is written: marks the place of every text of a
    // ruled sheet that no configured cell holds as the form's own, locked or not, so that it is
    // never taken for what a user typed at a later opening nor after 解锁, and notes on the
    // configuration that the table is marked. A table marked before is left alone, whatever its
    // cells hold now.
    void markFormTexts();
    // Summaries write one record a row from their configured cell down, so many to a sheet.
    static constexpr int LotsPerSummarySheet = 15;
    static constexpr int SubItemsPerSummarySheet = 8;
    // The rows a summary cell of this key fills from its own row down: 1 for a header value.
    static int summaryRowsOf(const QString &key, bool subItems);
    // --- Inspection lots -----------------------------------------------------------------------
    // Fits the fonts of every sampling item's minimum and actual cell to its column (half points
    // between 6 and 10), widens columns whose text does not fit even at the floor, then gives all
    // minimum cells one size and all actual cells another: the smallest fitted of each kind.
    // Every text of the columns is written back as it was, locked cells stay locked.
    void fitSamplingColumns();

    // --- Generated sheets ----------------------------------------------------------------------
    // Called once on a table just made from its template. A lot is seven texts (sub-item,
    // division, lot name, capacity, site, result, conclusion), 15 to a sheet; a sub-item five
    // (name, "X分部-Y子分部" path, lot count, result, conclusion), 8 to a sheet. Sheet 0 gets the
    // header and is copied for every further sheet. An empty list changes nothing.
    void createInspectionLotSheets(QList<QStringList> lots);
    void createSummarySheets(QList<QStringList> subItems);
    // Listing rows (number, content, date, file number) from the first general-filling cells of
    // sheet 0 down; a table without them is left alone. More rows than the form holds get rows
    // of the form's own make inserted below its last one, before what follows it.
    void fillSummaryRows(QList<QStringList> rows);

    // ---- Participating units and signatures (YDKCllWidgetUnits.cpp)
    // The project's details and contacts are read afresh from the project data at every call.
    // Binds the record to a company or contact when the option equals the text (letter case
    // ignored) and sets found; the record's value and userChanged follow the element's.
    void matchFillingOption(FillingRule &record, const QString &text, const QString &option, bool &found);
    // Binds a unit cell to the company named exactly text: the element takes the tag at the
    // name's own position in the unit's tags. No tag there (empty or missing): nothing is bound.
    void bindUnitName(FillingRule &record, const QString &text, bool &found);
    // Makes a typed name a new company of the key's unit or a new contact of its role, then
    // refreshes the cached contacts (kept when the fetch fails) and sends the details, keeping
    // them in the project only once the service has taken them (a refused new company is said).
    // An empty text does nothing.
    // Answers the new company's tag (empty when it made none).
    QString registerParticipant(const QString &key, const QString &text);
    // An undo or redo of a cell whose edit made a new company: the company goes with the text
    // that brought it, and comes back with it, so the project keeps only what the cells keep.
    void followRegisteredUnit(const FillingRule &record, const QString &text);
    // Takes the company (name under tag) out of the unit, on the service and in the project;
    // false when it stays: a cell took it up since, or the service kept it.
    bool dropUnit(int unit, const QString &name, const QString &tag);
    // For every signature cell of the unit's roles: updateContactCompany.
    void updateUnitContacts(const QString &unitName, const QStringList &roleKeys);
    // Sends the project's first contact, with the unit name as its company when it holds one
    // of the roles and its name stands in the cell. An empty cell or no contact sends nothing.
    void updateContactCompany(FillingRule record, const QStringList &roleKeys, const QString &unitName);
    // Adds a contact of the key's role named text, its company read from the table's first cell
    // of the role's unit; a key of no role does nothing.
    void addRoleContact(const QString &key, const QString &text);

public slots:
    // The control's events. No exception leaves them: a failure is shown to the user and the
    // control finishes its event.
    void editFinish(QString &text, int &accept);
    // Opens the numbering dialog or the calendar of the cell; answers whether it did, so that the
    // control opens no editor of its own on the cell.
    bool onMouseDClick(int column, int row);
    void setExcelNum(int column, int row, const QString &text);
    void setCellDate(const QDate &date);
    void checkCellChanged(int column, int row);
    void onSelChanged(int oldColumn, int oldRow, int column, int row);
    // A user's edit the lock of a cell refused (action as the control's EditRefused gives it: 0
    // typing, 1 paste, 2 cut, 3 clear). A request form's cells taken from its lot table say so,
    // and where to change the text, at the first refusal of the opening; typed into again they
    // stay silent. A refused paste, cut or clear is said every time, shorter after the first.
    void onEditRefused(int column, int row, int sheet, int action = 0);
    // The notice that the cells' texts come from the lot table when one of them is a request
    // form's lot cell ("" when none is): whole the first time, shorter after it.
    QString lotTextNotice(const QList<QPoint> &cells, int sheet);
    // Whether a user's paste may land on the range of the current sheet; a refusal is said. A
    // block that reaches past a listing's entry rows (into its heading or footer), and one with a
    // value a locked, capacity or measured cell would refuse, are refused whole, one box naming
    // each refused value, its cell and why. The one check of a paste: the control asks it
    // before any cell changes.
    bool allowPaste(int c1, int r1, int c2, int r2);
    // One refused value of a paste: "“abc”不能粘贴到第11行第7列：只能输入数字。"; and the box's
    // text for such lines, which ends saying nothing was pasted.
    static QString refusedPasteLine(const QString &text, int column, int row, const QString &why);
    static QString refusedPasteText(const QStringList &lines);
    // The entry rows of the listing form on sheet 0 (first, last); (0, -1) without a listing.
    QPair<int, int> listingEntryRows() const;
    // Unlocks a request form's sub-item cells in the control, leaving their texts: the form's lot
    // was not found, so what they hold is the user's to change. The file is not touched.
    void releaseLotCells();

protected:
    // Steps of the load and the edit chain; those of features still to come do nothing. The edit handlers answer
    // whether they handled the edit and may change the text the control stores; an edit of a filling or capacity cell
    // counts as handled once its record is found.
    virtual bool isProjectUnitKey(const QString &key) const;
    virtual void fillUnitCell(const FillingRule &record);
    virtual void applyFillingEdit(const FillingRule &record, QString &text);
    virtual void applyLotCapacity(const YDKCllConfig::CellValueInfo &record, QString &text);
    // What typing the text into the lot's capacity cell is refused with ("" when it is taken).
    // A taken text becomes the capacity's number without its unit (or empty: an emptied cell);
    // a refused one is left as it came.
    static QString lotCapacityRefusal(const YDKCllConfig::CellValueInfo &record, QString &text);
    // What an inspected count is refused with ("" when it is taken, the text then the number it
    // spells, or empty); the same words as the capacity's.
    static QString inspectedCountRefusal(QString &text);
    // What a measured cell holds: nothing, or a number (spaces around it allowed), whatever road
    // the text came by: typed, pasted, or found changed. measuredNumber answers the number of a
    // text that is one; measuredRefuses whether a measured cell refuses the text.
    // Full-width digits, point and signs are the number they spell (asciiNumberText).
    static std::optional<float> measuredNumber(const QString &text);
    static bool measuredRefuses(const QString &text) { return !text.isEmpty() && !measuredNumber(text); }
    // What a reading cell stores of a text it takes: a number in ASCII without the spaces around
    // it; any other text as it came.
    static QString readingText(const QString &text);
    // The readings of an inspection item whose row holds no measured value (a 主控项目 row):
    // the cells of its row between its inspected count and its check record. A number typed or
    // pasted there is stored as readingText gives it once the change is followed; such a cell
    // also holds what was checked in words (a norm reference, "符合要求"): other text stays as
    // it came. An original record's readings are such cells too (the 实测记录 columns of its
    // lines).
    QVector<YDKCllConfig::CellInfo> plainReadingCells() const;
    virtual bool dispatchInspectionItemEdit(QString &text, int column, int row, int sheet);
    virtual bool checkMeasuredInput(QString &text, int column, int row, int sheet);
    virtual bool renumberSerialCells(QString &text, int column, int row, int sheet);
    virtual void initMeasuredItems();
    virtual int cellFontHeight(int column, int row, int sheet);
    virtual void reflowDisclosureText(
        int startRow, int removedLength, int row, QString &text, int column, int sheet, int removedHeight);

    QAxWidget *control() const { return m_control; }

    // --- Inspection lots -----------------------------------------------------------------------
    using SamplingItem = YDKCllConfig::SamplingInfo;
    // Sampling items by (column, sheet) of their minimum or actual cell, in configuration order.
    using SamplingGroups = QMap<QPair<int, int>, QList<SamplingItem>>;
    // Texts of the sampling columns by (column, row, sheet), as read before the fitting.
    using SamplingTexts = QMap<std::tuple<int, int, int>, QString>;

    // The minimum count of the item for the capacity ("全", a number, or text unchanged where
    // the rule gives none), written into the minimum cell.
    void writeMinimumSampleCount(const SamplingItem &item, int capacity, QString &text);
    void resetItemConclusion(const SamplingItem &item, const QString &count);
    void fillEmptyConstructionResults();
    void onActualCountEdited(const SamplingItem &item, const QString &text);
    void onCheckRecordEdited(const SamplingItem &item, const QString &text);
    void applyCheckRecordCounts(const SamplingItem &item, int p1, int p2, int p3, int p4, const QString &text);
    void writeItemResult(const SamplingItem &item, int passed, int inspected, bool passedValid);
    // Gives the cell the option list of the index, its colour, and the first option as text.
    void setUpOptionCell(int column, int row, int sheet, int options);
    // Writes a text, unlocking a locked cell for the moment of the write.
    void writeUnlocked(int column, int row, int sheet, const QString &text);

    void collectSamplingColumns(SamplingGroups &minimumGroups, SamplingGroups &actualGroups,
        SamplingTexts &minimumTexts, SamplingTexts &actualTexts);
    void isolateSamplingCells(int rows, const SamplingItem &item);
    enum class SamplingCell { Minimum, Actual };
    // Fits the item's cell of that kind; every cell of its column group follows the size.
    void fitSamplingCellFont(
        SamplingCell kind, int width, int &best, double &size, const SamplingItem &item, const SamplingGroups &groups);
    void restoreSamplingColumns(
        int rows, const SamplingItem &item, const SamplingTexts &minimumTexts, const SamplingTexts &actualTexts);
    void applySamplingFit(QMap<QPair<int, int>, int> minimumWidths, QMap<QPair<int, int>, int> actualWidths,
        QList<double> minimumSizes, QList<double> actualSizes);

    // --- Generated sheets, serial numbers ------------------------------------------------------
    // Adds sheets 1 to count - 1 as copies of sheet 0.
    void copyFirstSheet(int count);
    // The serial-number records of a sheet by ascending row, those with a number cell text only.
    QList<YDKCllConfig::CellInfo> numberedSerialRows(int sheet, int afterRow) const;
    QList<YDKCllConfig::CellInfo> followingSerialCells(int sheet, int row, int sheets) const;
    void renumberRun(const QList<YDKCllConfig::CellInfo> &cells, int start);

private:
    // Whether any line rules a sheet, as userCells last found it, for the document as it was
    // then (its change count): the questions of one Tab press find it out once.
    struct SheetLined
    {
        int sheet = -1;
        qulonglong changes = 0;
        bool lined = false;
    };
    mutable SheetLined m_sheetLined;
    void loadSerialCells();
    // The configuration moved its records with a row, column or sheet edit (or its undo): what
    // is kept here by cell follows.
    void followShift();
    void initFillingRule(const FillingRule &record);
    void writeFilledText(const FillingRule &record, const QString &text);
    void connectControlEvents();
    bool editFillingRuleCell(QString &text, int column, int row, int sheet);
    bool editLotCapacityCell(QString &text, int column, int row, int sheet);
    void runEditChain(QString &text, int column, int row, int sheet);
    void applyDisclosureEdit(const QString &oldText, QString &text, int column, int row, int sheet);
    // One user action of the control is over (ChangesDone): its changes are followed, once.
    void followUserAction(int replayed);
    void applyChangedFillingCells(bool replayed);
    // applyFillingEdit's road; without registering, a new name stays the record's text only.
    void applyFillingText(const FillingRule &record, QString &text, bool registers);
    void rememberFillingTexts();
    // The cells of the edit chain's later steps: lot capacities, actual counts and check records,
    // serial numbers and the other cells of rows still without one.
    QVector<std::tuple<int, int, int>> chainCells() const;
    void rememberChainTexts();
    // A chain cell whose text changed since the controller last saw it (a paste, cut or clear)
    // takes the road a typed value takes, in the order typing would reach it, top row first.
    // After an undo or redo nothing is run: the cells the chain wrote came back with it.
    // Answers whether any chain cell had changed.
    bool applyChangedChainCells(bool replayed);
    // The measured part of applyCellChanges; answers whether any measured cell had changed.
    bool checkChangedMeasuredCells();
    // Start sizes by (column, row, sheet), row needs by (row, sheet).
    void applyFillingFit(
        const QMap<std::tuple<int, int, int>, double> &startSizes, const QMap<QPair<int, int>, int> &rowNeeds);
    // Shows what a handler threw; the control's event then ends normally.
    void reportFailure(const QString &message) const;

    // ---- Random measured values
    // Both answer whether any item was filled.
    bool fillMeasuredRows(const MeasuredRecord &record);
    bool fillMeasuredColumn(const MeasuredRecord &record, int column, int row, int sheet);
    void fillMeasuredRow(MeasuredValueMap &values, QList<int> &rowsDone, const MeasuredRecord &record,
        const ToleranceItem &item, const MeasuredInterval &interval);
    void fillMeasuredCell(
        MeasuredValueMap &values, const YDKCllConfig::CellInfo &cell, int decimals, const MeasuredInterval &interval);
    // The digits set for a tolerance item, 0 when none were.
    int itemDecimals(const ToleranceItem &item) const;
    bool hasAdmissibleValue(const ToleranceItem &item, const MeasuredInterval &interval) const;
    void applyPassRate(const MeasuredInterval &interval, const MeasuredValueMap &values, const ToleranceItem &item);
    // Mirrors a drawn value about the bound the sequence number picks; always outside the interval.
    QString failingValue(
        const MeasuredInterval &interval, const MeasuredValueMap &values, const ToleranceItem &item, int sequence);
    QString randomDecimal(int decimals, float low, float high, bool lowInclusive, bool highInclusive);
    QString randomInteger(int decimals, float low, float high, bool lowInclusive, bool highInclusive);
    // A whole number 0 to 32767.
    int randomDraw();
    struct MeasuredFitMaps;
    void collectMeasuredCells(const MeasuredRecord &record, MeasuredFitMaps &maps);
    void fitMeasuredColumns(const MeasuredRecord &record, MeasuredFitMaps &maps);
    // Empties the texts of a measured column's rows that hold none of its random cells (cells:
    // indexes into the record's random cells) and keeps them in others, row and text.
    void isolateMeasuredColumn(
        const MeasuredRecord &record, const QVector<int> &cells, QVector<QPair<int, QString>> &others);
    // ---- Typed measured values, settings and option cells (YDKCllWidgetMeasuredCheck.cpp)
    // (row, sheet) -> the cells of type 4 on that row as (column, row), in column order.
    using MeasuredCellIndex = QHash<QPair<int, int>, QList<QPair<int, int>>>;
    void checkMeasuredRecordInput(
        QString &text, const MeasuredRecord &record, int column, int row, int sheet, bool &found);
    void checkMeasuredValue(QString &text, const MeasuredRecord &record, int column, int row, int sheet);
    void markOutOfRange(QString &text, int column, int row, int sheet, const MeasuredInterval &interval);
    // A typed reading that is no number: said, the text put back to what the cell holds, and the
    // cursor kept on the cell for the value typed again.
    void refuseTypedReading(QString &text, int column, int row, int sheet);
    void setTriangleMark(int column, int row, int sheet, bool outside);
    QVector<ToleranceItem> collectScopeItems(int scope);
    void collectToleranceItems(QVector<ToleranceItem> &items, int scope, int sheet, int column, int row);
    void findItemOnRow(QVector<ToleranceItem> &items, const MeasuredRecord &record, int sheet, int row);
    void collectGroupItemAt(QVector<ToleranceItem> &items, const MeasuredRecord &record, int sheet, int row);
    void findGroupItemAt(QVector<ToleranceItem> &items, const MeasuredRecord &record, int sheet, int column, int row);
    int checkCellValue(int column, int row, int sheet) const;
    bool isCheckCellOn(int column, int row, int sheet) const;
    void checkMeasuredSelection(MeasuredRecord record, int column, int row, int sheet);
    void selectMeasuredOption(MeasuredRecord record, int column, int row, int sheet);
    void clearOtherCheckCells(const QList<QPair<int, int>> &cells, int column, int row, int sheet);
    MeasuredCellIndex buildMeasuredCellIndex();
    void indexRowCheckCells(int row, int sheet, int columns, MeasuredCellIndex &index);
    void initMeasuredRows(const MeasuredRecord &record);
    void initMeasuredGroup(const MeasuredRecord &record);
    // ---- Counts that follow the measured values (YDKCllWidgetMeasuredCounts.cpp)
    // A value typed into a cell that the control has not stored yet.
    struct TypedValue
    {
        int column = -1;
        int row = -1;
        int sheet = -1;
        QString text;
    };
    // Rewrites, for every row of the record that shows values, the actual count, check record
    // and result of the sampling item on that row from the values shown and whether each lies
    // within the row's tolerance, then the construction conclusion from all items' results.
    void reconcileMeasuredCounts(const MeasuredRecord &record, const TypedValue &typed);
    void reconcileMeasuredCounts(const MeasuredRecord &record) { reconcileMeasuredCounts(record, TypedValue()); }
    bool reconcileMeasuredRow(const MeasuredRecord &record, const ToleranceItem &item, const TypedValue &typed);
    // The tolerance item that decides a row: the chosen column's for a record with selection
    // cells, else the first on the row; null when there is none.
    const ToleranceItem *decidingItem(const MeasuredRecord &record, int row, int sheet) const;
    // The pass rate in percent that the measured item deciding a row asks for; 100 for a row
    // without one.
    int requiredPassRate(int row, int sheet) const;
    void reconcileConstructionConclusion();

    YDKProject *m_project;
    QString m_tableId;
    QAxWidget *m_control;
    QSharedPointer<YDKCllConfig> m_cllConfig;
    QByteArray m_configBytes;
    QMap<QString, int> byFormulaKey(int ToleranceItem::*setting) const;
    QString m_tableName;
    QString m_projectCity;
    QHash<QPair<int, int>, QList<QPair<int, int>>> m_measuredCells;
    QMap<QString, YDKCllConfig::CellInfo> m_serialCells;
    // Set by setRandomSeed; draws come from the application's generator until then (seeding a
    // generator of its own costs more than the draws of a whole open).
    std::unique_ptr<QRandomGenerator> m_seeded;
    // The text of each reading cell as last checked, by (column, row, sheet).
    QMap<std::tuple<int, int, int>, QString> m_measuredShown;
    // The text of each filling cell as last followed, by (column, row, sheet).
    QMap<std::tuple<int, int, int>, QString> m_fillingShown;
    // The text of each chain cell as last followed, by (column, row, sheet).
    QMap<std::tuple<int, int, int>, QString> m_chainShown;
    // The lot-text notice was shown in this opening.
    bool m_lotTextNoticeShown = false;
    // The companies an edit of a unit cell made, by (column, row, sheet); standing while the
    // project has it.
    struct RegisteredUnit
    {
        int unit = -1;
        QString name, tag;
        bool standing = false;
    };
    QMap<std::tuple<int, int, int>, RegisteredUnit> m_unitsRegistered;
    void rememberMeasuredTexts();
    // The tolerance of the first record holding the cell, as a typed value in it is checked;
    // false when none evaluates.
    bool measuredIntervalAt(int column, int row, int sheet, MeasuredInterval &interval) const;
};
