/*
 * Prints only the cells the user picks from a table, each at its own place on an otherwise empty
 * page. The constructor builds the window, loads the table into a control of its own and copies
 * the print settings from the source control. Each double click adds a cell to the marks or
 * removes it and redraws its frame. The OK button turns the marks into rectangles, hides every
 * content cell outside them, asks about cut cells and prints the current sheet. Marking and hiding
 * are done on the copy, not on the source control.
 */
#include "YDKNestPrintDlg.h"
#include "YDKPrintCutCells.h"
#include "YDKPrintedPdfNotice.h"

#include "CellPrintLayout.h"
#include "QAxWidget.h"
#include "RVNBaseUtils.h"
#include "YDKConstants.h"
#include "YDKException.h"
#include "YDKMessageBox.h"
#include "YDKPrintLog.h"
#include "YDKPrintSettingsCopy.h"
#include "YDKSharedConstants.h"
#include "YDKTableFile.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSpacerItem>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// Made without a parent; the layout the button is put in gives it one.
QPushButton *formButton(const QString &name, const QString &text, const QString &style)
{
    auto *button = new QPushButton(text);
    button->setObjectName(name);
    button->setFixedSize(70, 25);
    button->setStyleSheet(style);
    return button;
}

} // namespace

YDKNestPrintDlg::YDKNestPrintDlg(
    YDKProject *project, QAxWidget *sourceControl, const QString &filePath, QWidget *parent, Copy copy)
    : m_project(project)
    , m_sourceControl(sourceControl)
    , m_filePath(filePath)
    , m_parent(parent)
    , m_copy(copy)
{
    // The order matters: buildForm() makes the layout that buildPageView() fills and the button
    // connected below, and the control must exist before it is loaded, placed and connected. With
    // an empty path or a missing file loadCopy() just returns, and the dialog opens on an empty
    // control.
    buildForm();
    m_nestControl = new QAxWidget;
    loadCopy();
    buildPageView();
    connect(m_okButton, &QPushButton::clicked, this, &YDKNestPrintDlg::okClick);
    connect(m_nestControl, &QAxWidget::MouseDClick, this, &YDKNestPrintDlg::mouseLeftClick);
    copySettings();
}

YDKNestPrintDlg::~YDKNestPrintDlg()
{
    // By now the control is a child of the page. Deleting it here takes it out of its parent's
    // list, so the later deletion of the page does not touch it again.
    delete m_nestControl;
}

void YDKNestPrintDlg::buildForm()
{
    setFixedSize(1000, 930);
    auto *central = new QWidget;
    setCentralWidget(central);
    auto *form = new QWidget(central);
    form->setGeometry(11, 12, 981, 981);
    auto *columns = new QHBoxLayout(form);
    columns->setContentsMargins(0, 0, 0, 0);

    // Holds only a spacer 20 high for now; buildPageView() adds the scroll area below it. The
    // stretch of 1 gives this column the spare width, and the side column keeps what it needs.
    m_tableLayout = new QVBoxLayout;
    m_tableLayout->setObjectName(QStringLiteral("tableLayout"));
    m_tableLayout->setContentsMargins(11, 0, 0, 0);
    m_tableLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Minimum, QSizePolicy::Fixed));
    columns->addLayout(m_tableLayout, 1);

    auto *side = new QVBoxLayout;
    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(20, 0, 0, 0);
    m_okButton = formButton(QStringLiteral("OKButton"), QStringLiteral("确定"), kStyleBlueButton);
    m_cancelButton = formButton(QStringLiteral("CancelButton"), QStringLiteral("取消"), kStyleLightBlueButton);
    buttons->addWidget(m_okButton);
    buttons->addWidget(m_cancelButton);
    side->addLayout(buttons);
    auto *note = new QLabel(QStringLiteral("说明："));
    note->setContentsMargins(10, 50, 0, 0);
    side->addWidget(note);
    auto *legendRow = new QHBoxLayout;
    auto *sample = new QLabel;
    sample->setContentsMargins(5, 5, 5, 5);
    sample->setAutoFillBackground(false);
    sample->setStyleSheet(QStringLiteral("border:2px dashed #ff6633;"));
    legendRow->addWidget(sample);
    auto *legend = new QLabel(QStringLiteral("红色框代表选中套打"));
    legend->setContentsMargins(10, 10, 10, 10);
    legendRow->addWidget(legend);
    side->addLayout(legendRow);
    side->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
    // Adding the finished side layout to one that already belongs to the form gives the buttons
    // and labels made above their parent, and with it their owner.
    columns->addLayout(side);
}

void YDKNestPrintDlg::loadCopy()
{
    if (m_filePath.isEmpty())
        return;
    if (!fileExists(m_filePath)) {
        YDKMessageBox::showInfo(QStringLiteral("文件不存在"), this);
        return;
    }
    m_nestControl->setControl(kCellControlClassId);
    m_nestControl->dynamicCall("LocalizeControl(int)", 2052);
    m_nestControl->dynamicCall("ShowHScroll(int, int)", 0, 0);
    // True only when the tab's content was wanted, a source control is there and it could be read
    // with an answer of at least 1. In the other cases the saved file is read instead.
    const bool fromTab = m_copy == Copy::FromSourceControl && m_sourceControl
        && m_nestControl->dynamicCall("ReadFromControl(QObject*)", QVariant::fromValue<QObject *>(m_sourceControl))
                .toInt()
            >= 1;
    QByteArray sheetBytes, configBytes;
    if (!fromTab)
        readTableFile(m_filePath, sheetBytes, configBytes);
    if (!fromTab && m_nestControl->dynamicCall("ReadFromBuffer(QVariant)", QVariant(sheetBytes)).toInt() < 1) {
        qCWarning(lcPrint) << "nest print: the control cannot read" << m_filePath;
        // This runs inside the constructor, and C++ does not call the destructor of an object
        // whose constructor throws. The control has no parent yet either, so it would leak if it
        // were not deleted here.
        delete m_nestControl;
        m_nestControl = nullptr;
        throw YDKException(QStringLiteral("文件打开失败"));
    }
    // The paper would miss what the tab shows and the file does not hold: the user hears so.
    if (!fromTab && m_copy == Copy::FromSourceControl && m_sourceControl)
        YDKMessageBox::showInfo(QStringLiteral("未能复制当前页面中的表格，套打使用的是已保存的表格文件：")
                + QDir::toNativeSeparators(m_filePath) + QStringLiteral("\n页面中尚未保存的内容不会打印。"),
            this);
    // Index 0 is hidden for rows and columns alike; okClick() likewise treats 1 as the first
    // content row and column.
    m_nestControl->dynamicCall("SetRowHidden(int, int)", 0, 0);
    m_nestControl->dynamicCall("SetColHidden(int, int)", 0, 0);
    m_nestControl->dynamicCall("SetProtectFormula(bool)", false);
    m_nestControl->dynamicCall("ShowSheetLabel(int, int)", 0, 0);
    // cutCellLines() reads this name back for its messages and uses the file name when it is
    // empty.
    if (m_sourceControl)
        m_nestControl->dynamicCall("PrintSetTableName(QString)", m_sourceControl->dynamicCall("PrintGetTableName()"));
    // Rows as opening the table grows them, whatever rows the tab grew before: the same content
    // prints the same, here as on every other print road.
    if (AxControl *cells = m_nestControl->controlObject()) {
        // Growing the rows of a sheet makes it the current one, so the sheet found here is
        // restored after the loop. Otherwise okClick(), which prints the current sheet, would
        // print the last one. With three sheets the loop visits 0, 1 and 2.
        const int current = m_nestControl->dynamicCall("GetCurSheet()").toInt();
        const int sheets = m_nestControl->dynamicCall("GetTotalSheets()").toInt();
        CellPrintLayout rows;
        for (int s = 0; s < sheets; ++s) {
            m_nestControl->dynamicCall("SetCurSheet(int)", s);
            rows.growRowsToTexts(cells, s);
        }
        m_nestControl->dynamicCall("SetCurSheet(int)", current);
    }
}

void YDKNestPrintDlg::buildPageView()
{
    m_pageView = new QScrollArea;
    m_pageView->setAlignment(Qt::AlignHCenter);
    m_page = new QWidget;
    // The scroll area may widen the page to fill its view, but not shrink it below this size; a
    // smaller view gets scroll bars instead.
    m_page->setMinimumSize(830, 1190);
    // The frame is the page's own: unscoped, the rule would restyle the control's scroll bars.
    m_page->setObjectName(QStringLiteral("nestPrintPage"));
    m_page->setStyleSheet(QStringLiteral("#nestPrintPage { border:2px solid #555; }"));
    auto *pageLayout = new QHBoxLayout(m_page);
    // Built while the margins still hold their start values; the settings copy does not rebuild it.
    pageLayout->setContentsMargins(int(m_pageMargins[0] * m_scale), int(m_pageMargins[1] * m_scale),
        int(m_pageMargins[2] * m_scale), int(m_pageMargins[3] * m_scale));
    // The layout makes the control a child of the page, so the control must not be null here;
    // loadCopy() throws rather than return after deleting it.
    pageLayout->addWidget(m_nestControl);
    m_pageView->setWidget(m_page);
    m_pageView->setWidgetResizable(true);
    m_tableLayout->addWidget(m_pageView);
}

// Without a source control nothing is copied, and the margins keep their start values.
void YDKNestPrintDlg::copySettings()
{
    QAxWidget *from = m_sourceControl, *to = m_nestControl;
    if (!from)
        return;
    copyPrintAreaLabelsScaleAndTexts(from, to);

    for (int k = 0; k < 4; ++k)
        m_pageMargins[k] = from->dynamicCall("PrintGetMargin(int)", k).toInt();
    // m_pageMargins keeps the order of the getter's index, and the setter gets the values swapped
    // in pairs: 10, 20, 30, 40 are handed over as 20, 10, 40, 30.
    to->dynamicCall(
        "PrintSetMargin(int,int,int,int)", m_pageMargins[1], m_pageMargins[0], m_pageMargins[3], m_pageMargins[2]);

    const int v = from->dynamicCall("PrintGetVAlign(int)", 0).toInt();
    const int h = from->dynamicCall("PrintGetHAlign(int)", 0).toInt();
    // The horizontal value goes first here, although the vertical one was read first.
    to->dynamicCall("PrintSetAlign(int,int)", h, v);

    to->dynamicCall("PrintPageBreak(int)", from->dynamicCall("PrintGetPageBreak(int)", 0).toInt());
    to->dynamicCall("SetMergeRangePrintAttr(int,int)", 0, from->dynamicCall("GetMergeRangePrintAttr(int)", 0).toInt());
    to->dynamicCall("PrintAdjustPageLen(int)", from->dynamicCall("PrintGetAdjustPageLen(int)", 0).toInt());
}

// Fills range as first column, first row, last column, last row. It is written even when the
// answer is false, so a caller may use it only on true and must otherwise take the single cell.
bool YDKNestPrintDlg::mergeRange(int col, int row, int range[4]) const
{
    // The call writes its four results back into this list, at indexes 2 to 5, so the list has to
    // be a variable that can be changed.
    QList<QVariant> args {col, row, 0, 0, 0, 0};
    const bool merged = m_nestControl->dynamicCall("GetMergeRange(int,int,int&,int&,int&,int&)", args).toInt() != 0;
    for (int k = 0; k < 4; ++k)
        range[k] = args.value(2 + k).toInt();
    return merged;
}

void YDKNestPrintDlg::mouseLeftClick(int col, int row)
{
    const QPair<int, int> cell(col, row);
    // removeOne() tells whether the cell was in the list: a first double click finds nothing and
    // marks the cell, a second one removes it and clears the frame. The list keeps the cell as
    // clicked; okClick() asks for its merged range again.
    const bool mark = !m_marked.removeOne(cell);
    if (mark)
        m_marked.append(cell);
    const int color = mark ? m_nestControl->dynamicCall("FindColorIndex(int, int)", 255, 1).toInt() : -1;
    int range[4];
    if (!mergeRange(col, row, range)) {
        range[0] = range[2] = col;
        range[1] = range[3] = row;
    }
    // The frame goes round the whole merged range, with line style 3 in the found colour for a
    // mark, and style 2 with colour -1 to take it away.
    m_nestControl->dynamicCall("DrawGridLine(int,int,int,int,int,int,int)", range[0], range[1], range[2], range[3], 1,
        color != -1 ? 3 : 2, color);
}

void YDKNestPrintDlg::okClick()
{
    // Nothing chosen would hide every cell: a blank page, told as printed.
    if (m_marked.isEmpty()) {
        YDKMessageBox::showInfo(QStringLiteral("请先双击选中要套打的单元格"), this);
        return;
    }
    YDKPrintedPdfNotice::startPrint();
    const int sheet = m_nestControl->dynamicCall("GetCurSheet()").toInt();
    m_chosen.clear();
    // mergeRange() answers column, row, column, row, while a rectangle stores both columns and
    // then both rows: columns 2 to 4 by rows 3 to 5 arrive as 2, 3, 4, 5 and are stored as 2, 4,
    // 3, 5. A cell that is not merged becomes a rectangle of one cell.
    for (const QPair<int, int> &cell : qAsConst(m_marked)) {
        int range[4];
        if (mergeRange(cell.first, cell.second, range))
            m_chosen.append({range[0], range[2], range[1], range[3]});
        else
            m_chosen.append({cell.first, cell.first, cell.second, cell.second});
    }
    // The control answers the last index + 1, so these loops reach the last row and column:
    // every content cell is set on each "确定", and an earlier one leaves nothing behind.
    const int rows = m_nestControl->dynamicCall("GetRows(int)", sheet).toInt();
    const int cols = m_nestControl->dynamicCall("GetCols(int)", sheet).toInt();
    // Starts at 1 because index 0 is not content; an answer of 11 rows makes the loop run from 1
    // to 10.
    for (int r = 1; r < rows; ++r) {
        for (int c = 1; c < cols; ++c) {
            // Both ends count, so with columns 2 to 4 chosen, column 4 still prints and column 5
            // is hidden.
            const bool chosen = std::any_of(m_chosen.cbegin(), m_chosen.cend(), [c, r](const CellCret &k) {
                return k.startCol <= c && c <= k.endCol && k.startRow <= r && r <= k.endRow;
            });
            m_nestControl->dynamicCall("SetCellPrintHide(int,int,int,int)", c, r, sheet, chosen ? 0 : 1);
        }
    }
    // No lines, so the red marks never reach the paper; single colour.
    m_nestControl->dynamicCall("PrintPara(int, int, int, int)", 0, 1, 0, 0);
    // Asked after the hiding is set, so the control answers for the sheet as it will print. A
    // refusal returns before anything is sent to the printer, and the marks stay for another try.
    if (!YDKPrintCutCells::askPrintAnyway(cutCellLines(sheet), this))
        return;
    m_nestControl->dynamicCall("PrintSheet(int, int)", 0, sheet);
    // One message says what the print did, a print that went nowhere included.
    const QString table = QStringLiteral("表格");
    if (!YDKPrintedPdfNotice::tell(this, table))
        YDKPrintedPdfNotice::tellNothingPrinted(this, table);
}

QStringList YDKNestPrintDlg::cutCellLines(int sheet) const
{
    QString table = m_nestControl->dynamicCall("PrintGetTableName()").toString();
    if (table.isEmpty())
        table = QFileInfo(m_filePath).completeBaseName();
    // The label names the sheet within the table. The table name above falls back to the file name
    // without its last suffix, so "plan.v2.dat" gives "plan.v2".
    const QString label = m_nestControl->dynamicCall("GetSheetLabel(int)", sheet).toString();
    return YDKPrintCutCells::lines(table, label, m_nestControl->dynamicCall("GetPrintCutCells(int)", sheet).toList());
}
