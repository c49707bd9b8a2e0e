// A table's filling configuration: the XML document stored as the table file's second part,
// parsed once at construction into typed record lists that the table controller, the editing
// ribbon, the workspace and the test ledger query. Write-back operations change the document
// only; writeXml gives the bytes to save. A configuration built with a table name follows the
// row, column and sheet edits of that table published on "ExcelWidget/updateIntelligentize", in
// its lists and its document alike.
#pragma once

#include "IRVNXMLDocumentPtr.h"
#include "IRVNXMLNodePtr.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>
#include <QVariantList>
#include <QVector>
#include <QtGlobal>
#include <memory>
#include <optional>

class YDKProjectSource;

// The second value of a row, column or sheet edit message. A sheet edit names the sheet inserted or
// deleted as index; a reorder passes, in place of the index, the list of the former sheet indexes in
// their new order.
enum class YDKTableShiftKind {
    RowDeleted = 1,
    ColumnDeleted = 2,
    RowInserted = 3,
    ColumnInserted = 4,
    SheetInserted = 5,
    SheetDeleted = 6,
    SheetsReordered = 7
};

// The typed records of a filling configuration and the lists that hold them, kept as one value:
// taking an edit back copies them whole, and a sheet edit walks every list through forEachList,
// so a list added here is never left out of either.
class YDKCllConfigRecords
{
public:
    struct CellPos
    {
        int column = 0;
        int row = 0;
    };

    struct CellInfo
    {
        QString name;
        int column = 0;
        int row = 0;
        int sheet = 0;
    };

    struct CellValueInfo
    {
        QString name;
        int column = 0;
        int row = 0;
        int sheet = 0;
        QString value;
    };

    struct CellNumberInfo
    {
        QString name;
        int column = 0;
        int row = 0;
        int sheet = 0;
        int number = 0;
    };

    // One project-filled cell of a "fillingRule" or "ConstructLog" section; name is the key.
    struct FillingRuleInfo
    {
        QString name;
        int column = 0;
        int row = 0;
        int sheet = 0;
        QString dropList; // candidates, each followed by "\n"
        bool userChanged = false;
        QString value;
    };

    struct SamplingInfo
    {
        QString name;
        int minimumColumn = 0;
        int minimumRow = 0;
        int actualColumn = 0;
        int actualRow = 0;
        int recordColumn = 0;
        int recordRow = 0;
        int resultColumn = 0;
        int resultRow = 0;
        int sheet = 0;
        int minimumValue = 0;
        int minimumMin = 0;
        int minimumLimit = 0;
        int minimumType = 0;
        int resultType = 0;
        int recordValue = 0;
        int resultValue = 0;
    };

    // Settings of the original-record table made from one sampling item.
    struct SamplingRecordInfo
    {
        int recordRow = 0;
        int sheet = 0;
        int orignalFirst = 0;
        int orignalSecond = 0;
        int orignalMode = 0;
        int minimumColumn = 0;
        int minimumRow = 0;
        int actualColumn = 0;
        int actualRow = 0;
        QString orignalText;
    };

    // "jyp-summary": fxname then fbname; "fx-summary": result then conclusion.
    struct SummaryInfo
    {
        QString name;
        int firstColumn = 0;
        int firstRow = 0;
        int secondColumn = 0;
        int secondRow = 0;
        int firstSheet = 0;
        int secondSheet = 0;
    };

    struct RequestFormInfo
    {
        QString name;
        int jypFxnameColumn = 0;
        int jypFxnameRow = 0;
        int jypTableFxnameColumn = 0;
        int jypTableFxnameRow = 0;
        int jypFxJypColumn = 0;
        int jypFxJypRow = 0;
        int sheet = 0;
    };

    struct YbjcInfo
    {
        QString name;
        int projColumn = 0;
        int projRow = 0;
        int siteColumn = 0;
        int siteRow = 0;
        int projSheet = 0;
    };

    struct GeneralFillingInfo
    {
        QString name;
        int indexColumn = 0;
        int indexRow = 0;
        int contentColumn = 0;
        int contentRow = 0;
        int creatorColumn = 0;
        int creatorRow = 0;
        int createDateColumn = 0;
        int createDateRow = 0;
        int fileNumberColumn = 0;
        int fileNumberRow = 0;
        int memoColumn = 0;
        int memoRow = 0;
    };

    struct MeasuredFormulaInfo
    {
        QString name;
        int column = 0;
        int row = 0;
        int sheet = 0;
        int digits = 0;
        int passRate = 0;
        QString data; // the tolerance formula as written
    };

    struct MeasuredValueInfo
    {
        QString tag;
        QString name;
        float data = 0;
    };

    struct MeasuredInfo
    {
        QString text;
        QVector<CellInfo> selections;
        QVector<MeasuredFormulaInfo> formulas;
        QVector<CellInfo> randoms;
        QVector<MeasuredValueInfo> values;
    };

    // One specimen-ledger row: the column of each kind on that row, -1 where it has none.
    struct CountDisRowInfo
    {
        QString text;
        int row = -1;
        int indexColumn = -1;
        int constructSitColumn = -1;
        int testPiceNumberColumn = -1;
        int maintainWayColumn = -1;
        int makerDateColumn = -1;
        int designStrangColumn = -1;
        int ageDaysColumn = -1;
        int actPressStrangColumn = -1;
        int reachStrangColumn = -1;
        int docNumberColumn = -1;
        int stayArrayColumn = -1;
        int startDateColumn = -1;
        int endDateColumn = -1;
    };

    struct CountDisLayout
    {
        QString sectionName;
        CellPos constructSit;
        CellPos testPiceNumber;
        CellPos maintainWay;
        CellPos makerDate;
        CellPos designStrang;
        CellPos ageDays;
        CellPos actPressStrang;
        CellPos reachStrang;
        CellPos docNumber;
        CellPos stayArray;
        CellPos startDate;
        CellPos endDate;
    };

    struct ContentEndRow
    {
        int sheet = 0;
        int row = 0;
    };

protected:
    // Calls f with every list, and with the single records that are kept beside them.
    template<typename F> void forEachList(F f)
    {
        f(m_fillingRules);
        f(m_inspectionUnits);
        f(m_samplingItems);
        f(m_jypSummaries);
        f(m_jypSummaryCells);
        f(m_fxSummaries);
        f(m_fxSummaryCells);
        f(m_inspectionResults);
        f(m_requestForms);
        f(m_numberCells);
        f(m_dateCells);
        f(m_measuredGroups);
        f(m_samplingRecords);
        f(m_tableTitles);
        f(m_ybjcCells);
        f(m_generalFillings);
        f(m_countDisRows);
        f(m_actPressStrangCells);
        f(m_countDisLayout);
        f(m_serialNumbers);
        f(m_constructLogFields);
        f(m_tcSummaryCell);
        f(m_tcContentCell);
        f(m_tcContentEndRows);
    }

    QVector<FillingRuleInfo> m_fillingRules;
    QList<CellValueInfo> m_inspectionUnits;
    QVector<SamplingInfo> m_samplingItems;
    QList<SummaryInfo> m_jypSummaries;
    QList<CellValueInfo> m_jypSummaryCells;
    QList<SummaryInfo> m_fxSummaries;
    QList<CellValueInfo> m_fxSummaryCells;
    QList<CellNumberInfo> m_inspectionResults;
    QList<RequestFormInfo> m_requestForms;
    QList<CellNumberInfo> m_numberCells;
    QVector<CellInfo> m_dateCells;
    QList<MeasuredInfo> m_measuredGroups;
    QVector<SamplingRecordInfo> m_samplingRecords;
    QVector<CellInfo> m_tableTitles;
    QList<YbjcInfo> m_ybjcCells;
    QList<GeneralFillingInfo> m_generalFillings;
    QMap<int, CountDisRowInfo> m_countDisRows;
    QList<CellPos> m_actPressStrangCells;
    CountDisLayout m_countDisLayout;
    QVector<CellInfo> m_serialNumbers;
    QVector<FillingRuleInfo> m_constructLogFields;
    CellPos m_tcSummaryCell {-1, -1};
    CellPos m_tcContentCell {-1, -1};
    QList<ContentEndRow> m_tcContentEndRows;
};

class YDKCllConfig : public QObject, public YDKCllConfigRecords
{
    Q_OBJECT

public:
    // Parses xml at once. constructionSite is the name the table was opened under (what the key
    // "construction-site" offers, and the name row and column edits are addressed to); project
    // may be null, which leaves project-filled drop lists empty. Bytes that are not XML give an
    // empty configuration.
    YDKCllConfig(
        YDKProjectSource *project, const QByteArray &xml, const QString &constructionSite, QObject *parent = nullptr);
    ~YDKCllConfig() override;

    // The key-index key of a measured formula's element. Row, column and sheet are kept apart so
    // that no two cells share a key; never written to files. Everything that looks formulas up
    // goes through this.
    static QString measuredFormulaKey(int row, int column, int sheet);

    // Counts and items. An item query hands out the record itself and throws YDKException
    // "下标错误" for an index outside the list.
    int fillingRuleCount() const;
    FillingRuleInfo &fillingRuleAt(int index);
    int inspectionLotUnitCount() const;
    CellValueInfo &inspectionLotUnitAt(int index);
    int inspectionLotItemCount() const;
    SamplingInfo &inspectionLotItemAt(int index);
    int jypSummaryCount() const;
    SummaryInfo &jypSummaryAt(int index);
    int jypSummaryCellCount() const;
    CellValueInfo &jypSummaryCellAt(int index);
    int fxSummaryCount() const;
    SummaryInfo &fxSummaryAt(int index);
    int fxSummaryCellCount() const;
    CellValueInfo &fxSummaryCellAt(int index);
    int inspectionResultCount() const;
    CellNumberInfo &inspectionResultAt(int index);
    int requestFormCount() const;
    RequestFormInfo &requestFormAt(int index);
    int requestFillingCount() const;
    CellNumberInfo &requestFillingAt(int index);
    int dateCellCount() const;
    CellInfo &dateCellAt(int index);
    int measuredCount() const;
    MeasuredInfo &measuredAt(int index);
    // Writes value into the "data" of every measured value element named name (letter case
    // ignored) and rebuilds those value records from their elements. Only measured values are
    // looked at, so an element of another section that shares the name is never touched.
    // -1 and no change when no measured value is named exactly name, 1 otherwise.
    int setMeasuredValue(const QString &name, float value);
    // Sorts the records by recordRow first, every time.
    int samplingRecordCount();
    SamplingRecordInfo &samplingRecordAt(int index);
    int tableTitleCellCount() const;
    CellInfo &tableTitleCellAt(int index);
    int tableTitleCount() const;
    YbjcInfo &tableTitleAt(int index);
    int generalFillingCount() const;
    GeneralFillingInfo &generalFillingAt(int index);
    // The entry at that position in ascending row order.
    int countDisRowCount() const { return m_countDisRows.size(); }
    CountDisRowInfo &countDisRowAt(int index);
    CellPos &actPressStrangCellAt(int index);
    int serialNumberCount() const;
    CellInfo &serialNumberAt(int index);
    int constructLogCount() const;
    FillingRuleInfo &constructLogAt(int index);

    CountDisLayout &countDisLayout() { return m_countDisLayout; }
    CellPos &tcSummaryCell() { return m_tcSummaryCell; }
    CellPos &tcContentCell() { return m_tcContentCell; }
    QList<ContentEndRow> &tcContentEndRows() { return m_tcContentEndRows; }

    // The first end row of the sheet gets the row, which is returned; without one nothing
    // changes and the number of entries is returned.
    int setContentEndRow(int sheet, int row);

    // Write-back into the document (the records stay as parsed). Each returns -1 for a key the
    // configuration does not know and 1 otherwise. "userChanged" is only updated where present.
    int setElementValue(const QString &key, const QString &value, bool userChanged);
    // The value as the user's own: "value" and "userChanged" 1, the attribute added where it is
    // missing, so the next load leaves the cell's text standing.
    int setUserValue(const QString &key, const QString &value);
    // Renames the element to newKey and re-keys it; the old key is dropped unless the two differ
    // only in letter case. -1 also when newKey is no element name (empty, spaces, markup), which
    // would make the saved configuration unreadable.
    int renameElement(const QString &oldKey, const QString &newKey, const QString &value, bool userChanged);
    // A tolerance item's digits and pass rate, in the document and in the item itself.
    int setDigits(const QString &key, int digits);
    int setPassRate(const QString &key, int rate);

    // Appends the configuration as the table file stores it. When the original bytes held no
    // document (not XML, or no element), they are appended unchanged instead, so saving a table
    // never replaces its configuration with a bare declaration.
    void writeXml(QByteArray &bytes) const;
    // True when the bytes hold something that is not a readable configuration (damaged, no
    // element, or nested past the reader's bound): the table then has no filling rules or
    // checks, and its bytes are saved back as they came. Empty bytes or a bare declaration are
    // no configuration, not a refused one.
    bool isRefused() const;
    // Whether the table's own texts were told from what its user fills, once for the table: kept
    // on the configuration's root so that it goes with every copy of the table. Marking fails
    // where there is no configuration document to hold it.
    bool formTextsMarked() const;
    bool markFormTextsDone();

    // Decimal places (at most 3) of the ends of a range text; -100 when it does not evaluate.
    int getDecimalNumber(QString range) const;
    // Names of the project's contacts holding the position (ignoring case), each followed by
    // "\n", the unit's default contact first.
    QString contactNamesForPosition(QString position) const;
    // The drop-list text of a filled cell's key (trailing digits ignored); empty for unknown keys.
    QString dropListForKey(const QString &key);

    static QString joinLines(const QStringList &items);
    // Ordered insertion by row, the column breaking ties (for cells arriving in document order).
    static void insertCellSorted(const CellPos &cell, QList<CellPos> &list);
    void ensureCountDisRow(int row);
    void parseTableContent(const IRVNXMLDocumentPtr &document);

public slots:
    // A row, column or sheet edit: [sheet, kind (YDKTableShiftKind), index, table name]. Applied only when the table
    // name equals, exactly, the non-empty name this configuration was built with (as passed in, before
    // "construction-site" trims its copy), so other open tables and short-lived configurations are left alone.
    void updateConfInfo(const QVariantList &values);

public:
    // A row, column or sheet edit of this table taken back (undone) or made again by the control's
    // history (a sort passes index 0). Taking back the latest edit followed restores the
    // configuration as it was before it, so what a deletion dropped comes back; an edit made again
    // shifts as the command's did. Anything else (an edit the configuration never followed)
    // changes nothing.
    void followHistory(int sheet, YDKTableShiftKind kind, int index, bool undone);

signals:
    // The records moved with a row, column or sheet edit, or came back with its undo: what is
    // kept by cell elsewhere is to be taken again from them.
    void shifted();

private:
    void setFormulaSetting(const QString &key, int MeasuredFormulaInfo::*setting, int value);
    // Keeps what a row, column or sheet edit is about to change, so that it can be taken back.
    void rememberBeforeShift(int sheet, YDKTableShiftKind kind, const QVariant &change);
    struct ShiftStep
    {
        int sheet = 0;
        YDKTableShiftKind kind = YDKTableShiftKind::RowInserted;
        int index = 0;
        QVariant change; // the edit's index, or a sort's order, to make it again
        std::shared_ptr<YDKCllConfig> before; // the document and the lists before the edit
    };
    // After an undo: the tolerance items' digits and pass rates as they stood before it (later),
    // each found where the edit had moved it.
    void keepFormulaSettings(const QList<MeasuredInfo> &later, const ShiftStep &edit);

    void parseAll(const QByteArray &xml);
    void parseFillingRules();
    void parseRuleSection(const IRVNXMLNodePtr &section, QVector<FillingRuleInfo> &list);
    void parseInspectionLot(const IRVNXMLNodePtr &inspectionLot);
    void parseSummaries();
    void parseRequestForm();
    void parseNumberCells(const IRVNXMLNodePtr &number);
    void parseMeasured();
    void parseMeasuredChild(const IRVNXMLNodePtr &child, MeasuredInfo &group);
    void parseSerialNumbers();
    void completeMeasuredFormulas();
    void completeFormulaGroup(int group);
    void parseConstructLog();
    void parseTableTitles();
    void parseGeneralFilling();
    void parseCountDisRows();
    void parseCountDisLayout();

    void updateMeasuredValue(const QString &name, float value);

    // The coordinate a row or column edit moves: a record's row and the element attribute "x",
    // or its column and "y". One walk serves both; what only rows carry is said where it differs.
    enum class Axis { Row, Column };
    static QString axisAttribute(Axis axis);
    void onInserted(Axis axis, int sheet, int index);
    void onDeleted(Axis axis, int sheet, int index);
    void dropRecordsAt(Axis axis, int sheet, int index);
    void shiftRecords(Axis axis, int sheet, int index, int delta);
    void shiftSerialNumbers(int sheet, int row, int delta);
    // Document walks over the childless elements of the edited sheet; see the source.
    void shiftAttribute(
        const IRVNXMLNodePtr &node, Axis axis, int sheet, int threshold, int delta, int inheritedSheet = -1);
    void removeElementsAt(const IRVNXMLNodePtr &node, Axis axis, int sheet, int index, int inheritedSheet = -1);
    void syncSerialNumberElements(const IRVNXMLNodePtr &root, int sheet);
    void syncSerialNumSections(const IRVNXMLNodePtr &root, int sheet);
    void syncContentEndElements(const IRVNXMLNodePtr &root, int sheet);
    void rekeyMeasuredFormulas();
    // A sheet edit: every record and element follows its sheet to its new index (movedTo of
    // the old one); those of a deleted sheet (-1) are dropped.
    template<typename F> void onSheetsMoved(F movedTo);

    std::optional<QString> companyNamesForKey(const QString &key) const;
    std::optional<QString> signerNamesForKey(const QString &key) const;
    std::optional<QString> otherSignerNamesForKey(const QString &key);
    IRVNXMLNodePtr keyElement(const QString &key) const;

    YDKProjectSource *m_project;
    QByteArray m_xmlBytes;
    IRVNXMLDocumentPtr m_document;
    bool m_loaded = false;
    QHash<QString, IRVNXMLNodePtr> m_keyIndex;
    QSet<QString> m_formulaKeys; // the position keys of measured formulas in m_keyIndex
    // The element of every measured value record, by group and position.
    QList<QList<IRVNXMLNodePtr>> m_measuredValueElements;
    QString m_constructionSite;
    const QString m_tableName; // as built, untrimmed: the address of row and column edits
    // The row and column edits followed, and those the control's history took back since.
    QVector<ShiftStep> m_shiftHistory; // latest last
    QVector<ShiftStep> m_shiftUndone; // latest last; no snapshot
};

// A name and a position: moved in memory as plain bytes.
Q_DECLARE_TYPEINFO(YDKCllConfig::CellInfo, Q_MOVABLE_TYPE);
