#include "YDKContactsPreviewDlg.h"

#include "YDKContactsCellText.h"
#include "YDKContactsPreviewChoosePrinterDlg.h"
#include "YDKContactsPreviewItemDelegate.h"
#include "YDKDialog.h"
#include "YDKMessageBox.h"
#include "YDKPrintedPdfNotice.h"
#include "YDKSiteLogLog.h"

#include "PrintRoute.h"
#include "YDKAtomicFile.h"

#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QScrollArea>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// The editor's columns the preview shows: all but "是否默认".
const int kShownColumns[] = {0, 1, 2, 4, 5, 6, 7, 8};

const int kHeaderFlags = Qt::AlignCenter | Qt::TextWordWrap;
const int kPadding = 12;
const int kEmptyRowHeight = 20;

QFont pixelFont(const QString &family, int pixels, bool bold)
{
    QFont font(family);
    font.setPixelSize(pixels);
    if (bold)
        font.setWeight(QFont::Bold);
    return font;
}

QFont titleFont()
{
    return pixelFont(QStringLiteral("微软雅黑"), 40, true);
}

QFont headerFont()
{
    return pixelFont(QStringLiteral("微软雅黑"), 14, true);
}

QFont pageNumberFont()
{
    return pixelFont(QFont().family(), 10, false);
}

QFont bodyFont()
{
    return pixelFont(QStringLiteral("宋体"), 14, false);
}

int textHeight(QPainter &painter, const QFont &font, const QSizeF &box, int flags, const QString &text)
{
    painter.save();
    painter.setFont(font);
    const qreal height = painter.boundingRect(QRectF(QPointF(0, 0), box), flags, text).height();
    painter.restore();
    return int(std::ceil(height));
}

} // namespace

const QString &YDKContactsPreviewDlg::titleText()
{
    static const QString title = QStringLiteral("通 讯 录");
    return title;
}

YDKContactsPreviewDlg::YDKContactsPreviewDlg(QStandardItemModel *list, QWidget *parent)
    : QMainWindow(parent)
    , m_printer(std::make_unique<QPrinter>(QPrinter::ScreenResolution))
    , m_list(new QStandardItemModel(this))
{
    QStringList labels;
    for (int column : kShownColumns)
        labels << (list ? list->headerData(column, Qt::Horizontal).toString() : QString());
    m_list->setColumnCount(int(std::size(kShownColumns)));
    m_list->setHorizontalHeaderLabels(labels);
    for (int row = 0; list && row < list->rowCount(); ++row) {
        QList<QStandardItem *> items;
        for (int column : kShownColumns)
            items << new QStandardItem(list->index(row, column).data().toString());
        m_list->appendRow(items);
    }
    setupUI();
}

YDKContactsPreviewDlg::~YDKContactsPreviewDlg() = default;

void YDKContactsPreviewDlg::setupUI()
{
    auto *tools = addToolBar(QString());
    tools->setMovable(false);
    tools->addAction(QIcon(QStringLiteral(":/res/Icons/printsetting.png")), QStringLiteral("选择打印机"), this,
        &YDKContactsPreviewDlg::choosePrinter);
    tools->addAction(
        QIcon(QStringLiteral(":/res/Icons/print.png")), QStringLiteral("打印"), this, &YDKContactsPreviewDlg::doPrint);

    auto *scroll = new QScrollArea(this);
    scroll->setAlignment(Qt::AlignHCenter);
    m_page = new QWidget;
    // Disabled only so that nothing on the sheet can be edited or selected: its texts stay
    // black, not the pale grey of disabled controls.
    m_page->setStyleSheet(QStringLiteral("background-color:#FFFFFF; color:#000000"));
    m_page->setEnabled(false);
    m_page->setMinimumSize(595, 842);
    auto *layout = new QVBoxLayout(m_page);
    layout->setContentsMargins(40, 40, 40, 40);
    layout->setSpacing(50);

    m_title = new QLabel(titleText(), m_page);
    m_title->setFont(pixelFont(QStringLiteral("微软雅黑"), 30, true));
    m_title->setFixedWidth(515);
    m_title->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_title);

    m_view = new QTableView(m_page);
    m_view->setModel(m_list);
    m_view->setItemDelegate(new YDKContactsPreviewItemDelegate(m_view));
    m_view->setFont(bodyFont());
    m_view->horizontalHeader()->setFont(pixelFont(QStringLiteral("微软雅黑"), 14, false));
    m_view->horizontalHeader()->setDefaultSectionSize(64);
    m_view->horizontalHeader()->setObjectName(QStringLiteral("overview"));
    m_view->horizontalHeader()->setHighlightSections(false);
    m_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_view->setShowGrid(true);
    m_view->setObjectName(QStringLiteral("contact"));
    m_view->verticalHeader()->hide();
    m_view->setFixedWidth(515);
    m_view->setWordWrap(true);
    m_view->resizeRowsToContents();
    // Without scroll bars the table shows every row only when it is as tall as they are.
    int height = m_view->horizontalHeader()->sizeHint().height() + 2 * m_view->frameWidth();
    for (int row = 0; row < m_list->rowCount(); ++row)
        height += m_view->rowHeight(row);
    m_view->setFixedHeight(height);
    layout->addWidget(m_view);
    layout->addStretch();

    m_page->resize(m_page->width(), m_view->height() + m_title->sizeHint().height() + 130);
    scroll->setWidget(m_page);
    setCentralWidget(scroll);
}

void YDKContactsPreviewDlg::choosePrinter()
{
    auto *frame = new YDKDialog(true, this);
    frame->setFixedSize(300, 200);
    frame->setWindowFlags(frame->windowFlags() | Qt::Tool);
    frame->setTitle(QStringLiteral("选择打印机"));
    auto *chooser = new YDKContactsPreviewChoosePrinterDlg;
    connect(
        chooser, &YDKContactsPreviewChoosePrinterDlg::confirmPrinterName, this, &YDKContactsPreviewDlg::setPrinterName);
    connect(chooser, &YDKContactsPreviewChoosePrinterDlg::closeWidget, frame, &QDialog::close);
    frame->setContentWidget(chooser);
    frame->exec();
    delete frame;
}

void YDKContactsPreviewDlg::setPrinterName(const QString &name)
{
    m_printerName = name.isEmpty() ? platform::defaultPrinterName() : name;
}

void YDKContactsPreviewDlg::doPrint()
{
    YDKPrintedPdfNotice::startPrint();
    // A printer chosen by name must exist; without a choice the job takes the PDF route when
    // there is one, else the default printer.
    const QString folder = platform::printPdfFolder();
    const QString name = m_printerName.isEmpty() ? platform::defaultPrinterName() : m_printerName;
    const bool named = !m_printerName.isEmpty() && !platform::isInstalledPrinter(m_printerName);
    const bool toPdf = !named && !folder.isEmpty();
    if (named || (!toPdf && !platform::isInstalledPrinter(name))) {
        YDKMessageBox::showInfo(QStringLiteral("当前无可用打印机"), this);
        return;
    }
    if (toPdf) {
        // The printer only measures the pages here; the PDF writer below takes what it lays out.
        m_printer->setOutputFormat(QPrinter::PdfFormat);
    } else {
        m_printer->setOutputFormat(QPrinter::NativeFormat);
        m_printer->setPrinterName(name);
    }

    m_printer->setPageSize(QPageSize(QPageSize::A4));
    m_printer->setPageMargins(QMarginsF(31.8, 25.4, 31.8, 25.4), QPageLayout::Millimeter);
    const QMarginsF margins = m_printer->pageLayout().margins(QPageLayout::Millimeter);
    const double perMm = m_printer->resolution() / 25.4;
    m_leftMargin = margins.left() * perMm;
    m_topMargin = margins.top() * perMm;
    m_rightMargin = margins.right() * perMm;
    m_bottomMargin = margins.bottom() * perMm;
    const QRectF paper = m_printer->paperRect(QPrinter::DevicePixel);
    m_printable = QSizeF(paper.width() - m_leftMargin - m_rightMargin, paper.height() - m_topMargin - m_bottomMargin);

    const platform::PaintPages paint = [this](QPainter &painter, QPagedPaintDevice &) {
        printPages(painter, paginate(painter));
        return true;
    };
    if (toPdf) {
        // The list's PDF takes its name only whole: the PDF writer writes into the file's own
        // device, which sees every write the disk refuses. Laid out as the printer lays it out.
        const std::unique_ptr<YDKAtomicFile::Writer> pdf = platform::newRoutedPdf(folder, QStringLiteral("通讯录"));
        const auto setup = [this](QPdfWriter &writer) {
            writer.setResolution(m_printer->resolution());
            writer.setPageLayout(m_printer->pageLayout());
        };
        if (pdf && !platform::writeRoutedPdf(*pdf, setup, paint))
            qCWarning(lcSiteLog) << "the contact list could not be printed into" << pdf->path();
    } else if (!platform::printOnPrinter(*m_printer, name, paint)) {
        qCWarning(lcSiteLog) << "the contact list could not be printed on" << name;
    }
    YDKPrintedPdfNotice::tell(this, QStringLiteral("通讯录"));
}

double YDKContactsPreviewDlg::columnWidth() const
{
    return m_printable.width() / std::max(1, m_list->columnCount());
}

int YDKContactsPreviewDlg::titleHeight(QPainter &painter) const
{
    return textHeight(painter, titleFont(), m_printable, kHeaderFlags, titleText());
}

int YDKContactsPreviewDlg::headerHeight(QPainter &painter) const
{
    int height = 0;
    const QSizeF box(columnWidth() - 6, m_printable.height());
    for (int column = 0; column < m_list->columnCount(); ++column) {
        const QString label = m_list->headerData(column, Qt::Horizontal).toString();
        height = std::max(height, textHeight(painter, headerFont(), box, kHeaderFlags, label));
    }
    return height;
}

int YDKContactsPreviewDlg::pageNumberHeight(QPainter &painter) const
{
    return textHeight(painter, pageNumberFont(), m_printable, Qt::AlignHCenter | Qt::AlignBottom, QStringLiteral("0"));
}

int YDKContactsPreviewDlg::bodyBottom(QPainter &painter) const
{
    return int(m_printable.height()) - pageNumberHeight(painter);
}

int YDKContactsPreviewDlg::maxRowHeight(QPainter &painter) const
{
    return std::max(kEmptyRowHeight, bodyBottom(painter) - headerHeight(painter) - 2 * kPadding);
}

namespace {

int tallestText(QPainter &painter, const QFont &font, const QSizeF &box, const QStringList &cells)
{
    double height = 0;
    for (const QString &cell : cells)
        height = std::max(height, YDKContactsCellText::layOut(cell, font, box.width(), painter.device()).height());
    return int(std::ceil(height));
}

} // namespace

QFont YDKContactsPreviewDlg::rowFont(QPainter &painter, const QStringList &cells) const
{
    // A row taller than a whole page would be cut at the page's bottom and lose the end of its
    // texts: its font shrinks until the row fits, so the printed list keeps every text whole.
    const QSizeF box(columnWidth() - 6, m_printable.height());
    const int room = maxRowHeight(painter);
    QFont font = bodyFont();
    while (font.pixelSize() > 4 && tallestText(painter, font, box, cells) > room)
        font.setPixelSize(font.pixelSize() - 1);
    return font;
}

int YDKContactsPreviewDlg::measureRowHeight(QPainter &painter, const QStringList &cells) const
{
    const QSizeF box(columnWidth() - 6, m_printable.height());
    const int height = tallestText(painter, rowFont(painter, cells), box, cells);
    if (height == 0)
        return kEmptyRowHeight;
    return std::min(height, maxRowHeight(painter));
}

QList<YDKContactsPreviewDlg::Page> YDKContactsPreviewDlg::paginate(QPainter &painter) const
{
    // Rows end above the page number, which sits at the bottom of the printable area.
    const int available = bodyBottom(painter);
    const int header = headerHeight(painter);
    int y = 2 * titleHeight(painter) + header + kPadding;
    QList<Page> pages;
    Page page;
    for (int row = 0; row < m_list->rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < m_list->columnCount(); ++column)
            cells << m_list->index(row, column).data().toString();
        const int r = measureRowHeight(painter, cells);
        const bool titlePageFull = pages.isEmpty() && page.isEmpty() && y > header + kPadding;
        if (r + y + kPadding > available && (!page.isEmpty() || titlePageFull)) {
            pages << page;
            page.clear();
            y = header + kPadding;
        }
        page << cells;
        y += r + kPadding;
    }
    if (!page.isEmpty() || pages.isEmpty())
        pages << page;
    return pages;
}

void YDKContactsPreviewDlg::printPages(QPainter &painter, const QList<Page> &pages)
{
    for (int i = 0; i < pages.size(); ++i) {
        if (auto *paper = dynamic_cast<QPagedPaintDevice *>(painter.device()); i > 0 && paper)
            paper->newPage();
        printPage(painter, pages.at(i), i);
    }
}

void YDKContactsPreviewDlg::printPage(QPainter &painter, const Page &rows, int pageIndex)
{
    painter.save();
    const double width = columnWidth();
    int y0 = 0;
    if (pageIndex == 0) {
        const int title = titleHeight(painter);
        painter.setFont(titleFont());
        painter.setPen(Qt::black);
        painter.setBrush(Qt::white);
        painter.drawText(QRectF(0, 0, m_printable.width(), title), kHeaderFlags, titleText());
        y0 = 2 * title;
    }

    const int header = headerHeight(painter);
    painter.setFont(headerFont());
    painter.setBrush(QColor(QStringLiteral("#C8D4E1")));
    painter.setPen(QColor(QStringLiteral("#676768")));
    double x = 0;
    for (int column = 0; column < m_list->columnCount(); ++column) {
        painter.drawRect(QRectF(x, y0, width, header + kPadding));
        painter.drawText(QRectF(x + 3, y0 + 6, width - 6, header), kHeaderFlags,
            m_list->headerData(column, Qt::Horizontal).toString());
        x += width;
    }

    int y = y0 + header + kPadding;
    for (int j = 0; j < rows.size(); ++j)
        y += drawContactRow(painter, rows.at(j), 0, y, j) + kPadding;
    painter.restore();

    painter.save();
    painter.setFont(pageNumberFont());
    painter.setBrush(Qt::white);
    painter.drawText(painter.window(), Qt::AlignHCenter | Qt::AlignBottom, QString::number(pageIndex + 1));
    painter.restore();
}

int YDKContactsPreviewDlg::drawContactRow(QPainter &painter, const QStringList &cells, int x, int y, int rowIndex) const
{
    const int r = measureRowHeight(painter, cells);
    const double width = columnWidth();
    const QFont font = rowFont(painter, cells);
    painter.save();
    painter.setFont(font);
    painter.setPen(QColor(QStringLiteral("#666666")));
    painter.setBrush(rowIndex % 2 ? QColor(Qt::white) : QColor(QStringLiteral("#F1F6F7")));
    double left = x;
    for (const QString &cell : cells) {
        painter.drawRect(QRectF(left, y, width, r + kPadding));
        YDKContactsCellText::layOut(cell, font, width - 6, painter.device())
            .draw(painter, QRectF(left + 3, y + 6, width - 6, r));
        left += width;
    }
    painter.restore();
    return r;
}
