// Every record of a filling configuration as text lines, so that tests and the fuzz target can
// compare two configurations (or one with an expected listing) in one step.
#pragma once

#include "YDKCllConfig.h"
#include "YDKException.h"

#include <QStringList>

// Written as column/row/sheet. In the documents the y attribute holds the column and x the row, so
// y='3' x='12' comes out as 3/12/0.
inline QString cell(int column, int row, int sheet)
{
    return QStringLiteral("%1/%2/%3").arg(column).arg(row).arg(sheet);
}

// Every record of a configuration as text, for comparing two configurations.
inline QStringList records(YDKCllConfig &c)
{
    // The kinds are appended in a fixed order that does not follow the document. Tests rely on it:
    // rules come first and the tc line is last.
    QStringList out;
    // Builds one entry such as "date:d|1/2/0". Fields are not escaped, so a drop list keeps its
    // line breaks inside its entry.
    const auto add = [&](const QString &kind, const QStringList &fields) {
        out << kind + QLatin1Char(':') + fields.join(QLatin1Char('|'));
    };
    // Also used for flags: a bool converts to int, so userChanged appears as 1 or 0.
    const auto n = [](int v) { return QString::number(v); };
    for (int i = 0; i < c.fillingRuleCount(); ++i) {
        const auto &r = c.fillingRuleAt(i);
        add(QStringLiteral("rule"), {r.name, cell(r.column, r.row, r.sheet), r.dropList, n(r.userChanged), r.value});
    }
    for (int i = 0; i < c.constructLogCount(); ++i) {
        const auto &r = c.constructLogAt(i);
        add(QStringLiteral("log"), {r.name, cell(r.column, r.row, r.sheet), r.dropList, n(r.userChanged), r.value});
    }
    for (int i = 0; i < c.inspectionLotUnitCount(); ++i) {
        const auto &r = c.inspectionLotUnitAt(i);
        add(QStringLiteral("unit"), {r.name, cell(r.column, r.row, r.sheet), r.value});
    }
    for (int i = 0; i < c.inspectionLotItemCount(); ++i) {
        const auto &r = c.inspectionLotItemAt(i);
        // Positions come as column and row pairs followed by the one sheet they share, then the
        // limits, types and values.
        add(QStringLiteral("sampling"),
            {r.name, n(r.minimumColumn), n(r.minimumRow), n(r.actualColumn), n(r.actualRow), n(r.recordColumn),
                n(r.recordRow), n(r.resultColumn), n(r.resultRow), n(r.sheet), n(r.minimumValue), n(r.minimumMin),
                n(r.minimumLimit), n(r.minimumType), n(r.resultType), n(r.recordValue), n(r.resultValue)});
    }
    for (int i = 0; i < c.samplingRecordCount(); ++i) {
        const auto &r = c.samplingRecordAt(i);
        // These entries follow the configuration's own order, sorted by record row, so they need
        // not line up with the sampling entries above.
        add(QStringLiteral("record"),
            {n(r.recordRow), n(r.sheet), n(r.orignalFirst), n(r.orignalSecond), n(r.orignalMode), n(r.minimumColumn),
                n(r.minimumRow), n(r.actualColumn), n(r.actualRow), r.orignalText});
    }
    for (int i = 0; i < c.inspectionResultCount(); ++i) {
        const auto &r = c.inspectionResultAt(i);
        add(QStringLiteral("result"), {r.name, cell(r.column, r.row, r.sheet), n(r.number)});
    }
    // Both summary kinds have the same record type, a name and two cells, and differ only in the
    // prefix.
    const auto summary = [&](const QString &kind, const YDKCllConfig::SummaryInfo &r) {
        add(kind,
            {r.name, cell(r.firstColumn, r.firstRow, r.firstSheet), cell(r.secondColumn, r.secondRow, r.secondSheet)});
    };
    for (int i = 0; i < c.jypSummaryCount(); ++i)
        summary(QStringLiteral("jyp"), c.jypSummaryAt(i));
    for (int i = 0; i < c.fxSummaryCount(); ++i)
        summary(QStringLiteral("fx"), c.fxSummaryAt(i));
    for (int i = 0; i < c.jypSummaryCellCount(); ++i) {
        const auto &r = c.jypSummaryCellAt(i);
        add(QStringLiteral("jypcell"), {r.name, cell(r.column, r.row, r.sheet), r.value});
    }
    for (int i = 0; i < c.fxSummaryCellCount(); ++i) {
        const auto &r = c.fxSummaryCellAt(i);
        add(QStringLiteral("fxcell"), {r.name, cell(r.column, r.row, r.sheet), r.value});
    }
    for (int i = 0; i < c.requestFormCount(); ++i) {
        const auto &r = c.requestFormAt(i);
        add(QStringLiteral("byd"),
            {r.name, n(r.jypFxnameColumn), n(r.jypFxnameRow), n(r.jypTableFxnameColumn), n(r.jypTableFxnameRow),
                n(r.jypFxJypColumn), n(r.jypFxJypRow), n(r.sheet)});
    }
    for (int i = 0; i < c.requestFillingCount(); ++i) {
        const auto &r = c.requestFillingAt(i);
        add(QStringLiteral("number"), {r.name, cell(r.column, r.row, r.sheet), n(r.number)});
    }
    const auto cells = [&](const QString &kind, const YDKCllConfig::CellInfo &r) {
        add(kind, {r.name, cell(r.column, r.row, r.sheet)});
    };
    for (int i = 0; i < c.dateCellCount(); ++i)
        cells(QStringLiteral("date"), c.dateCellAt(i));
    for (int i = 0; i < c.serialNumberCount(); ++i)
        cells(QStringLiteral("serial"), c.serialNumberAt(i));
    for (int i = 0; i < c.tableTitleCellCount(); ++i)
        cells(QStringLiteral("title"), c.tableTitleCellAt(i));
    for (int i = 0; i < c.tableTitleCount(); ++i) {
        const auto &r = c.tableTitleAt(i);
        // The site cell's sheet is written as a constant 0, since the sheet attribute of that
        // element is not read.
        add(QStringLiteral("ybjc"),
            {r.name, cell(r.projColumn, r.projRow, r.projSheet), cell(r.siteColumn, r.siteRow, 0)});
    }
    for (int i = 0; i < c.generalFillingCount(); ++i) {
        const auto &r = c.generalFillingAt(i);
        add(QStringLiteral("general"),
            {r.name, n(r.indexColumn), n(r.indexRow), n(r.contentColumn), n(r.contentRow), n(r.creatorColumn),
                n(r.creatorRow), n(r.createDateColumn), n(r.createDateRow), n(r.fileNumberColumn), n(r.fileNumberRow),
                n(r.memoColumn), n(r.memoRow)});
    }
    // The groups themselves leave no trace: an empty group adds nothing, and within a group the
    // entries are ordered by kind, not by document position.
    for (int i = 0; i < c.measuredCount(); ++i) {
        const auto &g = c.measuredAt(i);
        for (const auto &f : g.formulas)
            add(QStringLiteral("formula"),
                {f.name, cell(f.column, f.row, f.sheet), n(f.digits), n(f.passRate), f.data});
        for (const auto &s : g.selections)
            cells(QStringLiteral("selection"), s);
        for (const auto &s : g.randoms)
            cells(QStringLiteral("random"), s);
        // QString::number() prints a double with six significant digits by default, so 10 appears
        // as "10".
        for (const auto &v : g.values)
            add(QStringLiteral("value"), {v.tag, v.name, QString::number(double(v.data))});
    }
    // The specimen lists have no count query: walk them until the index is refused.
    try {
        // The loop has no end condition of its own; it relies on the query throwing YDKException
        // at the first index past the end. The throw comes before add(), so no partial entry is
        // left.
        for (int i = 0;; ++i) {
            const auto &r = c.countDisRowAt(i);
            add(QStringLiteral("countdis"),
                {n(r.row), n(r.indexColumn), n(r.constructSitColumn), n(r.testPiceNumberColumn), n(r.maintainWayColumn),
                    n(r.makerDateColumn), n(r.designStrangColumn), n(r.ageDaysColumn), n(r.actPressStrangColumn),
                    n(r.reachStrangColumn), n(r.docNumberColumn), n(r.stayArrayColumn), n(r.startDateColumn),
                    n(r.endDateColumn)});
        }
    } catch (const YDKException &) {
    }
    // A separate try block is needed, because the exception that ends the row list has already
    // left the first one. An empty list throws at index 0 and adds nothing.
    try {
        for (int i = 0;; ++i)
            add(QStringLiteral("press"), {n(c.actPressStrangCellAt(i).column), n(c.actPressStrangCellAt(i).row)});
    } catch (const YDKException &) {
    }
    const auto &l = c.countDisLayout();
    // The return type is spelled out so that the lambda yields a QString even when Qt's string
    // builder turns + into an expression that refers to temporaries.
    const auto pos
        = [&](const YDKCllConfig::CellPos &p) -> QString { return n(p.column) + QLatin1Char(',') + n(p.row); };
    // Without a section name there is no layout to report, and no entry is written, so a
    // configuration without that section stays free of it.
    if (!l.sectionName.isEmpty()) {
        add(QStringLiteral("layout"),
            {l.sectionName, pos(l.constructSit), pos(l.testPiceNumber), pos(l.maintainWay), pos(l.makerDate),
                pos(l.designStrang), pos(l.ageDays), pos(l.actPressStrang), pos(l.reachStrang), pos(l.docNumber),
                pos(l.stayArray), pos(l.startDate), pos(l.endDate)});
    }
    // Written unconditionally, so even an empty configuration gives one entry, "tc:-1,-1;-1,-1;0".
    // Of the end rows only their number is shown, so a changed end row position does not alter
    // this text.
    out << QStringLiteral("tc:%1,%2;%3,%4;%5")
               .arg(c.tcContentCell().column)
               .arg(c.tcContentCell().row)
               .arg(c.tcSummaryCell().column)
               .arg(c.tcSummaryCell().row)
               .arg(c.tcContentEndRows().size());
    return out;
}
