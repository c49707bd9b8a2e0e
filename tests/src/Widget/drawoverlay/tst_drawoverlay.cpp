// Drawing lines into the current cell of the container's current table: the shield and the
// drawing view over the control, lines saved as the cell's picture (whatever another account put
// in the shared temporary folder), refresh, cancel and the tab events that end drawing.
#include "tst_drawoverlay.h"

#include "../../../updater/downloadtask/OtherAccount.h"
#include "CellControl.h"
#include "CellDocument.h"
#include "CellView.h"
#include "CustomWidget.h"
#include "OfficeConversion.h"
#include "OverlayInk.h"
#include "OverlayScreen.h"
#include "PrivateFolder.h"
#include "ProgramFolder.h"
#include "QAxWidget.h"
#include "SmallFileSystem.h"
#include "TemporaryFolderAt.h"
#include "WindowManagerPlace.h"
#include "YDKExcelWidget.h"
#include "YDKGraphicsView.h"
#include "YDKMessageBox.h"
#include "YDKProject.h"
#include "YDKTabWidget.h"
#include "YDKTableFile.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

#include <fcntl.h>

using namespace drawoverlay;

namespace {

const QString kTemplates = QStringLiteral(YDK_TEMPLATE_DIR);

QStringList pictureCalls(QAxWidget *ocx)
{
    QStringList calls;
    for (const CellControl::CallRecord &call : cellOf(ocx)->callLog()) {
        if (call.key.startsWith("addimage") || call.key.startsWith("updateimage")
            || call.key.startsWith("setcellimage")) {
            QStringList args;
            for (const QVariant &arg : call.args)
                args << (arg.type() == QVariant::String ? QStringLiteral("file") : arg.toString());
            calls << QString::fromLatin1(call.key.left(call.key.indexOf('('))) + QLatin1Char(' ') + args.join(',');
        }
    }
    return calls;
}

// A mark as the measured check sets it: a red triangle on a transparent ground, 34 × 26.
QString markFile(const QString &folder)
{
    QImage mark(34, 26, QImage::Format_ARGB32);
    mark.fill(Qt::transparent);
    QPainter p(&mark);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::red);
    p.drawPolygon(QPolygon({QPoint(17, 1), QPoint(32, 24), QPoint(2, 24)}));
    p.end();
    const QString file = folder + QStringLiteral("/mark.png");
    return mark.save(file) ? file : QString();
}

} // namespace

using namespace overlayink;
using namespace overlayscreen;

void tst_DrawOverlay::initTestCase()
{
    QVERIFY(m_dir.isValid());
    platform::setProgramFolderOverride(m_dir.path());
    // A closing container uploads its current table: nothing listens here.
    qputenv("YDK_DOCUMENT_SERVICE_URL", "http://127.0.0.1:1");
    CellControl::registerControl();
    YDKProjectInfo info;
    info.userId = QStringLiteral("u1");
    info.proId = QStringLiteral("p1");
    m_project = std::make_unique<YDKProject>(info);
    // Under an X server, a real window manager and no compositor, as a light desktop runs.
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        QVERIFY2(m_windowManager.start(), "openbox (scripts/install-deps) did not start");
        QTRY_VERIFY_WITH_TIMEOUT(WindowManager::running(), 10000);
    }
}

void tst_DrawOverlay::init()
{
    QByteArray document, config;
    QVERIFY(readTableFile(kTemplates + QStringLiteral("/demo-tpl-05.ydk"), document, config));
    const QString path = m_project->editPath() + QStringLiteral("a.ydk");
    QVERIFY(writeTableFile(document, config, path));
    CellControl::setCallLogForNewControls(true);
    m_page = std::make_unique<QWidget>();
    m_container = std::make_unique<YDKExcelWidget>(m_project.get(), m_page.get());
    m_container->resize(900, 700);
    m_container->move(40, 30);
    m_container->show();
    QVERIFY(m_container->openTable(path, QStringLiteral("甲")) > 0);
    m_container->setCurrentIndex(0);
    m_ocx = m_container->getCurrentOcx();
    QVERIFY(m_ocx);
    m_ocx->dynamicCall("MoveToCell(int, int)", 3, 4);
    cellOf(m_ocx)->clearCallLog();
}

void tst_DrawOverlay::cleanup()
{
    {
        // The final upload's message ("当前文件上传未成功") is not what these tests are about.
        YDKMessageBoxScript quiet;
        m_container.reset();
    }
    m_page.reset();
    m_ocx = nullptr;
    CellControl::setCallLogForNewControls(false);
}

void tst_DrawOverlay::draw(const QLine &line)
{
    YDKGraphicsView *view = m_container->drawView();
    QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, line.p1());
    QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, line.p2());
}

QRect tst_DrawOverlay::cellRect(int column, int row) const
{
    QList<QVariant> args {column, row, 0, 0, 0, 0, true, true};
    m_ocx->dynamicCall("GetCellRect(int,int,int&,int&,int&,int&,bool,bool)", args);
    return QRect(QPoint(args.at(2).toInt(), args.at(3).toInt()), QPoint(args.at(4).toInt(), args.at(5).toInt()));
}

QImage tst_DrawOverlay::cellPicture(int column, int row) const
{
    const int index = m_ocx->dynamicCall("GetCellImageIndex(int,int,int)", column, row, 0).toInt();
    if (index < 0)
        return QImage();
    return QImage::fromData(cellOf(m_ocx)->workbook().pictures.at(index).bytes);
}

void tst_DrawOverlay::printFirstPage(const QTemporaryDir &folder, QImage &page)
{
    page = QImage();
    const QString pdf = folder.filePath(QStringLiteral("lot.pdf"));
    // At a scale that holds the whole form on its first page.
    m_ocx->dynamicCall("PrintSetScale(double)", 0.6);
    m_ocx->dynamicCall("PrintPara(int, int, int, int)", 1, 0, 0, 0); // in colour
    QVERIFY(m_ocx->dynamicCall("ExportPdfFile(string,int,int,int)", pdf, 0, 0, 3).toInt() > 0);
    if (!hasPdftoppm())
        QSKIP("pdftoppm is not installed");
    QString said;
    page = pdfPage(pdf, said);
    QVERIFY2(!page.isNull(), qPrintable(said));
}

void tst_DrawOverlay::overlayPlacement()
{
    m_container->showDrawOverlay();
    const QRect cell = cellRect();
    CustomWidget *shield = m_container->shield();
    YDKGraphicsView *view = m_container->drawView();
    QVERIFY(shield && view);
    // Parts of the program's window over the control, in its own coordinates: no window manager
    // places them and no compositor is needed for the sheet to show through.
    QVERIFY(!shield->isWindow() && !view->isWindow());
    QCOMPARE(shield->window(), m_ocx->window());
    QCOMPARE(shield->mapToGlobal(QPoint(0, 0)), m_ocx->mapToGlobal(QPoint(0, 0)));
    QCOMPARE(shield->size(), m_ocx->size());
    QCOMPARE(
        shield->cellRect(), QRectF(cell.left(), cell.top(), cell.right() - cell.left(), cell.bottom() - cell.top()));
    QCOMPARE(view->mapToGlobal(QPoint(0, 0)), m_ocx->mapToGlobal(cell.topLeft()));
    QCOMPARE(view->size(), QSize(cell.right() - cell.left(), cell.bottom() - cell.top()));
    QCOMPARE(view->cursor().shape(), Qt::CrossCursor);
}

void tst_DrawOverlay::linesIntoNewPicture()
{
    m_container->showDrawOverlay();
    m_container->setDrawing(true);
    const QSize size = m_container->drawView()->size();
    QVERIFY(size.width() > 20 && size.height() > 10);
    draw(QLine(2, 2, 12, 2));
    draw(QLine(4, 1, 4, 8));
    m_container->saveLine();

    QVERIFY(!m_container->shield() && !m_container->drawView());
    QVERIFY(!m_container->isDrawing());
    // Stretched over the cell inside its grid pixels, where the view lay: a pixel of the view is
    // one of the picture, one up and left.
    QCOMPARE(pictureCalls(m_ocx), QStringList({"addimage file", "setcellimage 3,4,0,0,1,0,0"}));
    const QImage picture = cellPicture();
    QCOMPARE(picture.size(), size - QSize(2, 2));
    QCOMPARE(picture.pixelColor(6, 1), QColor(Qt::black));
    QCOMPARE(picture.pixelColor(3, 5), QColor(Qt::black));
    QCOMPARE(picture.pixelColor(9, 5), QColor(Qt::transparent));
    QCOMPARE(picture.pixelColor(picture.width() - 1, picture.height() - 1), QColor(Qt::transparent));
}

void tst_DrawOverlay::linesOverExistingPicture()
{
    // Two pictures, the cell holding the second: the save must replace that one.
    QImage red(30, 12, QImage::Format_RGB32);
    red.fill(Qt::red);
    const QString file = m_dir.filePath(QStringLiteral("red.png"));
    QVERIFY(red.save(file));
    m_ocx->dynamicCall("AddImage(string)", file);
    const int index = m_ocx->dynamicCall("AddImage(string)", file).toInt();
    m_ocx->dynamicCall("SetCellImage(int,int,int,int,int,int,int)", 3, 4, 0, index, 0, 0, 0);
    cellOf(m_ocx)->clearCallLog();

    m_container->showDrawOverlay();
    m_container->setDrawing(true);
    const QSize size = m_container->drawView()->size();
    draw(QLine(0, 5, 20, 5));
    m_container->saveLine();
    QCOMPARE(pictureCalls(m_ocx),
        QStringList({QStringLiteral("updateimage %1,file").arg(index),
            QStringLiteral("setcellimage 3,4,0,%1,1,0,0").arg(index)}));
    // The red picture where the cell showed it, at its top left, under the line.
    const QImage picture = cellPicture();
    QCOMPARE(picture.size(), size - QSize(2, 2));
    QCOMPARE(picture.pixelColor(10, 4), QColor(Qt::black));
    QCOMPARE(picture.pixelColor(10, 8), QColor(Qt::red));
    QCOMPARE(picture.pixelColor(29, 11), QColor(Qt::red));
    QCOMPARE(picture.pixelColor(31, 8), QColor(Qt::transparent));
}

void tst_DrawOverlay::linesPastNamesOfAnotherAccount_data()
{
    QTest::addColumn<bool>("link");
    QTest::newRow("link to the user's file") << true;
    QTest::newRow("their picture") << false;
}

// The temporary folder shared and sticky, as /tmp without TMPDIR: another account's link or
// picture at the name the lines once passed through reaches neither the user's files nor the
// cell, and no picture of the user's goes into their file.
void tst_DrawOverlay::linesPastNamesOfAnotherAccount()
{
    QFETCH(bool, link);
    if (::geteuid() != 0)
        QSKIP("acting as another account needs root");
    using namespace otheraccount;
    QTemporaryDir place(reachableScratch(QStringLiteral("tst_drawoverlay"), QCoreApplication::applicationDirPath()));
    QVERIFY(place.isValid());
    const QString shared = makeSharedTemporary(place.path());
    QVERIFY(!shared.isEmpty());
    const QString usersFile = place.path() + QStringLiteral("/notes.txt");
    QFile notes(usersFile);
    QVERIFY(notes.open(QIODevice::WriteOnly) && notes.write("the user's notes\n") > 0);
    notes.close();
    QImage theirs(30, 12, QImage::Format_RGB32);
    theirs.fill(Qt::red);
    QByteArray theirBytes;
    QBuffer buffer(&theirBytes);
    QVERIFY(buffer.open(QIODevice::WriteOnly) && theirs.save(&buffer, "BMP"));
    const QByteArray at = encoded(shared + QStringLiteral("/tmpLine.bmp"));
    const QByteArray target = encoded(usersFile);
    QVERIFY(asNobody([&] {
        if (link)
            return ::symlink(target.constData(), at.constData()) == 0;
        const int fd = ::open(at.constData(), O_CREAT | O_EXCL | O_WRONLY, 0644);
        return fd >= 0 && ::write(fd, theirBytes.constData(), size_t(theirBytes.size())) == theirBytes.size()
            && ::close(fd) == 0;
    }));
    const QByteArray oldTemp = qgetenv("TMPDIR");
    qputenv("TMPDIR", encoded(shared));

    m_container->showDrawOverlay();
    m_container->setDrawing(true);
    const QSize size = m_container->drawView()->size();
    draw(QLine(2, 2, 12, 2));
    m_container->saveLine();
    qputenv("TMPDIR", oldTemp);

    const QImage picture = cellPicture();
    QCOMPARE(picture.size(), size - QSize(2, 2));
    QCOMPARE(picture.pixelColor(6, 1), QColor(Qt::black));
    QCOMPARE(picture.pixelColor(6, 5), QColor(Qt::transparent));
    QVERIFY(notes.open(QIODevice::ReadOnly));
    QCOMPARE(notes.readAll(), QByteArray("the user's notes\n"));
    QFile planted(QFile::decodeName(at));
    if (!link) {
        QVERIFY(planted.open(QIODevice::ReadOnly));
        QCOMPARE(planted.readAll(), theirBytes);
    }
    // Only what they put there; the user's own folder stays closed.
    QStringList entries = QDir(shared).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);
    QCOMPARE(entries.removeAll(QStringLiteral("tmpLine.bmp")), 1);
    for (const QString &name : entries)
        QVERIFY2(platform::isPrivateFolder(shared + QLatin1Char('/') + name), qPrintable(name));
}

void tst_DrawOverlay::refreshRemovesPicture()
{
    m_container->refreshDrawView(); // no shield yet: nothing
    QCOMPARE(pictureCalls(m_ocx), QStringList());
    m_container->showDrawOverlay();
    m_container->setDrawing(true);
    draw(QLine(1, 1, 9, 1));
    m_container->saveLine();
    QVERIFY(!cellPicture().isNull());

    m_container->showDrawOverlay();
    m_container->setDrawing(true);
    draw(QLine(1, 3, 9, 3));
    YDKGraphicsView *before = m_container->drawView();
    QPointer<YDKGraphicsView> old(before);
    cellOf(m_ocx)->clearCallLog();
    m_container->refreshDrawView();
    QVERIFY(!old);
    QVERIFY(m_container->drawView());
    QVERIFY(m_container->drawView()->lines().isEmpty());
    QCOMPARE(pictureCalls(m_ocx), QStringList({"setcellimage 3,4,0,-1,0,0,0"}));
    QVERIFY(cellPicture().isNull());
}

void tst_DrawOverlay::saveWithoutDrawingDoesNothing()
{
    m_container->saveLine();
    QCOMPARE(pictureCalls(m_ocx), QStringList());
    m_container->showDrawOverlay(); // started, but the flag was never set
    m_container->saveLine();
    QCOMPARE(pictureCalls(m_ocx), QStringList());
    QVERIFY(m_container->drawView());
}

void tst_DrawOverlay::fullTemporaryFolderKeepsLines_data()
{
    QTest::addColumn<int>("disk"); // an empty one is filled before the save
    QTest::newRow("no room for the picture") << int(SmallFileSystem::Empty);
    QTest::newRow("no room for a folder") << int(SmallFileSystem::NoInodes);
}

// 确定 while the temporary folder has no room: a box says the lines could not be saved, they
// stay drawn, and 确定 once there is room puts them into the cell.
void tst_DrawOverlay::fullTemporaryFolderKeepsLines()
{
    QFETCH(int, disk);
    SmallFileSystem folder(static_cast<SmallFileSystem::Kind>(disk));
    if (!folder.isMounted())
        QSKIP("a small file system needs mount rights");
    TemporaryFolderAt temporary(folder.path());
    if (disk == SmallFileSystem::Empty) {
        // The private folder is there; what is left of the space is taken.
        QVERIFY(!platform::privateTempFolder(QStringLiteral("ydk-line")).isEmpty());
        QVERIFY(folder.fill());
    }

    m_container->showDrawOverlay();
    m_container->setDrawing(true);
    draw(QLine(2, 2, 12, 2));
    {
        YDKMessageBoxScript boxes;
        QVERIFY(!m_container->saveLine());
        QCOMPARE(boxes.texts().size(), 1);
        QVERIFY2(boxes.texts().constFirst().contains(QStringLiteral("临时文件夹已满"))
                && boxes.texts().constFirst().contains(folder.path()),
            qPrintable(boxes.texts().constFirst()));
    }
    QVERIFY(m_container->isDrawing());
    QVERIFY(m_container->drawView());
    QCOMPARE(m_container->drawView()->lines().size(), 1);
    QCOMPARE(pictureCalls(m_ocx), QStringList());

    // Room again.
    temporary.restore();
    YDKMessageBoxScript boxes;
    QVERIFY(m_container->saveLine());
    QCOMPARE(boxes.texts(), QStringList());
    QVERIFY(!m_container->drawView());
    QCOMPARE(cellPicture().pixelColor(6, 1), QColor(Qt::black));
}

void tst_DrawOverlay::overlayEnds_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("cancel") << "cancel";
    QTest::newRow("tab change") << "tab change";
    QTest::newRow("tab close") << "tab close";
}

void tst_DrawOverlay::overlayEnds()
{
    QFETCH(QString, how);
    m_container->showDrawOverlay();
    QPointer<CustomWidget> shield(m_container->shield());
    QPointer<YDKGraphicsView> view(m_container->drawView());
    QVERIFY(shield && view);
    if (how == QLatin1String("cancel"))
        m_container->closeDrawOverlay();
    else if (how == QLatin1String("tab change"))
        emit m_container->tabWidget()->currentChanged(0);
    else
        emit m_container->tabWidget()->tabCloseRequested(0);
    QVERIFY(!shield && !view);
    QVERIFY(!m_container->shield() && !m_container->drawView());
}

void tst_DrawOverlay::openLot(int column, int row)
{
    QByteArray document, config;
    QVERIFY(readTableFile(kTemplates + QStringLiteral("/demo-tpl-01.ydk"), document, config));
    const QString path = m_project->editPath() + QStringLiteral("lot.ydk");
    QVERIFY(writeTableFile(document, config, path));
    QVERIFY(m_container->openTable(path, QStringLiteral("乙")) > 0);
    m_container->setCurrentIndex(1);
    m_ocx = m_container->getCurrentOcx();
    QVERIFY(m_ocx);
    // Tall enough for the whole form.
    m_container->resize(1200, 1100);
    QTRY_VERIFY_WITH_TIMEOUT(m_ocx->height() >= 900, 10000);
    m_ocx->dynamicCall("MoveToCell(int, int)", column, row);
    cellOf(m_ocx)->clearCallLog();
}

QRect tst_DrawOverlay::paintedBox() const
{
    int column = 0, row = 0, left = 0, top = 0, right = 0, bottom = 0;
    m_container->currentCellRect(column, row, left, top, right, bottom);
    return QRect(QPoint(left + 1, top + 1), QPoint(right - 2, bottom - 2));
}

void tst_DrawOverlay::strikeShowsEveryRow_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("row");
    QTest::addColumn<bool>("slanted");
    QTest::addColumn<int>("percent"); // below 0: from the top left corner to the bottom right one
    // The wide empty upper cell of 监理单位验收结论 and one narrow value cell.
    const struct
    {
        const char *name;
        int column, row;
    } cells[] = {{"wide merged", 4, 24}, {"narrow", 8, 10}};
    for (const auto &cell : cells) {
        for (const bool slanted : {false, true}) {
            for (const int percent : {10, 50, 90}) {
                QTest::addRow("%s, %s at %d %%", cell.name, slanted ? "slanted" : "horizontal", percent)
                    << cell.column << cell.row << slanted << percent;
            }
        }
        // Corner to corner: every pixel row of the cell inked, whichever a scaling drops.
        QTest::addRow("%s, corner to corner", cell.name) << cell.column << cell.row << true << -50;
    }
}

// Every inked pixel row of the stored line shows on the screen (a grab of the real view) and on
// paper (the PDF as pdftoppm shows it), and the cell's fill shows beside the line.
void tst_DrawOverlay::strikeShowsEveryRow()
{
    QFETCH(int, column);
    QFETCH(int, row);
    QFETCH(bool, slanted);
    QFETCH(int, percent);
    openLot(column, row);
    const int fill = m_ocx
                         ->dynamicCall("FindColorIndex(int, int)",
                             int(qRgb(kFill.blue(), kFill.green(), kFill.red()) & 0xffffff), 1)
                         .toInt();
    QVERIFY(fill >= 0);
    m_ocx->dynamicCall("SetCellBackColor(int, int, int, int)", column, row, 0, fill);
    // Empty: only the line inks the cell (a measured value may have been drawn into it).
    m_ocx->dynamicCall("SetCellString(int, int, int, QString)", column, row, 0, QString());

    m_container->showDrawOverlay();
    m_container->setDrawing(true);
    const QSize view = m_container->drawView()->size();
    const int y = view.height() * std::abs(percent) / 100,
              rise = !slanted ? 0
        : percent < 0         ? view.height()
                              : std::max(2, view.height() / 10);
    const QLine line(2, std::max(1, y - rise), view.width() - 3, std::min(view.height() - 2, y + rise));
    draw(line);
    QVERIFY(m_container->saveLine());
    const QImage picture = cellPicture(column, row).convertToFormat(QImage::Format_ARGB32);
    QVERIFY(!picture.isNull());
    QStringList where;
    QVERIFY(lostInk(picture, picture, picture.rect(), &where) == 0);
    int inkRows = 0;
    for (int py = 0; py < picture.height(); ++py) {
        bool inked = false;
        for (int px = 0; px < picture.width(); ++px)
            inked = inked || isInk(picture.pixel(px, py));
        inkRows += inked;
    }
    QVERIFY2(inkRows == line.dy() + 1, qPrintable(QString::number(inkRows)));
    // Between the lines the ground lets the cell through.
    QCOMPARE(qAlpha(picture.pixel(0, 0)), 0);

    // The screen.
    const QImage screen = m_ocx->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRect box = paintedBox();
    QVERIFY(screen.rect().contains(box));
    QVERIFY2(lostInk(picture, screen, box, &where) == 0, qPrintable(where.join(' ')));
    QVERIFY(isFill(screen.pixel(box.center().x(), y > box.height() / 2 ? box.top() + 1 : box.bottom() - 1)));

    // Paper.
    QTemporaryDir temp;
    QImage page;
    printFirstPage(temp, page);
    if (page.isNull())
        return; // failed or skipped there
    if (qEnvironmentVariableIsSet("STRIKE_SHOTS"))
        page.save(qEnvironmentVariable("STRIKE_SHOTS") + QStringLiteral("/page.png"));
    const QRect paper = fillBox(page);
    QVERIFY(paper.width() > 10 && paper.height() > 5);
    if (qEnvironmentVariableIsSet("STRIKE_SHOTS")) {
        page.copy(paper.adjusted(-4, -4, 4, 4))
            .scaled(paper.size() * 8)
            .save(qEnvironmentVariable("STRIKE_SHOTS") + QStringLiteral("/crop.png"));
        picture.scaled(picture.size() * 8).save(qEnvironmentVariable("STRIKE_SHOTS") + QStringLiteral("/picture.png"));
    }
    // Paper's pixels are not the screen's: a pixel of leeway across too.
    QVERIFY2(lostInk(picture, page, paper, &where, 1) == 0, qPrintable(where.join(' ')));
}

// A line stored before: a white picture of the cell's size with its grid pixels, placed at its
// own size (shrunk to fit) at the cell's top left. Every inked row of it shows on the screen.
void tst_DrawOverlay::oldLineShowsEveryRow()
{
    QFETCH(int, column);
    QFETCH(int, row);
    QFETCH(bool, slanted);
    QFETCH(int, percent);
    openLot(column, row);
    m_ocx->dynamicCall("SetCellString(int, int, int, QString)", column, row, 0, QString());
    const QRect box = paintedBox();
    QImage old(box.size() + QSize(2, 2), QImage::Format_RGB32);
    old.fill(Qt::white);
    const int y = old.height() * std::abs(percent) / 100,
              rise = !slanted ? 0
        : percent < 0         ? old.height()
                              : std::max(2, old.height() / 10);
    {
        QPainter p(&old);
        p.setPen(QPen(Qt::black, 1));
        p.drawLine(2, std::max(1, y - rise), old.width() - 3, std::min(old.height() - 2, y + rise));
    }
    const QString file = m_dir.filePath(QStringLiteral("old.bmp"));
    QVERIFY(old.save(file));
    const int index = m_ocx->dynamicCall("AddImage(string)", file).toInt();
    m_ocx->dynamicCall("SetCellImage(int,int,int,int,int,int,int)", column, row, 0, index, 0, 0, 0);

    const QImage screen = m_ocx->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QVERIFY(screen.rect().contains(box));
    const QRect shown(box.topLeft(), old.size().scaled(box.size(), Qt::KeepAspectRatio));
    QStringList where;
    QVERIFY2(lostInk(old, screen, shown, &where) == 0, qPrintable(where.join(' ')));
}

void tst_DrawOverlay::strikeKeepsFillAndText()
{
    const int column = 4, row = 24;
    openLot(column, row);
    const int fill = m_ocx
                         ->dynamicCall("FindColorIndex(int, int)",
                             int(qRgb(kFill.blue(), kFill.green(), kFill.red()) & 0xffffff), 1)
                         .toInt();
    m_ocx->dynamicCall("SetCellBackColor(int, int, int, int)", column, row, 0, fill);
    m_ocx->dynamicCall("SetCellString(int, int, int, QString)", column, row, 0, QStringLiteral("同意验收合格"));
    m_container->showDrawOverlay();
    m_container->setDrawing(true);
    const QSize view = m_container->drawView()->size();
    draw(QLine(2, view.height() / 2, view.width() - 3, view.height() / 2));
    QVERIFY(m_container->saveLine());

    // In each picture of the cell: most of it shows the fill, and the text keeps its ink above
    // and below the line.
    auto check = [](const QImage &image, const QRect &cell, const char *road) {
        const int fillShown = countIn(image, cell, isFill);
        QVERIFY2(fillShown * 2 > cell.width() * cell.height(),
            qPrintable(QStringLiteral("%1: %2 of %3 pixels show the fill")
                           .arg(road)
                           .arg(fillShown)
                           .arg(cell.width() * cell.height())));
        const int band = std::max(2, cell.height() / 8);
        const QRect above(cell.left(), cell.top(), cell.width(), cell.height() / 2 - band);
        const QRect below(
            cell.left(), cell.center().y() + band, cell.width(), cell.bottom() - cell.center().y() - band);
        const int text = countIn(image, above, isInk) + countIn(image, below, isInk);
        QVERIFY2(text >= 20, qPrintable(QStringLiteral("%1: %2 pixels of the text show").arg(road).arg(text)));
    };
    check(m_ocx->grab().toImage().convertToFormat(QImage::Format_RGB32), paintedBox(), "screen");
    if (QTest::currentTestFailed())
        return;

    QTemporaryDir temp;
    QImage page;
    printFirstPage(temp, page);
    if (page.isNull())
        return; // failed or skipped there
    check(page, fillBox(page).adjusted(2, 2, -2, -2), "paper");
    if (QTest::currentTestFailed())
        return;
    QString said;

    // The workbook, as the office suite prints it.
    const QString workbook = temp.filePath(QStringLiteral("lot.xls"));
    QCOMPARE(m_ocx->dynamicCall("ExportExcelFile(string)", workbook).toInt(), 1);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TMPDIR"), temp.path());
    const officeconversion::Run run = officeconversion::convert(temp.filePath(QStringLiteral("profile")),
        QStringLiteral("pdf"), temp.filePath(QStringLiteral("office")), {workbook}, environment);
    if (!run.installed)
        QSKIP("the office suite is not installed");
    QVERIFY2(run.finished && run.exitCode == 0, qPrintable(run.said));
    const QImage office = pdfPage(temp.filePath(QStringLiteral("office/lot.pdf")), said);
    QVERIFY2(!office.isNull(),
        qPrintable(QDir(temp.filePath(QStringLiteral("office"))).entryList().join(' ') + run.said + said));
    check(office, fillBox(office).adjusted(2, 2, -2, -2), "workbook");
}

// A line over a mark (a picture smaller than the cell, centred): both show, and the mark's
// transparent ground stays transparent.
void tst_DrawOverlay::strikeOverMark()
{
    const int column = 4, row = 24;
    openLot(column, row);
    const QString mark = markFile(m_dir.path());
    const int index = m_ocx->dynamicCall("AddImage(string)", mark).toInt();
    QVERIFY(index >= 0);
    m_ocx->dynamicCall("SetCellImage(int,int,int,int,int,int,int)", column, row, 0, index, 0, 2, 2);
    const QRect box = paintedBox();
    const QImage before = m_ocx->grab().toImage().convertToFormat(QImage::Format_RGB32);
    auto isRed = [](QRgb px) { return qRed(px) > 200 && qGreen(px) < 60 && qBlue(px) < 60; };
    const int red = countIn(before, box, isRed);
    QVERIFY(red > 100);

    m_container->showDrawOverlay();
    m_container->setDrawing(true);
    const QSize view = m_container->drawView()->size();
    draw(QLine(2, 3, view.width() - 3, 3)); // above the mark
    QVERIFY(m_container->saveLine());
    const QImage picture = cellPicture(column, row).convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(picture.size(), box.size());
    // The mark where it was, on its own transparent ground; the line across the cell.
    QCOMPARE(countIn(picture, picture.rect(), isRed), red);
    QCOMPARE(
        countIn(picture, picture.rect(), [](QRgb px) { return qAlpha(px) > 0 && qGray(px) < 40 && qRed(px) < 60; }),
        view.width() - 4);
    const QImage after = m_ocx->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(countIn(after, box, isRed), red);
    QCOMPARE(countIn(after, box, [](QRgb px) { return qGray(px) < 40; }), view.width() - 4);
}

// A mark picture the random fill put into several cells: a line over one leaves the others alone.
void tst_DrawOverlay::strikeOverSharedMark()
{
    openLot(8, 12);
    const int index = m_ocx->dynamicCall("AddImage(string)", markFile(m_dir.path())).toInt();
    for (const int column : {8, 9})
        m_ocx->dynamicCall("SetCellImage(int,int,int,int,int,int,int)", column, 12, 0, index, 0, 2, 2);
    const QByteArray shared = cellOf(m_ocx)->workbook().pictures.at(index).bytes;
    m_container->showDrawOverlay();
    m_container->setDrawing(true);
    draw(QLine(1, 3, 20, 3));
    QVERIFY(m_container->saveLine());
    QCOMPARE(m_ocx->dynamicCall("GetCellImageIndex(int,int,int)", 9, 12, 0).toInt(), index);
    QCOMPARE(cellOf(m_ocx)->workbook().pictures.at(index).bytes, shared);
    QVERIFY(m_ocx->dynamicCall("GetCellImageIndex(int,int,int)", 8, 12, 0).toInt() != index);
}

// A picture the control refuses: a box says the lines were not stored, they stay drawn, and
// 确定 once it takes pictures again stores them.
void tst_DrawOverlay::strikeRefusedIsTold()
{
    m_container->showDrawOverlay();
    m_container->setDrawing(true);
    draw(QLine(2, 2, 12, 2));
    cellOf(m_ocx)->setRejectImages(true);
    {
        YDKMessageBoxScript boxes;
        QVERIFY(!m_container->saveLine());
        QCOMPARE(boxes.texts().size(), 1);
        QVERIFY2(boxes.texts().constFirst().contains(QStringLiteral("线条无法保存")),
            qPrintable(boxes.texts().constFirst()));
    }
    QCOMPARE(m_ocx->dynamicCall("GetCellImageIndex(int,int,int)", 3, 4, 0).toInt(), -1);
    QVERIFY(m_container->isDrawing());
    QVERIFY(m_container->drawView());
    QCOMPARE(m_container->drawView()->lines().size(), 1);
    cellOf(m_ocx)->setRejectImages(false);
    YDKMessageBoxScript boxes;
    QVERIFY(m_container->saveLine());
    QCOMPARE(boxes.texts(), QStringList());
    QVERIFY(isInk(cellPicture().pixel(6, 1)));
}

// 抹删除线 over a line in the form's last rows: the row, blank once its picture is wiped, gives
// height to others on paper and the screen follows, while the drawing view keeps the size the
// user draws in. A line drawn low in the view is stored and shows in the smaller cell.
void tst_DrawOverlay::strikeAfterWipeKept()
{
    const int column = 4, row = 24;
    // As paper lays the form out: a row without a picture gives half its height away.
    CellView::setPaperFitter([](const CellWorkbook &book, int sheet) {
        const CellSheet &s = book.sheets[sheet];
        CellPaperLayout layout;
        layout.rowHeights = s.rowHeights;
        bool picture = false;
        for (int c = 1; c <= s.cols; ++c)
            picture = picture || s.cell(c, row).picture >= 0;
        if (!picture)
            layout.rowHeights[row] /= 2;
        return layout;
    });
    auto unset = qScopeGuard([] { CellView::setPaperFitter({}); });
    openLot(column, row);
    m_ocx->dynamicCall("SetCellString(int, int, int, QString)", column, row, 0, QString());
    auto *cellView = qobject_cast<CellView *>(cellOf(m_ocx)->view());
    QVERIFY(cellView);
    QTRY_VERIFY_WITH_TIMEOUT(cellView->paperVerdictsCurrent(), 10000);
    const int blank = cellView->shownRowPx(row);
    m_container->showDrawOverlay();
    m_container->setDrawing(true);
    draw(QLine(2, 2, 20, 2));
    QVERIFY(m_container->saveLine());
    QTRY_VERIFY_WITH_TIMEOUT(cellView->paperVerdictsCurrent() && cellView->shownRowPx(row) > blank, 10000);
    const int tall = paintedBox().height();

    m_container->showDrawOverlay();
    m_container->setDrawing(true);
    m_container->refreshDrawView();
    QTRY_VERIFY_WITH_TIMEOUT(cellView->paperVerdictsCurrent() && cellView->shownRowPx(row) == blank, 10000);
    QVERIFY(paintedBox().height() < tall);
    const QSize view = m_container->drawView()->size();
    QCOMPARE(view.height(), tall + 2);
    const int low = view.height() - 4; // below the cell as it is now
    QVERIFY(low > paintedBox().height());
    draw(QLine(2, low, view.width() - 3, low));
    QVERIFY(m_container->saveLine());

    const QImage picture = cellPicture(column, row).convertToFormat(QImage::Format_ARGB32);
    QStringList where;
    QCOMPARE(countIn(picture, picture.rect(), isInk), view.width() - 4);
    QVERIFY(lostInk(picture, picture, picture.rect(), &where) == 0);
    // Holding a picture again, the row takes its height back.
    QTRY_VERIFY_WITH_TIMEOUT(cellView->paperVerdictsCurrent() && cellView->shownRowPx(row) > blank, 10000);
    const QImage screen = m_ocx->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QVERIFY(screen.rect().contains(paintedBox()));
    QVERIFY2(lostInk(picture, screen, paintedBox(), &where) == 0, qPrintable(where.join(' ')));
}

QTEST_MAIN(tst_DrawOverlay)
