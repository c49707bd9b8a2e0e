// Drawing lines into the current cell: a shield over the control, a drawing view over the cell,
// and the lines saved as the cell's picture. Both are widgets inside the control's own window,
// never windows of their own: a window manager would place them, and only a compositor would
// let the sheet show through a window.
#include "YDKExcelWidget.h"

#include "CustomWidget.h"
#include "PrivateFolder.h"
#include "QAxWidget.h"
#include "YDKGraphicsView.h"
#include "YDKMessageBox.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryFile>

#include <memory>

namespace {

// The control's own window, where the sheet is drawn and the wheel scrolls it: the shield lies
// in it, so the wheel over the shield still scrolls the sheet and the view scrolls along.
QWidget *sheetWindow(QAxWidget *ocx)
{
    const auto children = ocx->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
    for (QWidget *child : children) {
        if (!child->isWindow())
            return child;
    }
    return ocx;
}

// The cell's picture passes through a fresh file in a folder of the user's own: at a fixed name
// in the shared temporary folder another account's link would lead the picture into a file of
// the user's, and a picture of theirs would go into the user's cell.
std::unique_ptr<QTemporaryFile> lineFile()
{
    const QString folder = platform::privateTempFolder(QStringLiteral("ydk-line"));
    if (folder.isEmpty())
        return nullptr;
    // PNG: the lines' transparent ground survives the round through the file.
    auto file = std::make_unique<QTemporaryFile>(folder + QStringLiteral("/tmpLine-XXXXXX.png"));
    if (!file->open())
        return nullptr;
    file->close(); // the name stays ours until the object goes, and the file with it
    return file;
}

// QImage::save counts bytes its file's buffer took as written, so a full disk would leave a
// truncated picture behind a success: the bytes go out and are flushed here, and checked.
bool writePicture(const QImage &canvas, const QString &path)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly) || !canvas.save(&buffer, "PNG"))
        return false;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const bool written = file.write(bytes) == bytes.size() && file.flush();
    file.close();
    return written && file.error() == QFileDevice::NoError;
}

// Where the cell's picture of that size shows in box, placed as SetCellImage's fit and alignment
// say, as the control draws it.
QRect pictureInBox(const QRect &box, const QSize &image, int fit, int horizontal, int vertical)
{
    QSize size = image;
    if (fit == 1)
        size = box.size();
    else if (fit == 3 || (fit != 4 && (image.width() > box.width() || image.height() > box.height())))
        size = image.scaled(box.size(), Qt::KeepAspectRatio);
    auto offset = [](int room, int used, int align) {
        return align == 2 ? (room - used) / 2 : align == 3 ? room - used : 0;
    };
    return QRect(QPoint(box.left() + offset(box.width(), size.width(), horizontal),
                     box.top() + offset(box.height(), size.height(), vertical)),
        size);
}

} // namespace

bool YDKExcelWidget::currentCellPosition(int &column, int &row)
{
    QAxWidget *ocx = getCurrentOcx();
    if (!ocx)
        return false;
    column = ocx->dynamicCall("GetCurrentCol()").toInt();
    row = ocx->dynamicCall("GetCurrentRow()").toInt();
    return column >= 1 && row >= 1;
}

bool YDKExcelWidget::currentCellRect(int &column, int &row, int &left, int &top, int &right, int &bottom)
{
    QAxWidget *ocx = getCurrentOcx();
    if (!ocx)
        return false;
    currentCellPosition(column, row);
    QList<QVariant> args {column, row, 0, 0, 0, 0, true, true};
    const QVariant result = ocx->dynamicCall("GetCellRect(int,int,int&,int&,int&,int&,bool,bool)", args);
    if (!result.isValid() || result.toInt() < 0 || args.size() < 6)
        return false;
    left = args.at(2).toInt();
    top = args.at(3).toInt();
    right = args.at(4).toInt();
    bottom = args.at(5).toInt();
    return true;
}

int YDKExcelWidget::currentSheet()
{
    QAxWidget *ocx = getCurrentOcx();
    return ocx ? ocx->dynamicCall("GetCurSheet()").toInt() : 0;
}

YDKGraphicsView *YDKExcelWidget::drawView() const
{
    return m_drawView;
}

CustomWidget *YDKExcelWidget::shield() const
{
    return m_shield;
}

void YDKExcelWidget::placeDrawView(int left, int top, int right, int bottom)
{
    m_drawView->resize(right - left, bottom - top);
    m_drawView->move(left, top);
    m_drawView->setCursor(Qt::CrossCursor);
    m_drawView->show();
    m_drawView->raise();
}

void YDKExcelWidget::followCurrentCell()
{
    int column = 0, row = 0, left = 0, top = 0, right = 0, bottom = 0;
    if (!m_drawView || !m_shield || !currentCellRect(column, row, left, top, right, bottom))
        return;
    // Only the place follows: the view keeps the size the user draws in (a row that gave its
    // height away once its picture was wiped must not cut the lines off).
    const QPoint at = m_shield->mapFrom(getCurrentOcx(), QPoint(left, top));
    if (m_drawView->pos() != at)
        m_drawView->move(at);
}

void YDKExcelWidget::showDrawOverlay()
{
    QAxWidget *ocx = getCurrentOcx();
    if (!ocx)
        return;
    int column = 0, row = 0, left = 0, top = 0, right = 0, bottom = 0;
    currentCellRect(column, row, left, top, right, bottom);
    if (!m_drawView || !m_shield) {
        closeDrawOverlay();
        QWidget *sheet = sheetWindow(ocx);
        m_shield = new CustomWidget(
            QPoint(), sheet->width(), sheet->height(), QRectF(left, top, right - left, bottom - top), sheet);
        connect(m_shield, &CustomWidget::sheetChanged, this, &YDKExcelWidget::followCurrentCell);
        connect(m_shield, &CustomWidget::cancelRequested, this, [this] {
            emit drawCancelRequested();
            closeDrawOverlay();
        });
        m_shield->show();
        m_shield->raise();
        m_shield->setFocus(Qt::OtherFocusReason);
        m_drawView = new YDKGraphicsView(nullptr, m_shield);
        m_shield->setDrawView(m_drawView);
    }
    const QPoint at = m_shield->mapFrom(ocx, QPoint(left, top));
    placeDrawView(at.x(), at.y(), at.x() + right - left, at.y() + bottom - top);
}

void YDKExcelWidget::refreshDrawView()
{
    QAxWidget *ocx = getCurrentOcx();
    if (!m_shield || !ocx)
        return;
    int column = 0, row = 0, left = 0, top = 0, right = 0, bottom = 0;
    currentCellRect(column, row, left, top, right, bottom);
    delete m_drawView;
    m_drawView = new YDKGraphicsView(nullptr, m_shield);
    m_shield->setDrawView(m_drawView);
    const QPoint at = m_shield->mapFrom(ocx, QPoint(left, top));
    placeDrawView(at.x(), at.y(), at.x() + right - left, at.y() + bottom - top);
    setCellPicture(column, row, -1, QString());
}

void YDKExcelWidget::closeDrawOverlay()
{
    // The keyboard the shield held goes back to the sheet below it.
    if (m_shield && m_shield->parentWidget() && m_shield->window()->focusWidget() == m_shield)
        m_shield->parentWidget()->setFocus(Qt::OtherFocusReason);
    delete m_drawView;
    m_drawView = nullptr;
    delete m_shield;
    m_shield = nullptr;
}

void YDKExcelWidget::setCellPicture(int column, int row, int mode, const QString &file)
{
    QAxWidget *ocx = getCurrentOcx();
    if (!ocx)
        return;
    const int sheet = ocx->dynamicCall("GetCurSheet()").toInt();
    const int index = ocx->dynamicCall("GetCellImageIndex(int,int,int)", column, row, sheet).toInt();
    const char *const setImage = "SetCellImage(int,int,int,int,int,int,int)";
    QList<QVariant> args {column, row, sheet, -1, 0, 0, 0};
    if (mode != -1) {
        if (index < 0) {
            args[3] = ocx->dynamicCall("AddImage(string)", file).toInt();
        } else {
            ocx->dynamicCall("UpdateImage(int,string)", index, file);
            args[3] = index;
        }
    }
    ocx->dynamicCall(setImage, args);
}

bool YDKExcelWidget::saveCellPicture(int row, int column, int sheet, const QString &file)
{
    QAxWidget *ocx = getCurrentOcx();
    if (!ocx)
        return false;
    const int index = ocx->dynamicCall("GetCellImageIndex(int,int,int)", column, row, sheet).toInt();
    if (index < 0)
        return false;
    return ocx->dynamicCall("SaveImageFile(int, string)", index, file).toBool();
}

bool YDKExcelWidget::saveLine()
{
    if (!m_drawing || !m_drawView)
        return true;
    QAxWidget *ocx = getCurrentOcx();
    int column = 0, row = 0;
    if (!ocx || !currentCellPosition(column, row)) {
        YDKMessageBox::showInfo(
            QStringLiteral("线条无法保存：找不到当前单元格。画好的线条仍保留，可点“取消”放弃。"), this);
        return false;
    }
    if (m_drawView->lines().isEmpty()) {
        // A drag begun on the veil away from the cell drew nothing: the user meant a line.
        if (m_shield && m_shield->missedPresses() > 0) {
            YDKMessageBox::showInfo(
                QStringLiteral("没有画进单元格的线条，单元格没有改变：线条要从单元格的画线框内或紧靠它的边开始"
                               "拖动。可在框内重画后点“确定”，或点“取消”放弃。"),
                this);
            return false;
        }
        m_drawing = false;
        closeDrawOverlay();
        return true;
    }
    const int sheet = currentSheet();
    const auto tellNoRoom = [this] {
        YDKMessageBox::showInfo(QStringLiteral("线条无法保存到单元格：临时文件夹已满或不能写入（%1）。\n"
                                               "画好的线条仍保留，请清理磁盘空间后再点“确定”。")
                                    .arg(QDir::toNativeSeparators(QDir::tempPath())),
            this);
    };
    // The lines are where the user drew them in the view, which may be larger than the cell by
    // now (a row shrinks once its picture is wiped): the canvas is the view's cell, less the
    // grid's pixels, and fills the cell's painted box whatever its size, so no line is cut off.
    QRect box = QRect(QPoint(0, 0), m_drawView->size()).adjusted(1, 1, -1, -1);
    if (box.isEmpty())
        box = QRect(QPoint(0, 0), m_drawView->size().expandedTo(QSize(1, 1)));
    const std::unique_ptr<QTemporaryFile> temporary = lineFile();
    if (!temporary) {
        tellNoRoom();
        return false;
    }
    // A transparent ground: the cell's fill and text show through between the lines.
    QImage canvas(box.size(), QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    {
        QPainter painter(&canvas);
        QImage existing;
        // A picture the cell already has (a mark) stays where the cell shows it; one that cannot
        // be exported is replaced.
        if (saveCellPicture(row, column, sheet, temporary->fileName()) && existing.load(temporary->fileName())) {
            QList<QVariant> style {column, row, sheet, 0, 0, 0};
            ocx->dynamicCall("GetCellImageStyle(int,int,int,int&,int&,int&)", style);
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.drawImage(pictureInBox(canvas.rect(), existing.size(), style.value(3).toInt(),
                                  style.value(4).toInt(), style.value(5).toInt()),
                existing);
        }
        painter.setPen(QPen(Qt::black, 1, Qt::SolidLine));
        painter.translate(-box.topLeft());
        painter.drawLines(m_drawView->lines().toVector());
    }
    if (!writePicture(canvas, temporary->fileName())) {
        tellNoRoom();
        return false;
    }
    if (!setLinePicture(column, row, sheet, temporary->fileName())) {
        YDKMessageBox::showInfo(
            QStringLiteral("线条无法保存：表格不接受这张图片。画好的线条仍保留，可再点“确定”或点“取消”放弃。"), this);
        return false;
    }
    m_drawing = false;
    closeDrawOverlay();
    return true;
}

bool YDKExcelWidget::setLinePicture(int column, int row, int sheet, const QString &file)
{
    QAxWidget *ocx = getCurrentOcx();
    int index = ocx->dynamicCall("GetCellImageIndex(int,int,int)", column, row, sheet).toInt();
    // A picture other cells show too (a mark the random fill shares) keeps its look there: the
    // lines go into a picture of this cell's own.
    if (index >= 0 && pictureShownElsewhere(index, column, row, sheet))
        index = -1;
    if (index < 0) {
        index = ocx->dynamicCall("AddImage(string)", file).toInt();
        if (index < 0)
            return false;
    } else if (!ocx->dynamicCall("UpdateImage(int,string)", index, file).toBool()) {
        return false;
    }
    // Stretched to the cell's painted box, as the lines were drawn over it.
    QList<QVariant> args {column, row, sheet, index, 1, 0, 0};
    return ocx->dynamicCall("SetCellImage(int,int,int,int,int,int,int)", args).toInt() > 0;
}

bool YDKExcelWidget::pictureShownElsewhere(int index, int column, int row, int sheet)
{
    QAxWidget *ocx = getCurrentOcx();
    const int sheets = ocx->dynamicCall("GetTotalSheets()").toInt();
    for (int s = 0; s < sheets; ++s) {
        const int rows = ocx->dynamicCall("GetRows(int)", s).toInt();
        const int cols = ocx->dynamicCall("GetCols(int)", s).toInt();
        if (rows < 1 || cols < 1)
            continue;
        const QVector<int> indexes
            = ocx->dynamicCall("GetCellImageIndexes(int,int,int,int,int)", 1, 1, cols, rows, s).value<QVector<int>>();
        for (int k = 0; k < indexes.size(); ++k) {
            if (indexes[k] == index && !(s == sheet && k % cols + 1 == column && k / cols + 1 == row))
                return true;
        }
    }
    return false;
}
