#include "YDKPrintPreviewDlg.h"
#include "YDKPrintCutCells.h"
#include "YDKPrintedPdfNotice.h"

#include "CellPrintLayout.h"
#include "PrintRoute.h"

#include "QAxWidget.h"
#include "RVNBaseUtils.h"
#include "YDKConstants.h"
#include "YDKDialog.h"
#include "YDKException.h"
#include "YDKMessageBox.h"
#include "YDKPaperWidget.h"
#include "YDKPrintDlg.h"
#include "YDKPrintLog.h"
#include "YDKPrintPageSettingDlg.h"
#include "YDKPrintSettingsCopy.h"
#include "YDKResources.h"
#include "YDKSharedConstants.h"
#include "YDKTableFile.h"
#include "YDKTableSave.h"
#include "YDKWriteFailureText.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const QString kSaveFailed = QStringLiteral("文件保存失败");
const QString kTable = QStringLiteral("表格");
const QString kOpenFailed = QStringLiteral("文件打开失败");

// The box's words, with the folder, the cause the system gave and what to do, as every other
// failed write says them; a control that failed without the system's word leaves the words alone.
QString saveFailedText(const YDKTableSave::Failure &failure)
{
    if (failure.errorNumber <= 0)
        return kSaveFailed;
    const QString folder = QFileInfo(failure.path).absolutePath();
    return kSaveFailed + QLatin1Char('\n') + YDKWriteFailureText::cause(folder, failure.errorNumber) + QLatin1Char('\n')
        + YDKWriteFailureText::advice(failure.errorNumber, QStringLiteral("重新打印"));
}

int toInt(const QVariant &v)
{
    return v.toInt();
}

// Walks the floating images of a sheet: GetFirstFloatImage, then GetNextFloatImage until the
// control answers an empty name.
template<typename Visit> void forEachFloatImage(QAxWidget *control, int sheet, Visit visit)
{
    for (QString name = control->dynamicCall("GetFirstFloatImage(int)", sheet).toString(); !name.isEmpty();
         name = control->dynamicCall("GetNextFloatImage(int)", sheet).toString())
        visit(name);
}

} // namespace

YDKPrintPreviewDlg::YDKPrintPreviewDlg(
    const QString &tablePath, const QString &cacheFolder, QAxWidget *source, QWidget *host, const QByteArray *config)
    : QMainWindow(host)
    , m_tablePath(tablePath)
    , m_cacheFolder(cacheFolder)
    , m_source(source)
    , m_host(host)
{
    ensureYDKResources();
    if (config) {
        m_config = *config;
        m_configRead = true;
    }
    saveSourceToTableFile();
    m_pageViewLayout = new QVBoxLayout;
    try {
        loadPreviewControl();
        buildAllPages();
    } catch (...) {
        clearPages();
        delete m_pageViewLayout;
        throw;
    }
    createToolBar();
}

YDKPrintPreviewDlg::YDKPrintPreviewDlg(QAxWidget *shown, const QString &tableName, bool forPaper)
    : QMainWindow(nullptr)
    , m_source(nullptr)
    , m_tableName(tableName)
    , m_tableNameRead(true)
    , m_shown(shown)
    , m_withPages(false)
    , m_forPaper(forPaper)
    , m_host(nullptr)
{
    loadPreviewControl();
    buildAllPages();
}

std::unique_ptr<QAxWidget> YDKPrintPreviewDlg::loadFitted(QAxWidget *shown, const QString &tableName, Purpose purpose)
{
    if (!shown)
        return nullptr;
    YDKPrintPreviewDlg engine(shown, tableName, purpose == Purpose::Paper);
    return std::move(engine.m_preview);
}

YDKPrintPreviewDlg::~YDKPrintPreviewDlg()
{
    if (m_source)
        m_source->dynamicCall("CloseFile()");
    if (m_preview)
        m_preview->dynamicCall("CloseFile()");
    m_preview.reset();
    clearPages();
}

void YDKPrintPreviewDlg::saveSourceToTableFile()
{
    // Without its table file there is no configuration part to keep; writing one would make a
    // table without its filling rules.
    if (!m_source || m_tablePath.isEmpty() || !fileExists(m_tablePath))
        return;
    if (!m_configRead) {
        QByteArray document;
        if (!readTableFile(m_tablePath, document, m_config))
            throw YDKException(kOpenFailed);
        m_configRead = true;
    }

    // The one save routine: the queue's copy first, then the working file, under the copies
    // lock the upload pass takes, each replaced in one step; nothing is written from a failed or
    // empty save.
    YDKTableSave::Failure failure;
    if (!YDKTableSave::save(m_source, m_config, m_tablePath, m_cacheFolder, YDKTableSave::Mode::Full, &failure))
        throw YDKException(saveFailedText(failure));
}

std::unique_ptr<QAxWidget> YDKPrintPreviewDlg::loadTableControl(
    const QString &path, QWidget *boxParent, QByteArray *config)
{
    if (path.isEmpty())
        return nullptr;
    if (!fileExists(path)) {
        YDKMessageBox::showInfo(QStringLiteral("文件不存在"), boxParent);
        return nullptr;
    }
    QByteArray document, part2;
    readTableFile(path, document, part2);
    std::unique_ptr<QAxWidget> control = preparedControl([&document](QAxWidget *x) {
        return x->dynamicCall("ReadFromBuffer(QVariant)", QVariant(document)).toInt() >= 1;
    });
    if (config)
        *config = part2;
    return control;
}

std::unique_ptr<QAxWidget> YDKPrintPreviewDlg::preparedControl(const std::function<bool(QAxWidget *)> &read)
{
    auto control = std::make_unique<QAxWidget>(kCellControlClassId);
    control->dynamicCall("LocalizeControl(int)", 2052);
    if (!read(control.get()))
        throw YDKException(kOpenFailed);
    control->dynamicCall("SetRowHidden(int, int)", 0, 0);
    control->dynamicCall("SetColHidden(int, int)", 0, 0);
    control->dynamicCall("SetProtectFormula(bool)", false);
    return control;
}

std::unique_ptr<QAxWidget> YDKPrintPreviewDlg::loadControl()
{
    // The control a tab shows hands its document over as it stands, without a file.
    QAxWidget *shown = m_shown;
    std::unique_ptr<QAxWidget> control = shown ? preparedControl([shown](QAxWidget *x) {
        return x->dynamicCall("ReadFromControl(QObject*)", QVariant::fromValue<QObject *>(shown)).toInt() >= 1;
    })
                                               : loadTableControl(m_tablePath, this, &m_config);
    if (!control)
        return control;
    // The name travels with the document into every control that prints or shows it.
    if (m_source && !m_tableNameRead)
        m_tableName = m_source->dynamicCall("PrintGetTableName()").toString();
    m_tableNameRead = true;
    control->dynamicCall("PrintSetTableName(QString)", m_tableName);
    return control;
}

void YDKPrintPreviewDlg::loadPreviewControl()
{
    m_preview.reset();
    std::unique_ptr<QAxWidget> control = loadControl();
    if (!control)
        return;
    control->dynamicCall("ShowSheetLabel(int, int)", 0, 0);
    control->dynamicCall("ShowVScroll(int, int)", 0, 0);
    control->dynamicCall("ShowHScroll(int, int)", 0, 0);
    control->dynamicCall("SetMergeRangePrintAttr(int, int)", 0, 0);
    const int sheets = toInt(control->dynamicCall("GetTotalSheets()"));
    for (int s = 0; s < sheets; ++s) {
        forEachFloatImage(control.get(), s, [&](const QString &name) {
            control->dynamicCall("SetFloatImageAttribute(int, QString, int, bool)", s, name, 4, false);
        });
    }
    for (int k = 0; k < 4; ++k)
        m_margins[k] = toInt(control->dynamicCall("PrintGetMargin(int)", k));

    // Screen pixels per tenth of a millimetre, from the first sheet's columns.
    const int cols = toInt(control->dynamicCall("GetCols(int)", 0));
    long long pixels = 0, tenths = 0;
    for (int c = 1; c <= cols; ++c) {
        pixels += toInt(control->dynamicCall("GetColWidth(int, int, int)", 1, c, 0));
        tenths += toInt(control->dynamicCall("GetColWidth(int, int, int)", 0, c, 0));
    }
    m_widthRatio = tenths != 0 ? double(pixels) / double(tenths) : 96.0 / 254.0;
    m_preview = std::move(control);
}

void YDKPrintPreviewDlg::clearSheetColours(QAxWidget *control, int sheet)
{
    control->setProperty("Border", 0);
    control->setProperty("WorkbookReadonly", true);
    control->dynamicCall("SetSelectMode(int,int)", sheet, 0);
    const int rows = toInt(control->dynamicCall("GetRows(int)", sheet));
    const int cols = toInt(control->dynamicCall("GetCols(int)", sheet));
    const int white = toInt(control->dynamicCall("FindColorIndex(int, int)", 0xFFFFFF, 1));
    for (int r = 0; r <= rows; ++r) {
        for (int c = 0; c <= cols; ++c) {
            control->dynamicCall("SetCellBackColor(int, int, int, int)", c, r, sheet, white);
        }
    }
}

void YDKPrintPreviewDlg::buildAllPages()
{
    m_totalPages = 0;
    if (!m_preview)
        return;
    for (int s = 0; s < toInt(m_preview->dynamicCall("GetTotalSheets()")); ++s) {
        // The colours only change what paper shows, not how the sheet is fitted or paginated.
        if (m_forPaper)
            clearSheetColours(m_preview.get(), s);
        buildSheetPage(s);
    }
}

void YDKPrintPreviewDlg::fitSheet(int sheet)
{
    // The preview control is fitted itself: it is the one that prints, counts the pages and
    // paints them, so no other control need be loaded. Merged ranges and best heights are read on
    // the current sheet.
    QAxWidget *control = m_preview.get();
    const int current = toInt(control->dynamicCall("GetCurSheet()"));
    control->dynamicCall("SetCurSheet(int)", sheet);
    fitSheet(control, sheet, toInt(control->dynamicCall("GetRows(int)", sheet)));
    control->dynamicCall("SetCurSheet(int)", current);
}

void YDKPrintPreviewDlg::buildSheetPage(int sheet)
{
    fitSheet(sheet);
    // An export's own writing paginates the fitted sheets; nothing else needs them counted.
    if (!m_withPages)
        return;
    const int pages = toInt(m_preview->dynamicCall("PrintGetPages(int)", sheet));
    m_totalPages += pages;

    auto *paper = new YDKPaperWidget(m_paperWidgets.size() + 1, this);
    if (toInt(m_preview->dynamicCall("PrintGetOrient()")) == 0)
        paper->setMinimumSize(850, 1190);
    else
        paper->setMinimumSize(1190, 850);
    paper->setStyleSheet(QStringLiteral("border:2px solid #555;"));
    m_paperWidgets.append(paper);
    m_pageViewLayout->addWidget(paper);

    // The paper shows the sheet as the preview control prints it, drawn by the print itself:
    // its colours, line breaks, sizes, pictures and stamps, margins, header and footer. The
    // pictures are painted when the paper is first shown.
    const QSizeF size(toInt(m_preview->dynamicCall("PrintGetPaperSize(int)", 0)),
        toInt(m_preview->dynamicCall("PrintGetPaperSize(int)", 1)));
    QAxWidget *control = m_preview.get();
    paper->setPageSource(pages, size, [control, sheet](int width) {
        QVector<QImage> images;
        for (const QVariant &image : control->dynamicCall("PrintPageImages(int, int)", sheet, width).toList())
            images.append(image.value<QImage>());
        return images;
    });
}

void YDKPrintPreviewDlg::clearPages()
{
    while (!m_paperWidgets.isEmpty())
        delete m_paperWidgets.takeFirst();
}

void YDKPrintPreviewDlg::createToolBar()
{
    auto *setting = new QAction(QIcon(QStringLiteral(":/res/Icons/printsetting.png")), QStringLiteral("设置"), this);
    connect(setting, &QAction::triggered, this, &YDKPrintPreviewDlg::printPageSettingClick);
    auto *print = new QAction(QIcon(QStringLiteral(":/res/Icons/print.png")), QStringLiteral("打印"), this);
    // Every print ends with its message; the window's print too.
    connect(print, &QAction::triggered, this, &YDKPrintPreviewDlg::printFromWindow);

    m_zoomBox = new QComboBox(this);
    m_zoomBox->addItems({QStringLiteral("100%"), QStringLiteral("80%")});
    connect(m_zoomBox, &QComboBox::currentTextChanged, this, &YDKPrintPreviewDlg::doAmplifyOrNarrow);

    m_currentPageLabel = new QLabel(QStringLiteral("1"), this);
    m_totalPagesLabel = new QLabel(QString::number(m_totalPages), this);
    m_zoomLabel = new QLabel(QStringLiteral("100%"), this);

    // A little room before each caption, so the six labels do not read as one text.
    auto caption = [this](const QString &text) {
        auto *label = new QLabel(text, this);
        label->setContentsMargins(10, 0, 0, 0);
        return label;
    };

    QToolBar *bar = addToolBar(QString());
    bar->setMovable(false);
    bar->addAction(setting);
    bar->addAction(print);
    bar->addWidget(m_zoomBox);
    bar->addWidget(caption(QStringLiteral("当前页:")));
    bar->addWidget(m_currentPageLabel);
    bar->addWidget(caption(QStringLiteral("总页数:")));
    bar->addWidget(m_totalPagesLabel);
    bar->addWidget(caption(QStringLiteral("预览比例:")));
    bar->addWidget(m_zoomLabel);

    createPageArea();
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect desk = screen->virtualGeometry();
        move(desk.center() - rect().center());
    }
}

void YDKPrintPreviewDlg::createPageArea()
{
    m_scrollArea = new QScrollArea(this);
    m_scrollArea->setAlignment(Qt::AlignHCenter);
    m_content = new QWidget;
    m_content->setLayout(m_pageViewLayout);
    m_scrollArea->setWidget(m_content);
    setCentralWidget(m_scrollArea);
}

void YDKPrintPreviewDlg::rebuildPages()
{
    clearPages();
    delete m_pageViewLayout;
    m_pageViewLayout = new QVBoxLayout;
    try {
        loadPreviewControl();
        if (m_host && m_preview) {
            const int width = toInt(m_preview->dynamicCall("PrintGetOrient()")) == 0 ? 900 : 1230;
            m_host->resize(width, m_host->height());
        }
        buildAllPages();
    } catch (...) {
        // A table that no longer loads leaves an empty window behind, not a half-built one.
        clearPages();
        m_totalPages = 0;
        replacePageArea();
        throw;
    }
    replacePageArea();
}

void YDKPrintPreviewDlg::replacePageArea()
{
    // The scroll area owns the content widget, so both go together.
    delete m_scrollArea;
    createPageArea();
    applyZoom();
    m_totalPagesLabel->setText(QString::number(m_totalPages));
}

void YDKPrintPreviewDlg::copyPrintSettings()
{
    if (!m_preview || !m_source)
        return;
    QAxWidget *from = m_preview.get();
    QAxWidget *to = m_source;
    copyPrintAreaLabelsScaleAndTexts(from, to);

    int margin[4];
    for (int k = 0; k < 4; ++k)
        margin[k] = toInt(from->dynamicCall("PrintGetMargin(int)", k));
    to->dynamicCall("PrintSetMargin(int,int,int,int)", margin[1], margin[0], margin[3], margin[2]);

    const int vertical = toInt(from->dynamicCall("PrintGetVAlign(int)", 0));
    const int horizontal = toInt(from->dynamicCall("PrintGetHAlign(int)", 0));
    to->dynamicCall("PrintSetAlign(int,int)", horizontal, vertical);
    to->dynamicCall("PrintPageBreak(int)", toInt(from->dynamicCall("PrintGetPageBreak(int)", 0)));
    to->dynamicCall("SetMergeRangePrintAttr(int,int)", 0, toInt(from->dynamicCall("GetMergeRangePrintAttr(int)", 0)));
    to->dynamicCall("PrintAdjustPageLen(int)", toInt(from->dynamicCall("PrintGetAdjustPageLen(int)", 0)));
    to->dynamicCall("PrintSetOrient(int)", toInt(from->dynamicCall("PrintGetOrient()")));

    saveSourceToTableFile();
}

void YDKPrintPreviewDlg::printPageSettingClick()
{
    YDKDialog dialog(true);
    dialog.setFixedSize(760, 400);
    dialog.setParent(this);
    dialog.setWindowFlags(dialog.windowFlags() | Qt::Tool);
    auto *setting = new YDKPrintPageSettingDlg(this, nullptr, nullptr);
    dialog.setContentWidget(setting);
    dialog.setTitle(QStringLiteral("打印设置"));
    connect(setting, &YDKPrintPageSettingDlg::closeWidget, &dialog, &QDialog::close);
    dialog.setGeometry(200, 200, 760, 400);
    dialog.exec();
}

void YDKPrintPreviewDlg::doAmplifyOrNarrow(const QString &zoom)
{
    if (m_preview) {
        const double value = zoom.left(zoom.size() - 1).toDouble() * 0.01;
        m_preview->dynamicCall("SetScreenScale(int,double)", 0, value);
    }
    m_zoomLabel->setText(m_zoomBox->currentText());
    applyZoom();
}

// The preview control is never shown: the papers show its pages, so they take the zoom.
void YDKPrintPreviewDlg::applyZoom()
{
    const QString zoom = m_zoomBox ? m_zoomBox->currentText() : QString();
    const double value = zoom.left(zoom.size() - 1).toDouble() * 0.01;
    if (value <= 0)
        return;
    for (YDKPaperWidget *paper : qAsConst(m_paperWidgets))
        paper->setZoom(value);
    if (m_content)
        m_content->adjustSize();
}

QList<int> YDKPrintPreviewDlg::sheetsToPrint(const QStringList *sheetList) const
{
    QList<int> sheets;
    if (!m_preview)
        return sheets;
    const int total = toInt(m_preview->dynamicCall("GetTotalSheets()"));
    if (!sheetList) {
        for (int s = 0; s < total; ++s)
            sheets.append(s);
        return sheets;
    }
    for (const QString &entry : *sheetList) {
        bool number = false;
        const int n = entry.toInt(&number, 10);
        if (!number || n < 1 || n > total)
            continue;
        const QString label = m_preview->dynamicCall("GetSheetLabel(int)", n - 1).toString();
        if (label == QStringLiteral("填写说明") || label == QStringLiteral("填表说明"))
            continue;
        sheets.append(n - 1);
    }
    return sheets;
}

QStringList YDKPrintPreviewDlg::cutCellLines(const QStringList *sheetList) const
{
    if (!m_preview)
        return {};
    // An export names the table on the preview control itself.
    const QString named = m_preview->dynamicCall("PrintGetTableName()").toString();
    const QString table = !named.isEmpty() ? named
        : m_tableName.isEmpty()            ? QFileInfo(m_tablePath).completeBaseName()
                                           : m_tableName;
    return cutCellLines(m_preview.get(), table, sheetsToPrint(sheetList));
}

QStringList YDKPrintPreviewDlg::cutCellLines(QAxWidget *control, const QString &table, const QList<int> &sheets)
{
    QStringList lines;
    QList<int> seen;
    for (int s : sheets) {
        if (seen.contains(s))
            continue;
        seen.append(s);
        const QString label = control->dynamicCall("GetSheetLabel(int)", s).toString();
        lines << YDKPrintCutCells::lines(table, label, control->dynamicCall("GetPrintCutCells(int)", s).toList());
    }
    return lines;
}

void YDKPrintPreviewDlg::printFromWindow()
{
    YDKPrintedPdfNotice::startPrint();
    if (!YDKPrintCutCells::askPrintAnyway(cutCellLines(), this))
        return;
    doPrint(true);
}

void YDKPrintPreviewDlg::doPrint(bool withBox)
{
    if (!m_preview)
        return;
    const int sheets = toInt(m_preview->dynamicCall("GetTotalSheets()"));
    {
        // A long lot series is many files: they are written side by side, all before this returns.
        platform::PdfJobsInBackground sideBySide;
        for (int s = 0; s < sheets; ++s)
            m_preview->dynamicCall("PrintSheet(int, int)", 0, s);
    }
    emit closeWidget();
    if (auto *printDialog = qobject_cast<YDKPrintDlg *>(m_host))
        printDialog->doClose();
    // One message says what the print did: the files it became, why it went nowhere, or that
    // every sheet reached the printer.
    if (withBox && !YDKPrintedPdfNotice::tell(parentWidget(), kTable, [this] { showPrintSucInfo(); }))
        YDKPrintedPdfNotice::tellNothingPrinted(parentWidget(), kTable);
}

void YDKPrintPreviewDlg::doPrint()
{
    doPrint(true);
}

void YDKPrintPreviewDlg::showPrintSucInfo()
{
    showSentBox(this);
}

void YDKPrintPreviewDlg::showSentBox(QWidget *parent)
{
    auto *box = new YDKDialog(true);
    const QSize size(420, 210);
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        box->setGeometry(QRect(screen->geometry().center() - QPoint(size.width() / 2, size.height() / 2), size));
    else
        box->resize(size);
    box->setParent(parent);
    box->setWindowFlags(box->windowFlags() | Qt::Tool);
    box->setTitle(QStringLiteral("提示"));

    auto *content = new QWidget;
    auto *text = new QLabel(QStringLiteral("表格已成功发送至打印机"), content);
    text->setStyleSheet(QStringLiteral("color:#707070; font:bold; font-size:20px;"));
    auto *ok = new QPushButton(QStringLiteral("确定"), content);
    ok->setStyleSheet(kStyleBlueButton2);
    auto *textRow = new QHBoxLayout;
    textRow->addStretch();
    textRow->addWidget(text);
    textRow->addStretch();
    auto *buttonRow = new QHBoxLayout;
    buttonRow->addStretch();
    buttonRow->addWidget(ok);
    buttonRow->addStretch();
    auto *column = new QVBoxLayout(content);
    column->addLayout(textRow);
    column->addLayout(buttonRow);
    box->setContentWidget(content);
    connect(ok, &QPushButton::clicked, box, &QDialog::close);
    box->exec();
    delete box;
}

void YDKPrintPreviewDlg::doPrintSheetList(QStringList &sheets)
{
    platform::PdfJobsInBackground sideBySide;
    for (int s : sheetsToPrint(&sheets))
        m_preview->dynamicCall("PrintSheet(int, int)", 0, s);
}

void YDKPrintPreviewDlg::updatePageLabel(int page)
{
    if (m_currentPageLabel)
        m_currentPageLabel->setText(QString::number(page));
}

QString YDKPrintPreviewDlg::currentPageText() const
{
    return m_currentPageLabel ? m_currentPageLabel->text() : QString();
}

QString YDKPrintPreviewDlg::totalPagesText() const
{
    return m_totalPagesLabel ? m_totalPagesLabel->text() : QString();
}

QString YDKPrintPreviewDlg::zoomText() const
{
    return m_zoomLabel ? m_zoomLabel->text() : QString();
}
