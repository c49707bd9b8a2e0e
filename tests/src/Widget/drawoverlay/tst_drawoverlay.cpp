// Drawing lines into the current cell of the container's current table: the shield and the
// drawing view over the control, lines saved as the cell's picture (whatever another account put
// in the shared temporary folder), refresh, cancel and the tab events that end drawing.
#include "../../../updater/downloadtask/OtherAccount.h"
#include "CellControl.h"
#include "CellDocument.h"
#include "CustomWidget.h"
#include "PrivateFolder.h"
#include "ProgramFolder.h"
#include "QAxWidget.h"
#include "SmallFileSystem.h"
#include "TemporaryFolderAt.h"
#include "YDKExcelWidget.h"
#include "YDKGraphicsView.h"
#include "YDKMessageBox.h"
#include "YDKProject.h"
#include "YDKTabWidget.h"
#include "YDKTableFile.h"

#include <QBuffer>
#include <QImage>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

#include <fcntl.h>

namespace {

const QString kTemplates = QStringLiteral(YDK_TEMPLATE_DIR);

CellControl *cellOf(QAxWidget *w)
{
    return static_cast<CellControl *>(w->controlObject());
}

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

} // namespace

class tst_DrawOverlay : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void overlayPlacement();
    void linesIntoNewPicture();
    void linesOverExistingPicture();
    void linesPastNamesOfAnotherAccount_data();
    void linesPastNamesOfAnotherAccount();
    void refreshRemovesPicture();
    void saveWithoutDrawingDoesNothing();
    void fullTemporaryFolderKeepsLines_data();
    void fullTemporaryFolderKeepsLines();
    void overlayEnds_data();
    void overlayEnds();

private:
    void draw(const QLine &line);
    // The picture of cell (3, 4) on sheet 0, null without one.
    QImage cellPicture() const;
    QRect cellRect() const;

    QTemporaryDir m_dir;
    std::unique_ptr<YDKProject> m_project;
    std::unique_ptr<QWidget> m_page;
    std::unique_ptr<YDKExcelWidget> m_container;
    QAxWidget *m_ocx = nullptr;
};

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

QRect tst_DrawOverlay::cellRect() const
{
    QList<QVariant> args {3, 4, 0, 0, 0, 0, true, true};
    m_ocx->dynamicCall("GetCellRect(int,int,int&,int&,int&,int&,bool,bool)", args);
    return QRect(QPoint(args.at(2).toInt(), args.at(3).toInt()), QPoint(args.at(4).toInt(), args.at(5).toInt()));
}

QImage tst_DrawOverlay::cellPicture() const
{
    const int index = m_ocx->dynamicCall("GetCellImageIndex(int,int,int)", 3, 4, 0).toInt();
    if (index < 0)
        return QImage();
    return QImage::fromData(cellOf(m_ocx)->workbook().pictures.at(index).bytes);
}

void tst_DrawOverlay::overlayPlacement()
{
    m_container->showDrawOverlay();
    const QPoint origin = m_ocx->mapToGlobal(QPoint(0, 0));
    const QRect cell = cellRect();
    QVERIFY(m_container->shield() && m_container->drawView());
    QCOMPARE(m_container->shield()->pos(), origin);
    QCOMPARE(m_container->shield()->size(), m_ocx->size());
    QCOMPARE(m_container->shield()->cellRect(),
        QRectF(cell.left(), cell.top(), cell.right() - cell.left(), cell.bottom() - cell.top()));
    QCOMPARE(m_container->drawView()->pos(), origin + cell.topLeft());
    QCOMPARE(m_container->drawView()->size(), QSize(cell.right() - cell.left(), cell.bottom() - cell.top()));
    QVERIFY(m_container->drawView()->isWindow());
    QCOMPARE(m_container->drawView()->cursor().shape(), Qt::CrossCursor);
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
    QCOMPARE(pictureCalls(m_ocx), QStringList({"addimage file", "setcellimage 3,4,0,0,0,0,0"}));
    const QImage picture = cellPicture();
    QCOMPARE(picture.size(), size);
    QCOMPARE(picture.pixelColor(7, 2), QColor(Qt::black));
    QCOMPARE(picture.pixelColor(4, 6), QColor(Qt::black));
    QCOMPARE(picture.pixelColor(10, 6), QColor(Qt::white));
    QCOMPARE(picture.pixelColor(size.width() - 1, size.height() - 1), QColor(Qt::white));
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
    draw(QLine(0, 5, 20, 5));
    m_container->saveLine();
    QCOMPARE(pictureCalls(m_ocx),
        QStringList({QStringLiteral("updateimage %1,file").arg(index),
            QStringLiteral("setcellimage 3,4,0,%1,0,0,0").arg(index)}));
    const QImage picture = cellPicture();
    QCOMPARE(picture.size(), red.size());
    QCOMPARE(picture.pixelColor(10, 5), QColor(Qt::black));
    QCOMPARE(picture.pixelColor(10, 8), QColor(Qt::red));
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
    QCOMPARE(picture.size(), size);
    QCOMPARE(picture.pixelColor(7, 2), QColor(Qt::black));
    QCOMPARE(picture.pixelColor(7, 6), QColor(Qt::white));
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
    QCOMPARE(cellPicture().pixelColor(7, 2), QColor(Qt::black));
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

QTEST_MAIN(tst_DrawOverlay)
#include "tst_drawoverlay.moc"
