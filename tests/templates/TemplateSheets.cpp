// The nine templates. Coordinates are (column, row) from 1, as the control counts them; the
// configuration writes the column as "y" and the row as "x".
#include "TemplateForm.h"
#include "TemplateLibrary.h"

using namespace templateform;

namespace {

QString u(const char *text)
{
    return QString::fromUtf8(text);
}

// A form narrower than A4 gets side margins that hold it at its own size, so it prints on
// its one page as laid out and the view shows no page break through it. Wider forms keep the
// default margins and are fitted onto the page when printed.
void holdOnPaper(CellDocumentBuilder &b)
{
    constexpr int PaperWidth = 2090; // tenths of a millimetre, as the print engine fits
    CellPrintSettings &print = b.workbook().print;
    // The sheet must exist and have its widths, so a FormSheet is built first. The margins are a
    // change to the workbook, so callers do this before they take b.bytes().
    const CellSheet &s = b.workbook().sheets.first();
    int width = 0;
    for (int c = 1; c <= s.cols; ++c)
        width += s.colWidths[c];
    // Half of what the form leaves free: 1900 wide gives 95 a side, 2190 wide gives -50 and fails
    // the test below.
    const int side = (PaperWidth - width) / 2;
    // Margins are only ever narrowed. A form so slim that side reaches the default margin keeps
    // that margin.
    if (side >= 0 && side < print.margins[0]) {
        print.margins[0] = side;
        print.margins[2] = side;
    }
}

// Draws the lot record and writes its configuration from one table of items, so the printed rows,
// the sampling sections and the measured sections agree on their row numbers. Rows 20 and 21,
// where the tolerance depends on a checked kind of member, are outside that table and handled by
// hand in each of the three places.
LibraryTemplate rebarInspection()
{
    LibraryTemplate t;
    t.id = QStringLiteral("demo-tpl-01");
    t.name = u("钢筋安装检验批质量验收记录");
    t.folder = u("施工资料/GB50300-2013建筑工程施工质量验收统一标准/检验批质量验收记录/主体结构分部/钢筋分项");
    // Its request form is made with it. Its original record is not: the "原始记录" command fills
    // one from the lot's measured items; a copy of the record's template would stay empty.
    t.userRelations = QStringList {QStringLiteral("demo-tpl-05")};
    t.closeRelations = QStringList {QStringLiteral("demo-tpl-05")};

    CellDocumentBuilder b;
    // Sixteen columns: the eight of 42 px are columns 7 to 14, the measured values. Columns 4 to 6
    // hold the rule and the two sample counts, 15 and 16 the record and the result. The loops and
    // the configuration below use these numbers directly, so a new column means changing them all.
    FormSheet f(b, 0, {34, 92, 92, 82, 58, 58, 42, 42, 42, 42, 42, 42, 42, 42, 128, 72}, 25, u("验收记录"));
    f.height(1, 46).span(1, 1, 16, 1, t.name, Style::Title);
    f.span(12, 2, 13, 2, u("编号："), Style::Label).span(14, 2, 16, 2, QString(), Style::Centre);
    // Two-line labels get two lines of height.
    for (int r : {3, 5, 8, 9, 20, 23, 25})
        f.height(r, 40);
    // A label block is followed by a blank block for its value. The text of a merged block lives
    // in its top-left cell, which is why the configuration later names (3, 3) for the block in
    // columns 3 to 6.
    f.span(1, 3, 2, 3, u("单位(子单位)工程名称")).span(3, 3, 6, 3, QString(), Style::Body);
    f.span(7, 3, 8, 3, u("分部(子分部)工程名称")).span(9, 3, 11, 3, u("主体结构/混凝土结构"), Style::Body);
    f.span(12, 3, 13, 3, u("分项工程名称")).span(14, 3, 16, 3, u("钢筋分项工程"), Style::Body);
    f.span(1, 4, 2, 4, u("施工单位")).span(3, 4, 6, 4, QString(), Style::Body);
    f.span(7, 4, 8, 4, u("项目负责人")).span(9, 4, 11, 4, QString(), Style::Centre);
    f.span(12, 4, 13, 4, u("检验批容量")).span(14, 4, 16, 4, QString(), Style::Centre);
    f.span(1, 5, 2, 5, u("分包单位")).span(3, 5, 6, 5, QString(), Style::Body);
    f.span(7, 5, 8, 5, u("分包单位项目负责人")).span(9, 5, 11, 5, QString(), Style::Centre);
    f.span(12, 5, 13, 5, u("检验批部位")).span(14, 5, 16, 5, QString(), Style::Centre);
    f.span(1, 6, 2, 6, u("施工依据")).span(3, 6, 8, 6, u("《混凝土结构工程施工规范》GB 50666-2011"), Style::Body);
    f.span(9, 6, 10, 6, u("验收依据"))
        .span(11, 6, 16, 6, u("《混凝土结构工程施工质量验收规范》GB 50204-2015"), Style::Body);
    f.height(7, 44).span(1, 7, 3, 7, u("验收项目"), Style::Heading).put(4, 7, u("设计要求及规范规定"), Style::Heading);
    f.put(5, 7, u("最小抽样数量"), Style::Heading).put(6, 7, u("实际抽样数量"), Style::Heading);
    f.span(7, 7, 14, 7, u("实测值(mm)"), Style::Heading);
    f.put(15, 7, u("检查记录"), Style::Heading).put(16, 7, u("检查结果"), Style::Heading);

    // The coordinates repeat by hand the top-left cells of blanks, some drawn above and some
    // further down: (6, 23) is the foreman's blank in columns 6 to 8. Moving a span without its
    // entry here leaves the entry pointing at another cell.
    ConfigXml x;
    x.open(QStringLiteral("fillingRule"))
        .cell(QStringLiteral("project-name"), 3, 3)
        .cell(QStringLiteral("construction-company"), 3, 4)
        .cell(QStringLiteral("project-director"), 9, 4)
        .cell(QStringLiteral("subcontractor-company"), 3, 5)
        .cell(QStringLiteral("subcontracting-project-manager"), 9, 5)
        .cell(QStringLiteral("construction-site"), 14, 5)
        .cell(QStringLiteral("professional-foreman"), 6, 23)
        .cell(QStringLiteral("quality-inspector"), 11, 23)
        .cell(QStringLiteral("professional-supervision-engineer"), 6, 25)
        .cell(QStringLiteral("supervisor-company"), 11, 25)
        .close(QStringLiteral("fillingRule"));
    // Here number is itself the cell, with no section around it; requestForm() opens a number
    // section and puts its cell inside. The -1 leaves the sheet attribute out and is needed only
    // to reach the attributes argument.
    x.cell(QStringLiteral("number"), 14, 2, -1, attr("type", 0));
    x.open(QStringLiteral("date"))
        .cell(QStringLiteral("constructionCheckDate"), 14, 23)
        .cell(QStringLiteral("supervisionCheckDate"), 14, 25)
        .close(QStringLiteral("date"));
    // Both cells already carry a printed text from the layout above, unlike the blanks named in
    // fillingRule.
    x.open(QStringLiteral("jyp-summary"))
        .cell(QStringLiteral("fxname"), 14, 3)
        .cell(QStringLiteral("fbname"), 9, 3)
        .close(QStringLiteral("jyp-summary"));

    // One checked item: what its row prints and what its configuration says. An empty string, not
    // a null pointer, marks an absent text, because the code tests the first character.
    struct Item
    {
        int row;
        const char *group; // column 2; empty continues the merged group above
        const char *name; // column 3; empty: the item spans columns 2 and 3
        const char *rule; // column 4 as printed
        // The limits of the rule as a range, for the configuration: the printed "+3,0" goes with
        // [0,3].
        const char *tolerance; // empty: no measured values
        // The marker is -100 because -1 is a value in use: row 11 writes digits -1.
        int digits; // -100: not written (the tolerance decides)
        int passRate; // -1: not written (100); general items pass at 80 %, as the standard sets
        // Copied unchanged into the type, value, min and limit attributes of the row's minimum
        // element.
        int minType, minValue, minMin, minLimit;
        const char *orignal;
    };
    // Order matters: a row with an empty group joins the group started by the nearest earlier row
    // that has both texts, so it must directly follow its group. Row 11 continues row 10, row 13
    // continues row 12.
    const Item items[] = {
        {8, "受力钢筋的牌号、规格和数量", "", "第5.5.1条", "", -100, -1, 0, 0, 0, 0, "2-3-0-主控项目"},
        {9, "受力钢筋的安装位置、锚固方式", "", "第5.5.2条", "", -100, -1, 2, 0, 0, 5, "2-3-0-主控项目"},
        {10, "绑扎钢筋网", "长、宽", "±10", "[-10,10]", 0, 80, 3, 10, 3, 0, "2-4-1-一般项目"},
        {11, "", "网眼尺寸", "±20", "[-20,20]", -1, 80, 3, 10, 3, 0, "2-4-1-一般项目"},
        {12, "绑扎钢筋骨架", "长", "±10", "[-10,10]", 1, 80, 3, 10, 3, 0, "2-4-1-一般项目"},
        {13, "", "宽、高", "±5", "[-5,5]", 2, 80, 4, 50, 3, 0, "2-4-1-一般项目"},
        {14, "纵向受力钢筋", "锚固长度", "-20", "[-20,0]", -100, 80, 3, 10, 3, 0, "2-4-1-一般项目"},
        {15, "", "间距", "±10", "[-10,10]", -100, 80, 3, 10, 0, 5, "2-4-1-一般项目"},
        {16, "绑扎箍筋、横向钢筋间距", "", "±20", "[{s}-20,{s}+20]", 0, 80, 4, 20, 0, 0, "2-3-0-一般项目"},
        {17, "钢筋弯起点位置", "", "20", "[0,20]", -100, 80, 2, 3, 0, 0, "2-3-0-一般项目"},
        {18, "预埋件", "中心线位置", "5", "[0,5]", -100, 80, 3, 10, 3, 0, "2-4-1-一般项目"},
        {19, "", "水平高差", "+3,0", "[0,3]", 3, 80, 3, 10, 3, 0, "2-4-1-一般项目"},
    };
    // The second heading runs to row 21, two past the table's last item, to take in the component
    // rows drawn after the loop.
    f.span(1, 8, 1, 9, u("主控项目"), Style::Heading).span(1, 10, 1, 21, u("一般项目"), Style::Heading);
    // Row of the last group text; rows that continue a group merge upwards to it.
    int groupStart = 0;
    for (const Item &item : items) {
        const int r = item.row;
        // Heights are stored in tenths and compared in pixels. Rows left at the default 26 rise to
        // 30, while rows 8 and 9 keep the taller height set earlier.
        f.height(r, qMax(30, tenthsToPx(f.sheet().rowHeights[r])));
        if (*item.name == 0) {
            f.span(2, r, 3, r, u(item.group), Style::Body);
        } else {
            if (*item.group) {
                groupStart = r;
                f.put(2, r, u(item.group), Style::Body);
            } else {
                // Row 10 sets groupStart to 10 and row 11 merges column 2 from 10 to 11. The
                // merged groups here have two rows each, so each is merged once.
                b.merge(0, 2, groupStart, 2, r);
            }
            f.put(3, r, u(item.name), Style::Body);
        }
        // Only the rule has a text; columns 5 and 6 get a format for the minimum and actual counts
        // that the sampling section places there.
        f.put(4, r, u(item.rule), Style::Centre).style(5, r, Style::Centre).style(6, r, Style::Centre);
        // The eight value cells, named again one by one as random cells in the measured section.
        for (int c = 7; c <= 14; ++c)
            f.style(c, r, Style::Centre);
        f.style(15, r, Style::Small).style(16, r, Style::Centre);
    }

    // The component group: one tolerance per kind of member, chosen with the check cells above.
    f.height(21, 30);
    f.span(2, 20, 2, 21, u("纵向受力钢筋、箍筋的混凝土保护层厚度"), Style::Body);
    f.put(3, 20, u("构件类型"), Style::Body).put(4, 20, u("勾选一项"), Style::Small);
    const char *kinds[] = {"基础", "柱、梁", "板、墙、壳"};
    // Each kind takes two columns, check cell and caption: k = 0, 1, 2 gives checks in 7, 9 and 11
    // and captions in 8, 10 and 12. The selection cells of the configuration repeat 7 + 2 * k and
    // have to move with them.
    for (int k = 0; k < 3; ++k)
        f.check(7 + 2 * k, 20).put(8 + 2 * k, 20, u(kinds[k]), Style::Small);
    f.span(13, 20, 16, 20);
    f.put(3, 21, u("允许偏差"), Style::Body).put(4, 21, u("±10/±5/±3"), Style::Centre);
    // Starts at 5, so it formats the two count cells together with the eight value cells.
    for (int c = 5; c <= 14; ++c)
        f.style(c, 21, Style::Centre);
    f.style(15, 21, Style::Small).style(16, 21, Style::Centre);

    // The heading covers two rows: the tall one for the result text and the one below for
    // signatures and date. The supervisor's block repeats the pattern in rows 24 and 25.
    f.height(22, 48)
        .span(1, 22, 3, 23, u("施工单位检查结果"), Style::Heading)
        .span(4, 22, 16, 22, QString(), Style::Body);
    f.span(4, 23, 5, 23, u("专业工长：")).span(6, 23, 8, 23, QString(), Style::Centre);
    f.span(9, 23, 10, 23, u("项目专业质量检查员：")).span(11, 23, 12, 23, QString(), Style::Centre);
    f.put(13, 23, u("日期")).span(14, 23, 16, 23, QString(), Style::Centre);
    f.height(24, 48)
        .span(1, 24, 3, 25, u("监理单位验收结论"), Style::Heading)
        .span(4, 24, 16, 24, QString(), Style::Body);
    f.span(4, 25, 5, 25, u("专业监理工程师：")).span(6, 25, 8, 25, QString(), Style::Centre);
    f.span(9, 25, 10, 25, u("监理单位：")).span(11, 25, 12, 25, QString(), Style::Centre);
    f.put(13, 25, u("日期")).span(14, 25, 16, 25, QString(), Style::Centre);
    // The grid starts at row 3, which leaves the title and the number line without rules.
    f.grid(1, 3, 16, 25);

    // This section stays open across all the sampling calls and is closed after the two result
    // texts. The unit shares the cell of the lot's capacity, (14, 4).
    x.open(QStringLiteral("inspectionlot")).cell(QStringLiteral("unit"), 14, 4, 0, attr("value", QStringLiteral("t")));
    // Writes one sampling section. Its four columns are fixed at 5, 6, 15 and 16, so only the row
    // and the rule numbers vary. It captures x by reference and appends at once, so the sections
    // come out in call order, inside inspectionlot.
    auto sampling = [&x](const QString &name, int row, int minType, int minValue, int minMin, int minLimit,
                        int recordOptions, int resultOptions, int resultType, const char *orignal) {
        // Only the result cell writes a sheet attribute; the other three pass -1 or take it as the
        // default.
        x.open(name)
            .cell(QStringLiteral("minimum"), 5, row, -1,
                attr("value", minValue) + attr("min", minMin) + attr("limit", minLimit) + attr("type", minType))
            .cell(QStringLiteral("actual"), 6, row)
            .cell(QStringLiteral("record"), 15, row, -1, attr("value", recordOptions))
            .cell(QStringLiteral("result"), 16, row, 0, attr("value", resultOptions) + attr("type", resultType))
            .element(QStringLiteral("orignal"), attr("value", QString::fromUtf8(orignal)))
            .close(name);
    };
    for (const Item &item : items) {
        // An item without a tolerance, such as row 8, gets record 2 and result 31 with type 0; a
        // measured one, such as row 10, gets 1 and 32 with type 1.
        const bool measured = *item.tolerance != 0;
        // The section element of every item is "sampling"; the controller tells them apart
        // by their cells.
        sampling(QStringLiteral("sampling"), item.row, item.minType, item.minValue, item.minMin, item.minLimit,
            measured ? 1 : 2, measured ? 32 : 31, measured ? 1 : 0, item.orignal);
    }
    // The component row names its group and tolerance like the merged rows above.
    sampling(QStringLiteral("sampling"), 21, 3, 10, 3, 0, 1, 32, 1, "2-4-1-一般项目");
    // Both texts go to the wide blanks in rows 22 and 24; the chain also closes inspectionlot.
    x.cell(QStringLiteral("constructtion-result"), 4, 22, 0, attr("value", 33))
        .cell(QStringLiteral("supervisor-result"), 4, 24, 0, attr("value", 34))
        .close(QStringLiteral("inspectionlot"));

    // Row record: every measured row with its eight value cells.
    x.open(QStringLiteral("measured"));
    for (const Item &item : items) {
        // Rows 8 and 9 have nothing to measure and get no item.
        if (*item.tolerance == 0)
            continue;
        // Attributes are left out where the table has a marker: row 11 gets digits -1 and passrate
        // 80, row 14 gets passrate alone.
        QString extra;
        if (item.digits != -100)
            extra += attr("digits", item.digits);
        if (item.passRate >= 0)
            extra += attr("passrate", item.passRate);
        // The formula sits on the cell that prints the rule, column 4, while data carries the
        // range: row 10 prints ±10 and writes [-10,10].
        x.open(QStringLiteral("item"))
            .cell(QStringLiteral("formula"), 4, item.row, 0, attr("data", u(item.tolerance)) + extra);
        for (int c = 7; c <= 14; ++c)
            x.cell(QStringLiteral("random"), c, item.row, 0);
        x.close(QStringLiteral("item"));
    }
    // Gives 200 to s, the name row 16 uses in its range: with 200 put in, [{s}-20,{s}+20] spans
    // 180 to 220. It is written before the section closes, so it stays next to the items that use
    // it.
    x.element(QStringLiteral("value"), attr("name", QStringLiteral("s")) + attr("data", 200));
    x.close(QStringLiteral("measured"));

    // Group record: the checked kind's tolerance applies to the row's value cells.
    const char *groupTolerances[] = {"[-10,10]", "[-5,5]", "[-3,3]"};
    // A second section of the same name: its three items share one row of values, and the
    // selection cells come before them.
    x.open(QStringLiteral("measured"));
    for (int k = 0; k < 3; ++k)
        x.cell(QStringLiteral("selection"), 7 + 2 * k, 20, 0);
    // Each kind gets an item with its own range but the same eight value cells in row 21. The
    // formula stands under its check cell: k = 1 pairs (9, 20) with (9, 21) and [-5,5], the range
    // for the second kind. groupTolerances must therefore keep the order of kinds.
    for (int k = 0; k < 3; ++k) {
        x.open(QStringLiteral("item"))
            .cell(QStringLiteral("formula"), 7 + 2 * k, 21, 0,
                attr("data", QString::fromLatin1(groupTolerances[k])) + attr("passrate", 80));
        for (int c = 7; c <= 14; ++c)
            x.cell(QStringLiteral("random"), c, 21, 0);
        x.close(QStringLiteral("item"));
    }
    x.close(QStringLiteral("measured"));

    // Taken last, when layout and configuration are complete; what is added to b or x afterwards
    // would not reach the template.
    t.document = b.bytes();
    t.config = x.bytes();
    return t;
}

// Draws a record whose lines are found by position, not through the configuration, which names
// only the project, the tester and the date. A shifted row or column would therefore go unnoticed
// in the configuration.
LibraryTemplate originalRecord()
{
    LibraryTemplate t;
    t.id = QStringLiteral("demo-tpl-02");
    t.name = u("原始记录表");
    t.folder = u("施工资料/原始记录");
    t.searchTag = QStringLiteral("originalRecordTable");

    // The workspace writes into fixed cells: pages (12, 3) and (15, 3), caption (4, 5),
    // request-form text (12, 5), and fifteen lines at rows 7, 9, ..., 35 in columns 2 and 3.
    CellDocumentBuilder b;
    // Twelve columns of 44 px, 4 to 15, take the readings. The default row height is 22 px, so a
    // line of two rows has 44.
    FormSheet f(b, 0, {34, 150, 170, 44, 44, 44, 44, 44, 44, 44, 44, 44, 44, 44, 44, 60}, 37, u("原始记录"), 22);
    f.height(1, 46).span(1, 1, 16, 1, t.name, Style::Title);
    f.put(11, 3, u("共")).put(12, 3, QString(), Style::Centre).put(13, 3, u("页"));
    f.put(14, 3, u("第")).put(15, 3, QString(), Style::Centre).put(16, 3, u("页"));
    f.span(1, 4, 3, 4, u("工程名称")).span(4, 4, 16, 4, QString(), Style::Body);
    f.span(1, 5, 3, 5, u("检验批名称")).span(4, 5, 10, 5, QString(), Style::Body);
    // The request-form text written at (12, 5) carries its own label ("编号：").
    f.put(11, 5, QString(), Style::Body).span(12, 5, 16, 5, QString(), Style::Body);
    f.height(6, 30).put(1, 6, u("序号"), Style::Heading).put(2, 6, u("检查项目"), Style::Heading);
    f.put(3, 6, u("检查内容"), Style::Heading).span(4, 6, 15, 6, u("实测记录"), Style::Heading);
    f.put(16, 6, u("备注"), Style::Heading);
    for (int line = 0; line < 15; ++line) {
        const int r = 7 + 2 * line;
        f.span(1, r, 1, r + 1, QString::number(line + 1), Style::Centre);
        f.span(2, r, 2, r + 1, QString(), Style::Small).span(3, r, 3, r + 1, QString(), Style::Small);
        for (int c = 4; c <= 15; ++c) {
            f.style(c, r, Style::Centre).style(c, r + 1, Style::Centre);
        }
        f.span(16, r, 16, r + 1);
    }
    f.span(1, 37, 2, 37, u("试验员：")).span(3, 37, 5, 37, QString(), Style::Centre);
    f.span(6, 37, 8, 37, u("记录日期：")).span(9, 37, 12, 37, QString(), Style::Centre);
    // Ends at 36, leaving the signature row without rules; the page line in row 3 is outside the
    // grid too.
    f.grid(1, 4, 16, 36);

    ConfigXml x;
    x.open(QStringLiteral("fillingRule"))
        .cell(QStringLiteral("project-name"), 4, 4)
        .cell(QStringLiteral("tester"), 3, 37)
        .close(QStringLiteral("fillingRule"));
    x.open(QStringLiteral("date")).cell(QStringLiteral("recordDate"), 9, 37).close(QStringLiteral("date"));
    t.document = b.bytes();
    t.config = x.bytes();
    return t;
}

// Signature rows shared by the two summary sheets.
void signatures(FormSheet &f, int row, int lastCol, const QString &label1, const QString &label2)
{
    // The first span is a single cell, so no merge happens. The blanks begin at columns 2 and 5,
    // and the callers' configurations name exactly these, for example (2, 23) and (5, 23) for row
    // 23.
    f.span(1, row, 1, row, label1);
    f.span(2, row, 3, row, QString(), Style::Centre);
    f.put(4, row, label2).span(5, row, lastCol, row, QString(), Style::Centre);
}

// Draws a summary with fifteen numbered lines and names, for the lots, the cells of the first line
// only. If the first line moves to another row, the jyp-summary-filling section has to follow.
LibraryTemplate lotSummary()
{
    LibraryTemplate t;
    t.id = QStringLiteral("demo-tpl-03");
    t.name = u("检验批质量验收汇总表");
    t.folder = u("施工资料/质量验收汇总");
    t.searchTag = QStringLiteral("F");

    CellDocumentBuilder b;
    FormSheet f(b, 0, {150, 190, 90, 130, 130, 130}, 26, u("汇总表"));
    f.height(1, 46).span(1, 1, 6, 1, t.name, Style::Title);
    f.put(1, 2, u("单位(子单位)工程名称")).span(2, 2, 3, 2, QString(), Style::Body);
    f.put(4, 2, u("检验批数量")).span(5, 2, 6, 2, QString(), Style::Centre);
    f.put(1, 3, u("分部(子分部)工程名称")).span(2, 3, 3, 3, QString(), Style::Body);
    f.put(4, 3, u("分项工程名称")).span(5, 3, 6, 3, QString(), Style::Body);
    f.put(1, 4, u("施工单位")).span(2, 4, 3, 4, QString(), Style::Body);
    f.put(4, 4, u("项目负责人")).span(5, 4, 6, 4, QString(), Style::Centre);
    f.height(5, 40);
    const char *heads[] = {"序号", "检验批名称", "检验批容量", "部位/区段", "施工单位检查结果", "监理单位验收结论"};
    for (int c = 1; c <= 6; ++c)
        f.put(c, 5, u(heads[c - 1]), Style::Heading);
    // Lines fill rows 6 to 20. The note, the results and the signatures start at row 21, so more
    // lines would shift every row number below, in the layout and in the configuration.
    for (int k = 0; k < 15; ++k) {
        f.put(1, 6 + k, QString::number(k + 1), Style::Centre);
        for (int c = 2; c <= 6; ++c)
            f.style(c, 6 + k, c == 2 ? Style::Body : Style::Centre);
    }
    f.put(1, 21, u("说明：")).span(2, 21, 6, 21, u("检验批按施工段和楼层划分，结果由各检验批记录汇总。"), Style::Small);
    f.height(22, 44).put(1, 22, u("施工单位检查结果")).span(2, 22, 6, 22, QString(), Style::Body);
    signatures(f, 23, 6, u("项目专业技术负责人"), u("日期"));
    f.height(24, 44).put(1, 24, u("监理单位验收结论")).span(2, 24, 6, 24, QString(), Style::Body);
    signatures(f, 25, 6, u("专业监理工程师"), u("日期"));
    f.grid(1, 2, 6, 25);

    ConfigXml x;
    x.open(QStringLiteral("fillingRule"))
        .cell(QStringLiteral("project-name"), 2, 2)
        .cell(QStringLiteral("construction-company1"), 2, 4)
        .cell(QStringLiteral("project-manager"), 5, 4)
        .cell(QStringLiteral("professional-technical-director"), 2, 23)
        .cell(QStringLiteral("professional-supervision-engineer2"), 2, 25)
        .close(QStringLiteral("fillingRule"));
    x.open(QStringLiteral("date"))
        .cell(QStringLiteral("constructionDate"), 5, 23)
        .cell(QStringLiteral("supervisionDate"), 5, 25)
        .close(QStringLiteral("date"));
    // The cells in rows 2 and 3 are header blanks, while the five in row 6 are the first line's
    // columns 2 to 6. Column 1 has no entry, as its numbers are printed.
    x.open(QStringLiteral("jyp-summary-filling"))
        .cell(QStringLiteral("jypnumber"), 5, 2, 0)
        .cell(QStringLiteral("fbname"), 2, 3, 0)
        .cell(QStringLiteral("fxname"), 5, 3, 0)
        .cell(QStringLiteral("jypname"), 2, 6, 0)
        .cell(QStringLiteral("jypcapacity"), 3, 6, 0)
        .cell(QStringLiteral("jypsite"), 4, 6, 0)
        .cell(QStringLiteral("jypresult"), 5, 6, 0)
        .cell(QStringLiteral("jypconclusion"), 6, 6, 0)
        .close(QStringLiteral("jyp-summary-filling"));
    // Each is the tall blank directly above a signature row: 22 above 23 and 24 above 25.
    x.open(QStringLiteral("fx-summary"))
        .cell(QStringLiteral("result"), 2, 22, 0)
        .cell(QStringLiteral("conclusion"), 2, 24, 0)
        .close(QStringLiteral("fx-summary"));
    t.document = b.bytes();
    t.config = x.bytes();
    return t;
}

// Follows the plan of lotSummary(), with eight lines instead of fifteen and three signature rows
// at the foot.
LibraryTemplate subItemSummary()
{
    LibraryTemplate t;
    t.id = QStringLiteral("demo-tpl-04");
    t.name = u("分项工程质量验收记录");
    t.folder = u("施工资料/质量验收汇总");
    t.searchTag = QStringLiteral("G");

    CellDocumentBuilder b;
    FormSheet f(b, 0, {150, 150, 170, 90, 130, 130}, 19, u("分项工程"));
    f.height(1, 46).span(1, 1, 6, 1, t.name, Style::Title);
    f.put(1, 2, u("单位(子单位)工程名称")).span(2, 2, 3, 2, QString(), Style::Body);
    f.put(4, 2, u("分部工程名称")).span(5, 2, 6, 2, QString(), Style::Body);
    f.put(1, 3, u("子分部工程数量")).span(2, 3, 3, 3, QString(), Style::Centre);
    f.put(4, 3, u("分项工程数量")).span(5, 3, 6, 3, QString(), Style::Centre);
    f.put(1, 4, u("施工单位")).span(2, 4, 3, 4, QString(), Style::Body);
    f.put(4, 4, u("技术负责人")).span(5, 4, 6, 4, QString(), Style::Centre);
    f.put(1, 5, u("分包单位")).span(2, 5, 3, 5, QString(), Style::Body);
    // The narrow fourth column wraps its longer labels onto two lines: their rows hold both.
    f.height(5, 40).put(4, 5, u("分包项目负责人")).span(5, 5, 6, 5, QString(), Style::Centre);
    f.height(6, 40);
    const char *heads[]
        = {"序号", "子分部工程名称", "分项工程名称", "检验批数量", "施工单位检查结果", "监理单位验收结论"};
    for (int c = 1; c <= 6; ++c)
        f.put(c, 6, u(heads[c - 1]), Style::Heading);
    // Rows 7 to 14. Columns 2 and 3 take names and are set left; the counts and results are
    // centred.
    for (int k = 0; k < 8; ++k) {
        f.put(1, 7 + k, QString::number(k + 1), Style::Centre);
        for (int c = 2; c <= 6; ++c)
            f.style(c, 7 + k, c <= 3 ? Style::Body : Style::Centre);
    }
    f.height(15, 40).put(1, 15, u("质量控制资料")).span(2, 15, 6, 15, QString(), Style::Body);
    f.height(16, 40);
    // Six blanks come from these three calls. The last one, (5, 18), is a date, so it is listed in
    // the date section and the other five in fillingRule.
    signatures(f, 16, 6, u("施工单位项目负责人"), u("勘察单位项目负责人"));
    signatures(f, 17, 6, u("设计单位项目负责人"), u("总监理工程师"));
    signatures(f, 18, 6, u("建设单位项目负责人"), u("验收日期"));
    f.grid(1, 2, 6, 18);

    ConfigXml x;
    x.open(QStringLiteral("fillingRule"))
        .cell(QStringLiteral("project-name"), 2, 2)
        .cell(QStringLiteral("construction-company"), 2, 4)
        .cell(QStringLiteral("technical-director"), 5, 4)
        .cell(QStringLiteral("subcontractor-company"), 2, 5)
        .cell(QStringLiteral("subcontracting-technical-director"), 5, 5)
        .cell(QStringLiteral("project-manager2"), 2, 16)
        .cell(QStringLiteral("survey-project-manager"), 5, 16)
        .cell(QStringLiteral("design-project-manager"), 2, 17)
        .cell(QStringLiteral("supervision-engineer"), 5, 17)
        .cell(QStringLiteral("construction-project-manager"), 2, 18)
        .close(QStringLiteral("fillingRule"));
    x.open(QStringLiteral("date")).cell(QStringLiteral("acceptDate"), 5, 18).close(QStringLiteral("date"));
    // Three header blanks, then the first line's cells in row 7, columns 2 to 6.
    x.open(QStringLiteral("fx-summary-filling"))
        .cell(QStringLiteral("Ffbname"), 5, 2, 0)
        .cell(QStringLiteral("Fzfbprojnumber"), 2, 3, 0)
        .cell(QStringLiteral("Ffxprojnumber"), 5, 3, 0)
        .cell(QStringLiteral("Fzfbname"), 2, 7, 0)
        .cell(QStringLiteral("Ffxname"), 3, 7, 0)
        .cell(QStringLiteral("Fjypnumber"), 4, 7, 0)
        .cell(QStringLiteral("Fresult"), 5, 7, 0)
        .cell(QStringLiteral("Fconclusion"), 6, 7, 0)
        .close(QStringLiteral("fx-summary-filling"));
    t.document = b.bytes();
    t.config = x.bytes();
    return t;
}

LibraryTemplate requestForm()
{
    LibraryTemplate t;
    t.id = QStringLiteral("demo-tpl-05");
    t.name = u("检验批报验申请表");
    t.folder = u("施工资料/报验申请");
    t.searchTag = QStringLiteral("B");
    // The relation is written on both sides: rebarInspection() lists demo-tpl-05 in the same two
    // fields. A changed id has to be changed there as well.
    t.userRelations = QStringList {QStringLiteral("demo-tpl-01")};
    t.closeRelations = QStringList {QStringLiteral("demo-tpl-01")};

    CellDocumentBuilder b;
    FormSheet f(b, 0, {90, 90, 90, 90, 90, 90, 90, 90}, 18, u("报验申请"), 28);
    f.height(1, 46).span(1, 1, 8, 1, t.name, Style::Title);
    f.put(6, 2, u("编号：")).span(7, 2, 8, 2, QString(), Style::Centre);
    f.put(1, 3, u("工程名称")).span(2, 3, 8, 3, QString(), Style::Body);
    f.put(1, 4, u("致：")).span(2, 4, 6, 4, QString(), Style::Body).span(7, 4, 8, 4, u("(项目监理机构)"), Style::Body);
    f.height(5, 34).put(1, 5, u("我方已完成")).span(2, 5, 4, 5, QString(), Style::Body);
    f.span(5, 5, 8, 5, u("工作，经自检合格，请予以审查或验收。"), Style::Body);
    f.span(2, 6, 8, 6, u("检验批质量验收记录"), Style::Body);
    f.span(2, 7, 7, 7, QString(), Style::Body).put(8, 7, u("(共  页)"));
    f.span(2, 8, 8, 8, QString(), Style::Body);
    f.put(1, 9, u("施工单位")).span(2, 9, 8, 9, QString(), Style::Body);
    f.span(1, 6, 1, 8, u("附件："));
    // Merges the cells left of the stamp and date rows: for r = 10, column 1 over rows 10 to 12,
    // and columns 2 and 3 in rows 10 and 12. Row 11 is left out because its signature label starts
    // at column 2 and merges those cells itself.
    for (int r : {10, 14})
        f.span(1, r, 1, r + 2).span(2, r, 3, r).span(2, r + 2, 3, r + 2);
    f.span(4, 10, 5, 10, u("施工项目经理部(盖章)")).span(6, 10, 8, 10);
    f.span(2, 11, 5, 11, u("项目经理或项目技术负责人(签字)：")).span(6, 11, 8, 11, QString(), Style::Centre);
    f.span(4, 12, 5, 12, u("日期：")).span(6, 12, 8, 12, QString(), Style::Centre);
    f.height(13, 60).put(1, 13, u("审查或验收意见：")).span(2, 13, 8, 13, QString(), Style::Body);
    f.span(4, 14, 5, 14, u("项目监理机构(盖章)")).span(6, 14, 8, 14);
    f.span(2, 15, 5, 15, u("专业监理工程师(签字)：")).span(6, 15, 8, 15, QString(), Style::Centre);
    f.span(4, 16, 5, 16, u("日期：")).span(6, 16, 8, 16, QString(), Style::Centre);
    f.grid(1, 3, 8, 16);

    ConfigXml x;
    x.open(QStringLiteral("fillingRule"))
        .cell(QStringLiteral("project-name"), 2, 3)
        .cell(QStringLiteral("supervisor-company"), 2, 4)
        .cell(QStringLiteral("construction-company2"), 2, 9)
        .cell(QStringLiteral("project-manager"), 6, 11)
        .cell(QStringLiteral("professional-supervision-engineer"), 6, 15)
        .close(QStringLiteral("fillingRule"));
    x.open(QStringLiteral("number"))
        .cell(QStringLiteral("requestNumber"), 7, 2, 0, attr("type", 1))
        .close(QStringLiteral("number"));
    x.open(QStringLiteral("date"))
        .cell(QStringLiteral("requestDate"), 6, 12)
        .cell(QStringLiteral("reviewDate"), 6, 16)
        .close(QStringLiteral("date"));
    x.open(QStringLiteral("byd-filling"))
        .cell(QStringLiteral("jyp-fxname"), 2, 5)
        .cell(QStringLiteral("jyp-table-fxname"), 2, 7)
        .cell(QStringLiteral("jyp-fx-jyp"), 2, 8, 0)
        .close(QStringLiteral("byd-filling"));
    // Has to stand before b.bytes(), which would otherwise carry the default side margins.
    holdOnPaper(b);
    t.document = b.bytes();
    t.config = x.bytes();
    return t;
}

// Draws a list of twenty lines whose first line alone appears in the configuration, one entry per
// column.
LibraryTemplate catalogue()
{
    LibraryTemplate t;
    t.id = QStringLiteral("demo-tpl-06");
    t.name = u("工程资料目录");
    t.folder = u("施工资料/资料目录");
    t.searchTag = QStringLiteral("ZLGLTYML");

    CellDocumentBuilder b;
    FormSheet f(b, 0, {50, 250, 80, 100, 120, 90}, 25, u("目录"), 24);
    f.height(1, 46).span(1, 1, 6, 1, t.name, Style::Title);
    f.put(1, 2, u("工程名称")).span(2, 2, 3, 2, QString(), Style::Body);
    f.put(4, 2, u("目录序号")).span(5, 2, 6, 2, QString(), Style::Centre);
    f.height(3, 30);
    const char *heads[] = {"序号", "资料名称", "编制人", "编制日期", "资料编号", "备注"};
    for (int c = 1; c <= 6; ++c)
        f.put(c, 3, u(heads[c - 1]), Style::Heading);
    // Rows 4 to 23. Column 1 gets a format but no number, unlike the summaries, because the
    // configuration has an index entry for it.
    for (int k = 0; k < 20; ++k) {
        for (int c = 1; c <= 6; ++c)
            f.style(c, 4 + k, c == 2 ? Style::Body : Style::Centre);
    }
    f.put(1, 24, u("部位")).span(2, 24, 3, 24, QString(), Style::Body);
    f.put(4, 24, u("整理人")).span(5, 24, 6, 24, QString(), Style::Centre);
    f.grid(1, 2, 6, 24);

    ConfigXml x;
    x.open(QStringLiteral("fillingRule"))
        .cell(QStringLiteral("project-name"), 2, 2)
        .cell(QStringLiteral("quality-director"), 5, 24)
        .close(QStringLiteral("fillingRule"));
    x.open(QStringLiteral("SerialNum"))
        .cell(QStringLiteral("SerialNumAct"), 5, 2, 0)
        .close(QStringLiteral("SerialNum"));
    x.open(QStringLiteral("zlglGeneralFilling"))
        .cell(QStringLiteral("index"), 1, 4)
        .cell(QStringLiteral("content"), 2, 4)
        .cell(QStringLiteral("creator"), 3, 4)
        .cell(QStringLiteral("createDate"), 4, 4)
        .cell(QStringLiteral("fileNumber"), 5, 4)
        .cell(QStringLiteral("memo"), 6, 4)
        .close(QStringLiteral("zlglGeneralFilling"));
    holdOnPaper(b);
    t.document = b.bytes();
    t.config = x.bytes();
    return t;
}

LibraryTemplate disclosure()
{
    LibraryTemplate t;
    t.id = QStringLiteral("demo-tpl-07");
    t.name = u("钢筋工程技术交底记录");
    t.folder = u("施工资料/技术交底");
    t.searchTag = QStringLiteral("xDisclosur");

    // Signatures stand above the content: the reflow deletes and inserts content rows only.
    // The content is one tall cell, the page's body: the writer fills it with as many lines as
    // its height holds (16 px a line) and goes on to a copy of the page with the rest; a picture
    // line gets a row of its own below the text before it.
    CellDocumentBuilder b;
    FormSheet f(b, 0, {110, 120, 110, 120, 110, 120}, 8, u("交底"), 24);
    f.height(1, 46).span(1, 1, 6, 1, t.name, Style::Title);
    f.put(1, 2, u("工程名称")).span(2, 2, 3, 2, QString(), Style::Body);
    f.put(4, 2, u("交底日期")).span(5, 2, 6, 2, QString(), Style::Centre);
    f.put(1, 3, u("施工单位")).span(2, 3, 3, 3, QString(), Style::Body);
    f.put(4, 3, u("分项工程名称")).span(5, 3, 6, 3, u("钢筋分项工程"), Style::Body);
    f.put(1, 4, u("交底提要")).span(2, 4, 6, 4, QString(), Style::Body);
    f.put(1, 5, u("交底人")).put(2, 5, QString(), Style::Centre).put(3, 5, u("接收人"));
    f.put(4, 5, QString(), Style::Centre).put(5, 5, u("审核人")).put(6, 5, QString(), Style::Centre);
    f.span(1, 6, 6, 6, u("交底内容："), Style::Heading);
    // Ties the sheet to its configuration: the body, the closing note, the end of the grid and
    // both content positions are derived from it.
    constexpr int contentRow = 7;
    constexpr int linesPerPage = 36;
    // 36 lines of 16 px make a row of 576 px. The 16 has to equal the writer's line height, or the
    // page holds another number of lines than linesPerPage says.
    f.height(contentRow, 16 * linesPerPage).span(1, contentRow, 6, contentRow, QString(), Style::Body);
    // Has to follow span(): the Body style sets left and middle, and applying it later would put
    // that alignment back.
    b.workbook().sheets[0].cell(1, contentRow).format.align = 1 | 8; // left, top: lines run down the page
    // The content ends at the row after it.
    f.span(
        1, contentRow + 1, 6, contentRow + 1, u("注：本交底一式三份，交底人、接收人、审核人各执一份。"), Style::Small);
    f.grid(1, 2, 6, contentRow + 1);

    ConfigXml x;
    x.open(QStringLiteral("fillingRule"))
        .cell(QStringLiteral("project-name"), 2, 2)
        .cell(QStringLiteral("construction-company"), 2, 3)
        .cell(QStringLiteral("technical-director"), 2, 5)
        .cell(QStringLiteral("professional-foreman"), 4, 5)
        .cell(QStringLiteral("quality-director"), 6, 5)
        .close(QStringLiteral("fillingRule"));
    x.open(QStringLiteral("date")).cell(QStringLiteral("discloseDate"), 5, 2).close(QStringLiteral("date"));
    // With contentRow 7 the body is (1, 7) and the end marker (1, 8), the note's row; the summary
    // has its own blank in row 4.
    x.open(QStringLiteral("tcContent"))
        .cell(QStringLiteral("tcContentPos"), 1, contentRow)
        .cell(QStringLiteral("tcSummaryPos"), 2, 4)
        .cell(QStringLiteral("tcContentEndPos"), 1, contentRow + 1)
        .close(QStringLiteral("tcContent"));
    holdOnPaper(b);
    t.document = b.bytes();
    t.config = x.bytes();
    return t;
}

LibraryTemplate constructionLog()
{
    LibraryTemplate t;
    t.id = QStringLiteral("demo-tpl-08");
    t.name = u("施工日志");
    t.folder = u("施工资料/施工日志");
    t.searchTag = QStringLiteral("xLogTable");

    CellDocumentBuilder b;
    FormSheet f(b, 0, {92, 100, 92, 100, 92, 100, 92, 100}, 14, u("日志"));
    f.height(1, 46).span(1, 1, 8, 1, t.name, Style::Title);
    f.put(1, 2, u("日期")).span(2, 2, 3, 2, QString(), Style::Centre).put(4, 2, u("星期"));
    f.put(5, 2, QString(), Style::Centre).put(6, 2, u("工程名称")).span(7, 2, 8, 2, QString(), Style::Body);
    // Each pair is the printed label and the name of the element for the blank beside it.
    const char *weather[][2]
        = {{"白天天气", "DayWeather"}, {"夜间天气", "NightWeather"}, {"最高气温", "MaxTemperature"},
            {"最低气温", "MinTemperature"}, {"白天风力", "DayWindPower"}, {"白天风向", "DayWindDirection"},
            {"夜间风力", "NightWindPower"}, {"夜间风向", "NightWindDirection"}, {"2时气温", "Clock2Temperature"},
            {"8时气温", "Clock8Temperature"}, {"14时气温", "Clock14Temperature"}, {"20时气温", "Clock20Temperature"}};
    // Created before the weather cells are drawn, since the loop below writes layout and
    // configuration together.
    ConfigXml x;
    x.open(QStringLiteral("ConstructLog"))
        .cell(QStringLiteral("ConstructLogDate"), 2, 2, 0)
        .cell(QStringLiteral("DaysOfTheWeek"), 5, 2, 0);
    for (int k = 0; k < 12; ++k) {
        // Four pairs to a row: k = 5 gives row 4, column 3, so the label is at (3, 4) and the
        // blank at (4, 4). The last, k = 11, ends at row 5, column 7.
        const int row = 3 + k / 4, col = 1 + 2 * (k % 4);
        f.put(col, row, u(weather[k][0])).put(col + 1, row, QString(), Style::Centre);
        x.cell(QString::fromLatin1(weather[k][1]), col + 1, row, 0);
    }
    f.put(1, 6, u("平均气温")).put(2, 6, QString(), Style::Centre);
    // The average stands apart in row 6, so ConstructLog is closed only here, after the loop's
    // twelve cells.
    x.cell(QStringLiteral("AverageTemperature"), 2, 6, 0).close(QStringLiteral("ConstructLog"));
    f.put(3, 6, u("工程地点")).span(4, 6, 8, 6, QString(), Style::Body);
    f.put(1, 7, u("结构类型")).span(2, 7, 3, 7, QString(), Style::Body).put(4, 7, u("基础类型"));
    f.span(5, 7, 6, 7, QString(), Style::Body).put(7, 7, u("建筑面积(㎡)")).put(8, 7, QString(), Style::Centre);
    f.put(1, 8, u("施工许可证")).span(2, 8, 3, 8, QString(), Style::Body).put(4, 8, u("所在地区"));
    f.span(5, 8, 8, 8, QString(), Style::Body);
    f.put(1, 9, u("施工部位")).span(2, 9, 8, 9, QString(), Style::Body);
    // Two rows of 130 px give the written reports room; neither is named in the configuration.
    f.height(10, 130).put(1, 10, u("生产情况记录")).span(2, 10, 8, 10, QString(), Style::Body);
    f.height(11, 130).put(1, 11, u("技术质量安全工作记录")).span(2, 11, 8, 11, QString(), Style::Body);
    f.put(1, 12, u("记录人")).span(2, 12, 3, 12, QString(), Style::Centre).put(4, 12, u("项目负责人"));
    f.span(5, 12, 6, 12, QString(), Style::Centre).put(7, 12, u("试验负责人")).put(8, 12, QString(), Style::Centre);
    f.grid(1, 2, 8, 12);

    x.open(QStringLiteral("fillingRule"))
        .cell(QStringLiteral("project-name"), 7, 2)
        .cell(QStringLiteral("project-addressn"), 4, 6)
        .cell(QStringLiteral("structure-type"), 2, 7)
        .cell(QStringLiteral("base-type"), 5, 7)
        .cell(QStringLiteral("construction-area"), 8, 7)
        .cell(QStringLiteral("construction-permit"), 2, 8)
        .cell(QStringLiteral("project-location"), 5, 8)
        .cell(QStringLiteral("quality-inspector"), 2, 12)
        .cell(QStringLiteral("construction_technical-director"), 5, 12)
        .cell(QStringLiteral("experiment-project-manager"), 8, 12)
        .close(QStringLiteral("fillingRule"));
    t.document = b.bytes();
    t.config = x.bytes();
    return t;
}

// The concrete ledger's summary: one line per checked specimen, filled from the ledger.
LibraryTemplate concreteSummary()
{
    LibraryTemplate t;
    t.id = QStringLiteral("demo-tpl-09");
    t.name = u("混凝土试件抗压强度汇总表");
    t.folder = u("施工资料/试验台账");
    t.searchTag = QStringLiteral("countHNTFile");

    CellDocumentBuilder b;
    // The widths, heads and fields run in parallel, so a new column needs an entry in all three
    // and a higher limit in the loops that count to 11.
    FormSheet f(b, 0, {40, 120, 100, 80, 120, 60, 45, 50, 70, 80, 100}, 19, u("汇总表"));
    f.height(1, 46).span(1, 1, 11, 1, t.name, Style::Title);
    f.span(1, 2, 2, 2, u("工程名称")).span(3, 2, 7, 2, QString(), Style::Body);
    f.span(8, 2, 9, 2, u("试件种类")).span(10, 2, 11, 2, u("混凝土"), Style::Centre);
    f.height(3, 40);
    const char *heads[] = {"序号", "施工部位", "试件编号", "养护方法", "制作日期", "设计强度等级", "龄期(d)",
        "留置组数", "强度代表值(MPa)", "实际抗压强度(MPa)", "报告编号"};
    for (int c = 1; c <= 11; ++c)
        f.put(c, 3, u(heads[c - 1]), Style::Heading);
    // Fields in the order of the columns above.
    const char *fields[] = {"index", "constructSit", "testPiceNumber", "maintainWay", "startDate", "designStrang",
        "ageDays", "stayArray", "reachStrang", "actPressStrang", "docNumber"};
    ConfigXml x;
    x.open(QStringLiteral("fillingRule"))
        .cell(QStringLiteral("project-name"), 3, 2)
        .close(QStringLiteral("fillingRule"));
    x.open(QStringLiteral("countDis"));
    // Unlike the summaries of lots and sub-items, the configuration names every line here: 15 x 11
    // = 165 cells, written row by row for rows 4 to 18. No element marks where a line ends.
    for (int k = 0; k < 15; ++k) {
        for (int c = 1; c <= 11; ++c) {
            f.style(c, 4 + k, c == 2 ? Style::Body : Style::Centre);
            x.cell(QString::fromLatin1(fields[c - 1]), c, 4 + k);
        }
    }
    x.close(QStringLiteral("countDis"));
    // Row 19 is the first one below the lines. Neither of its blanks is named in the
    // configuration.
    f.put(1, 19, u("试验员")).span(2, 19, 3, 19, QString(), Style::Centre);
    f.put(4, 19, u("日期")).span(5, 19, 11, 19, QString(), Style::Centre);
    f.grid(1, 2, 11, 19);
    t.document = b.bytes();
    t.config = x.bytes();
    return t;
}

} // namespace

// Each call draws all nine templates anew. The order here is the order of the templates in the
// index, and it also decides in which order their folders are first met.
QList<LibraryTemplate> buildTemplateLibrary()
{
    return {rebarInspection(), originalRecord(), lotSummary(), subItemSummary(), requestForm(), catalogue(),
        disclosure(), constructionLog(), concreteSummary()};
}
