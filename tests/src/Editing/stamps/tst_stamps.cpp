// Stamps laid over and removed from the project's tables: the current tab, background tabs and
// closed tables written back, on tables made by our control.
#include "CellControl.h"
#include "CellDocument.h"
#include "EditBench.h"
#include "ProjTreeRole.h"
#include "QAxWidget.h"
#include "TestPictures.h"
#include "YDKExcelEdit.h"
#include "YDKExcelWidget.h"
#include "YDKException.h"
#include "YDKProject.h"
#include "YDKStampPreviewDlg.h"
#include "YDKTableFile.h"
#include "YDKUtils.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTreeWidget>
#include <QTreeWidgetItem>
#include <QtTest>

using namespace editbench;

namespace {

// A workbook of the sheets, each with the named floating images.
QByteArray workbook(const QList<QStringList> &floatsPerSheet)
{
    CellWorkbook book;
    // Every floating image shares this one 4 x 4 JPEG, which is why f.picture below is 0, its
    // index in book.pictures.
    book.pictures.append(CellPicture {testpictures::jpeg(4, 4), "jpg"});
    for (int s = 0; s < floatsPerSheet.size(); ++s) {
        // The code counts on a new CellWorkbook already holding its first sheet, so sheets are
        // appended from the second name list on: {{}, {}} makes one append and two sheets.
        if (s > 0)
            book.sheets.append(CellSheet());
        // Ten rows by six columns. The expected positions in stampStaysOnEveryForm and
        // previewLeavesAPlacedStampWhereItIs depend on this size.
        book.sheets[s].resize(10, 6);
        for (const QString &name : floatsPerSheet.at(s)) {
            CellFloatImage f;
            f.name = name;
            f.picture = 0;
            f.width = f.height = 4;
            book.sheets[s].floats.append(f);
        }
    }
    return CellDocument::save(book);
}

// The floating image names of each sheet of the table file.
QList<QStringList> floatsInFile(const QString &path)
{
    QByteArray document, config;
    readTableFile(path, document, config);
    CellWorkbook book;
    // A document that does not load gives a list without entries, while a loaded one gives an
    // entry per sheet, even an empty one. Comparing with {{}, {}} therefore fails on a broken file
    // instead of taking it for a table without images.
    if (!CellDocument::load(document, &book))
        return {};
    QList<QStringList> names;
    for (const CellSheet &sheet : book.sheets) {
        QStringList one;
        for (const CellFloatImage &f : sheet.floats)
            one.append(f.name);
        names.append(one);
    }
    return names;
}

// A file that cannot be opened reads as empty bytes, so a before and after comparison means
// something only for a file that exists.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Each test writes table files, opens some of them as tabs, lists them in the project tree and
// then runs the edit object or a preview dialog. Open tables are judged by the call log of their
// control, closed ones by reading their file back.
class tst_Stamps : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void stampCurrentTable();
    void refusedPictureLeavesTable();
    void stampAllTables();
    void treeWithoutTables();
    void removeOnCurrentSheet();
    void removeInAllTables();
    void loadFailureStopsWalk();
    void noTabDoesNothing();
    void stampStaysOnEveryForm_data();
    void stampStaysOnEveryForm();
    void previewPlacesStampInMiddle();
    void previewLeavesAPlacedStampWhereItIs();
    void previewCopiesForeignPicture_data();
    void previewCopiesForeignPicture();
    void previewKeepsStampFolderPicture();
    void previewLoadFailure();

private:
    QString writeTable(const QString &id, const QList<QStringList> &floats);
    QAxWidget *openTab(const QString &id, bool current);
    void addTableItem(QTreeWidgetItem *parent, const QString &id);
    // The two dots are deliberate test data: the expected image name is "seal.v2", so only the
    // last suffix may be cut off.
    QString picture() const { return m_bench->dir.path() + QStringLiteral("/pics/seal.v2.jpg"); }

    std::unique_ptr<Bench> m_bench;
    // Not owned here: the item is created in the bench's tree and is deleted with it.
    QTreeWidgetItem *m_root = nullptr;
};

void tst_Stamps::init()
{
    m_bench = std::make_unique<Bench>();
    QVERIFY(QDir().mkpath(m_bench->dir.path() + QStringLiteral("/pics")));
    QFile png(picture());
    QVERIFY(png.open(QIODevice::WriteOnly));
    png.write(testpictures::jpeg(4, 4));
    // Closed before any test runs, so that the control and QFile::copy find the whole picture on
    // disk.
    png.close();
    m_root = new QTreeWidgetItem(m_bench->tree.get());
    // The root is marked as no table; a test adds table items below it when it needs them.
    m_root->setData(0, IsTableRole, false);
    m_bench->makeEdit();
}

void tst_Stamps::cleanup()
{
    // The bench takes the tree and its items with it, so m_root dangles from here until it is
    // cleared.
    m_bench.reset();
    m_root = nullptr;
}

QString tst_Stamps::writeTable(const QString &id, const QList<QStringList> &floats)
{
    // The id doubles as the file name without suffix. No separator is added, so editPath() has to
    // end with one.
    const QString path = m_bench->project->editPath() + id + QStringLiteral(".ydk");
    // A failed write is reported as an empty path.
    return writeTableFile(workbook(floats), configXml(QString()), path) ? path : QString();
}

QAxWidget *tst_Stamps::openTab(const QString &id, bool current)
{
    YDKExcelWidget *container = m_bench->container.get();
    // The tab count before opening is the index of the new tab, as long as openTable() appends it:
    // with one tab open, before is 1 and the new tab is at(1). The id must therefore not be open
    // already.
    const int before = container->getTabInfoList().size();
    if (container->openTable(m_bench->project->editPath() + id + QStringLiteral(".ydk"), id) < 0)
        return nullptr;
    // Without current the selection is not touched here. Tests that need a background tab open it
    // first and then make a later tab the current one.
    if (current)
        container->setCurrentIndex(before);
    return container->getTabInfoList().at(before).ocx;
}

void tst_Stamps::addTableItem(QTreeWidgetItem *parent, const QString &id)
{
    auto *item = new QTreeWidgetItem(parent);
    item->setData(0, IsTableRole, true);
    // The id must match the one given to writeTable() and openTab(), since it is what ties the
    // tree item to its file and tab.
    item->setData(0, TableIdRole, id);
}

void tst_Stamps::stampCurrentTable()
{
    // Three sheets without images, so stamping the table has to produce one placement per sheet.
    writeTable(QStringLiteral("t1"), {{}, {}, {}});
    QAxWidget *ocx = openTab(QStringLiteral("t1"), true);
    QVERIFY(ocx);
    addTableItem(m_root, QStringLiteral("t1"));
    const QByteArray before = fileBytes(m_bench->project->editPath() + QStringLiteral("t1.ydk"));
    // Cleared after opening, so that the log holds only what stamping does.
    cellOf(ocx)->clearCallLog();

    // A stamp that lies on the form (10 rows of 20 px): placed where it was put.
    m_bench->edit->updateCurOrAllTable(true, picture(), QPoint(10, 20), QPoint(110, 120));

    QCOMPARE(argsOf(cellOf(ocx)->callLog(), "addimage(QString)"), (QVariantList {picture()}));
    const QList<QVariantList> sets = allArgsOf(cellOf(ocx)->callLog(), "setcellfloatimage(int,int,int,QString,int)");
    const QList<QVariantList> moves = allArgsOf(cellOf(ocx)->callLog(), "movefloatimage(int,QString,int,int,int,int)");
    QCOMPARE(sets.size(), 3);
    QCOMPARE(moves.size(), 3);
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(sets.at(i).mid(0, 4), (QVariantList {1, 1, i, QStringLiteral("seal.v2")}));
        // The last argument is only required not to be negative; its exact value is left to the
        // control.
        QVERIFY(sets.at(i).at(4).toInt() >= 0);
        // The two points arrive as left, top, width and height. On the 432 x 200 form the stamp
        // ends at 10 + 110 = 120 and 20 + 120 = 140, so nothing has to be shifted.
        QCOMPARE(moves.at(i), (QVariantList {i, QStringLiteral("seal.v2"), 10, 20, 110, 120}));
    }
    // Only the tab changes; the user saves it.
    QCOMPARE(fileBytes(m_bench->project->editPath() + QStringLiteral("t1.ydk")), before);
}

void tst_Stamps::refusedPictureLeavesTable()
{
    writeTable(QStringLiteral("t1"), {{}, {}});
    writeTable(QStringLiteral("t2"), {{}, {}});
    QAxWidget *ocx = openTab(QStringLiteral("t1"), true);
    addTableItem(m_root, QStringLiteral("t1"));
    addTableItem(m_root, QStringLiteral("t2"));
    cellOf(ocx)->clearCallLog();

    // With false the call goes over all tables, here the open t1 and the closed t2. The picture
    // path names a file that was never created.
    m_bench->edit->updateCurOrAllTable(
        false, m_bench->dir.path() + QStringLiteral("/pics/missing.png"), QPoint(1, 1), QPoint(5, 5));

    QVERIFY(allArgsOf(cellOf(ocx)->callLog(), "setcellfloatimage(int,int,int,QString,int)").isEmpty());
    // A closed table is written back all the same, still without a floating image.
    QCOMPARE(floatsInFile(m_bench->project->editPath() + QStringLiteral("t2.ydk")), (QList<QStringList> {{}, {}}));
}

void tst_Stamps::stampAllTables()
{
    const QString edit = m_bench->project->editPath();
    writeTable(QStringLiteral("closed"), {{}, {}});
    writeTable(QStringLiteral("background"), {{}, {}});
    writeTable(QStringLiteral("current"), {{}});
    QAxWidget *background = openTab(QStringLiteral("background"), false);
    QAxWidget *current = openTab(QStringLiteral("current"), true);
    QVERIFY(background && current);
    // The folder has no IsTableRole at all, which reads as false. It puts "closed" one level
    // deeper, so the walk has to descend through items that are not tables.
    auto *folder = new QTreeWidgetItem(m_root);
    addTableItem(folder, QStringLiteral("closed"));
    addTableItem(m_root, QStringLiteral("background"));
    addTableItem(m_root, QStringLiteral("current"));
    // A second top-level item must not make the walk loop.
    new QTreeWidgetItem(m_bench->tree.get());
    const QByteArray backgroundFile = fileBytes(edit + QStringLiteral("background.ydk"));

    // At 220 px the stamp is taller than the 200 px form. This test checks names and counts only;
    // positions are covered by stampStaysOnEveryForm.
    m_bench->edit->updateCurOrAllTable(false, picture(), QPoint(10, 20), QPoint(110, 220));

    const QStringList stamp {QStringLiteral("seal.v2")};
    QCOMPARE(floatsInFile(edit + QStringLiteral("closed.ydk")), (QList<QStringList> {stamp, stamp}));
    // The closed table also goes to the cache for upload.
    QCOMPARE(floatsInFile(m_bench->project->cachePath() + QStringLiteral("closed.ydk")),
        (QList<QStringList> {stamp, stamp}));
    // A table open in a background tab is changed in its control only, so its file stays the same
    // byte for byte.
    QCOMPARE(fileBytes(edit + QStringLiteral("background.ydk")), backgroundFile);
    QCOMPARE(allArgsOf(cellOf(background)->callLog(), "movefloatimage(int,QString,int,int,int,int)").size(), 2);
    // The current table is listed in the tree, and here its file does receive the stamp, unlike in
    // stampCurrentTable and treeWithoutTables.
    QCOMPARE(floatsInFile(edit + QStringLiteral("current.ydk")), (QList<QStringList> {stamp}));
    // One move for one sheet: the current tab must not be stamped a second time when the walk
    // comes to its tree item.
    QCOMPARE(allArgsOf(cellOf(current)->callLog(), "movefloatimage(int,QString,int,int,int,int)").size(), 1);
}

void tst_Stamps::treeWithoutTables()
{
    writeTable(QStringLiteral("t1"), {{}});
    QAxWidget *ocx = openTab(QStringLiteral("t1"), true);
    const QByteArray before = fileBytes(m_bench->project->editPath() + QStringLiteral("t1.ydk"));

    // The tree holds just the root, which is no table. The current tab is stamped all the same,
    // but with no tree item for it nothing is written to disk.
    m_bench->edit->updateCurOrAllTable(false, picture(), QPoint(1, 1), QPoint(5, 5));

    QCOMPARE(allArgsOf(cellOf(ocx)->callLog(), "movefloatimage(int,QString,int,int,int,int)").size(), 1);
    QCOMPARE(fileBytes(m_bench->project->editPath() + QStringLiteral("t1.ydk")), before);
}

void tst_Stamps::removeOnCurrentSheet()
{
    writeTable(QStringLiteral("t1"),
        {{QStringLiteral("a"), QStringLiteral("b")}, {QStringLiteral("c")},
            {QStringLiteral("d"), QStringLiteral("e")}});
    QAxWidget *ocx = openTab(QStringLiteral("t1"), true);
    // Sheets count from 0, so this selects the third one, holding "d" and "e".
    ocx->dynamicCall("SetCurSheet(int)", 2);
    cellOf(ocx)->clearCallLog();

    m_bench->edit->delFloatImageInCurTable();

    // The whole list is compared, so a deletion on sheet 0 or 1 would fail here as well.
    QCOMPARE(allArgsOf(cellOf(ocx)->callLog(), "deletefloatimage(int,QString)"),
        (QList<QVariantList> {{2, QStringLiteral("d")}, {2, QStringLiteral("e")}}));
    // An empty name means that the sheet has no floating image left.
    QCOMPARE(ocx->dynamicCall("GetFirstFloatImage(int)", 2).toString(), QString());
    QCOMPARE(ocx->dynamicCall("GetFirstFloatImage(int)", 0).toString(), QStringLiteral("a"));
}

void tst_Stamps::removeInAllTables()
{
    const QString edit = m_bench->project->editPath();
    writeTable(QStringLiteral("closed"), {{QStringLiteral("a"), QStringLiteral("b")}, {QStringLiteral("c")}});
    writeTable(QStringLiteral("open"), {{QStringLiteral("x"), QStringLiteral("y")}});
    writeTable(QStringLiteral("current"), {{QStringLiteral("z")}, {QStringLiteral("w")}});
    QAxWidget *open = openTab(QStringLiteral("open"), false);
    QAxWidget *current = openTab(QStringLiteral("current"), true);
    addTableItem(m_root, QStringLiteral("closed"));
    addTableItem(m_root, QStringLiteral("open"));
    addTableItem(m_root, QStringLiteral("current"));
    const QByteArray openFile = fileBytes(edit + QStringLiteral("open.ydk"));
    const QByteArray currentFile = fileBytes(edit + QStringLiteral("current.ydk"));

    m_bench->edit->delFloatImageInAllTable();

    QCOMPARE(floatsInFile(edit + QStringLiteral("closed.ydk")), (QList<QStringList> {{}, {}}));
    QCOMPARE(allArgsOf(cellOf(open)->callLog(), "deletefloatimage(int,QString)"),
        (QList<QVariantList> {{0, QStringLiteral("x")}, {0, QStringLiteral("y")}}));
    // Both sheets of the current table are cleared, whereas delFloatImageInCurTable() empties just
    // the sheet on show.
    QCOMPARE(allArgsOf(cellOf(current)->callLog(), "deletefloatimage(int,QString)"),
        (QList<QVariantList> {{0, QStringLiteral("z")}, {1, QStringLiteral("w")}}));
    // Open tabs stay unsaved.
    QCOMPARE(fileBytes(edit + QStringLiteral("open.ydk")), openFile);
    // Removal leaves the file of the current table alone, although stamping all tables writes it.
    QCOMPARE(fileBytes(edit + QStringLiteral("current.ydk")), currentFile);
}

void tst_Stamps::loadFailureStopsWalk()
{
    const QString edit = m_bench->project->editPath();
    writeTable(QStringLiteral("current"), {{}});
    writeTable(QStringLiteral("first"), {{}});
    // The table file itself is well formed; only the document inside is no workbook. The failure
    // thus comes from loading the document, not from reading the file.
    QVERIFY(writeTableFile(QByteArray("not a workbook"), configXml(QString()), edit + QStringLiteral("broken.ydk")));
    writeTable(QStringLiteral("last"), {{}});
    // A tab has to be open, because without one the call does nothing, as noTabDoesNothing shows.
    // This table is left out of the tree.
    openTab(QStringLiteral("current"), true);
    addTableItem(m_root, QStringLiteral("first"));
    addTableItem(m_root, QStringLiteral("broken"));
    addTableItem(m_root, QStringLiteral("last"));

    // Stays empty if nothing is thrown, so the comparison after the block checks both that the
    // exception comes and what it says.
    QString message;
    try {
        m_bench->edit->updateCurOrAllTable(false, picture(), QPoint(1, 1), QPoint(5, 5));
    } catch (const YDKException &e) {
        message = e.message();
    }

    QCOMPARE(message, kTextFileOpenFailed);
    // Tables are handled in tree order and there is no rollback: "first" keeps its stamp, while
    // "last" is never reached.
    QCOMPARE(floatsInFile(edit + QStringLiteral("first.ydk")), (QList<QStringList> {{QStringLiteral("seal.v2")}}));
    QCOMPARE(floatsInFile(edit + QStringLiteral("last.ydk")), (QList<QStringList> {{}}));
}

void tst_Stamps::noTabDoesNothing()
{
    const QString path = writeTable(QStringLiteral("t1"), {{QStringLiteral("a")}});
    addTableItem(m_root, QStringLiteral("t1"));
    const QByteArray before = fileBytes(path);

    // The table is listed in the tree, yet with no tab open neither call may start the walk.
    // Comparing bytes also rules out a rewrite with the same content.
    m_bench->edit->updateCurOrAllTable(false, picture(), QPoint(1, 1), QPoint(5, 5));
    m_bench->edit->delFloatImageInAllTable();

    QCOMPARE(fileBytes(path), before);
}

void tst_Stamps::stampStaysOnEveryForm_data()
{
    // Each table here is a form of 6 columns of 72 px and 10 rows of 20 px: 432 x 200.
    QTest::addColumn<QPoint>("placed"); // left and top as placed on the current table
    QTest::addColumn<QPoint>("size");
    QTest::addColumn<QPoint>("kept"); // left and top on this form
    QTest::newRow("on the form") << QPoint(50, 40) << QPoint(60, 60) << QPoint(50, 40);
    // 400 + 60 passes the bottom at 200, so the top becomes 200 - 60 = 140. The left stays 50,
    // since 50 + 60 = 110 is within 432.
    QTest::newRow("below the form") << QPoint(50, 400) << QPoint(60, 60) << QPoint(50, 140);
    // Both directions are pulled back independently: 432 - 60 = 372 and 200 - 60 = 140.
    QTest::newRow("below and right of the form") << QPoint(900, 400) << QPoint(60, 60) << QPoint(372, 140);
    // 372 + 60 = 432 and 140 + 60 = 200 end exactly on the edges, which still counts as on the
    // form.
    QTest::newRow("at the form's corner") << QPoint(372, 140) << QPoint(60, 60) << QPoint(372, 140);
    // 432 - 500 and 200 - 300 are negative, so left and top stop at 0. The size is not reduced,
    // and the stamp hangs over the right and bottom edges.
    QTest::newRow("larger than the form") << QPoint(30, 30) << QPoint(500, 300) << QPoint(0, 0);
}

// "全部工程项目表" lays the stamp placed on the current table over tables whose forms may be
// smaller: it lands on each form, not beside or below it.
void tst_Stamps::stampStaysOnEveryForm()
{
    QFETCH(QPoint, placed);
    QFETCH(QPoint, size);
    QFETCH(QPoint, kept);
    writeTable(QStringLiteral("closed"), {{}, {}});
    writeTable(QStringLiteral("current"), {{}});
    QAxWidget *current = openTab(QStringLiteral("current"), true);
    QVERIFY(current);
    addTableItem(m_root, QStringLiteral("closed"));
    addTableItem(m_root, QStringLiteral("current"));

    m_bench->edit->updateCurOrAllTable(false, picture(), placed, size);

    QByteArray document, config;
    QVERIFY(readTableFile(m_bench->project->editPath() + QStringLiteral("closed.ydk"), document, config));
    // The closed table is loaded into a control of its own, so its positions are measured the same
    // way as those of the open tab.
    QAxWidget closed;
    closed.setControl(QString::fromLatin1(CellControl::ClassId));
    QVERIFY(closed.dynamicCall("ReadFromBuffer(QVariant)", QVariant(document)).toInt() >= 0);
    for (QAxWidget *ocx : {current, &closed}) {
        for (int sheet = 0; sheet < ocx->dynamicCall("GetTotalSheets()").toInt(); ++sheet) {
            // The four zeros are output slots: dynamicCall() takes the list by reference and
            // writes left, top, width and height back into it.
            QVariantList pos {sheet, QStringLiteral("seal.v2"), 0, 0, 0, 0};
            ocx->dynamicCall("GetFloatImagePos(int, QString, int&, int&, int&, int&)", pos);
            QCOMPARE(QRect(pos[2].toInt(), pos[3].toInt(), pos[4].toInt(), pos[5].toInt()),
                QRect(kept, QSize(size.x(), size.y())));
        }
    }
}

void tst_Stamps::previewLeavesAPlacedStampWhereItIs()
{
    QVERIFY(QDir().mkpath(stampFolder()));
    // The picture lies in the stamp folder and its base name equals the image name "seal" on sheet
    // 1, which is how the preview can recognise the stamp as already placed.
    const QString own = stampFolder() + QStringLiteral("/seal.jpg");
    QVERIFY(QFile::copy(picture(), own));
    // The table carries the stamp already, where the user dragged it on sheet 1.
    CellWorkbook book;
    QVERIFY(CellDocument::load(workbook({{}, {QStringLiteral("seal")}}), &book));
    // Anchors count from 1, so column 3 begins at 2 * 72 = 144 px and row 4 at 3 * 20 = 60 px.
    // With dx the stamp lies at 149, 60.
    book.sheets[1].floats[0].anchorCol = 3;
    book.sheets[1].floats[0].anchorRow = 4;
    book.sheets[1].floats[0].dx = 5;
    const QString path = m_bench->project->editPath() + QStringLiteral("t1.ydk");
    QVERIFY(writeTableFile(CellDocument::save(book), configXml(QString()), path));

    YDKStampPreviewDlg preview(path, own, QStringLiteral("工程"), 1);
    QAxWidget *ocx = preview.control();
    QVERIFY(allArgsOf(cellOf(ocx)->callLog(), "movefloatimage(int,QString,int,int,int,int)").isEmpty());
    QSignalSpy saved(&preview, &YDKStampPreviewDlg::saveConfirm);
    preview.onBtnSaveClicked();
    QCOMPARE(saved.count(), 1);
    // Saved as it lies: two columns and three rows in, plus its 5 px.
    QCOMPARE(saved.first().at(1).toPoint(), QPoint(2 * 72 + 5, 3 * 20));
    // The size is the 4 x 4 that workbook() gave the image.
    QCOMPARE(saved.first().at(2).toPoint(), QPoint(4, 4));
}

void tst_Stamps::previewPlacesStampInMiddle()
{
    const QString path = writeTable(QStringLiteral("t1"), {{}, {}});
    YDKStampPreviewDlg preview(path, picture(), QStringLiteral("工程"), 1);
    QAxWidget *ocx = preview.control();
    int width = 0, height = 0;
    // The expected place is worked out from the sizes the control itself reports for sheet 1, so
    // the test does not depend on fixed column widths.
    for (int c = 0; c < ocx->dynamicCall("GetCols(int)", 1).toInt(); ++c)
        width += ocx->dynamicCall("GetColWidth(int, int, int)", 1, c, 1).toInt();
    for (int r = 0; r < ocx->dynamicCall("GetRows(int)", 1).toInt(); ++r)
        height += ocx->dynamicCall("GetRowHeight(int, int, int)", 1, r, 1).toInt();
    // picture() lies outside the stamp folder, so the preview works on a copy. The image is named
    // after that copy, not after the source.
    const QString name = stampImageName(preview.stampPath());
    // Half the width and height are passed as left and top, so it is the stamp's corner that lands
    // in the middle. The two -1 stand where stamping passes a width and height.
    QCOMPARE(argsOf(cellOf(ocx)->callLog(), "movefloatimage(int,QString,int,int,int,int)"),
        (QVariantList {1, name, width / 2, height / 2, -1, -1}));
    QCOMPARE(argsOf(cellOf(ocx)->callLog(), "setcursheet(int)"), QVariantList {1});
    QCOMPARE(argsOf(cellOf(ocx)->callLog(), "setworkbookreadonly(bool)"), QVariantList {true});
    QVERIFY(ocx->dynamicCall("GetFirstFloatImage(int)", 1).toString() == name);
}

void tst_Stamps::previewCopiesForeignPicture_data()
{
    QTest::addColumn<bool>("image");
    QTest::addColumn<bool>("save");
    // Whether the copy in the stamp folder is still there once the dialog has been answered.
    QTest::addColumn<bool>("kept");
    QTest::newRow("saved") << true << true << true;
    QTest::newRow("cancelled") << true << false << false;
    // The control refuses the picture: nothing to place, the copy goes.
    QTest::newRow("refused, saved") << false << true << false;
}

void tst_Stamps::previewCopiesForeignPicture()
{
    QFETCH(bool, image);
    QFETCH(bool, save);
    QFETCH(bool, kept);
    const QString path = writeTable(QStringLiteral("t1"), {{}});
    QString source = picture();
    if (!image) {
        // The suffix is that of a picture but the content is text, so the control is given
        // something it cannot read.
        source = m_bench->dir.path() + QStringLiteral("/pics/notes.bmp");
        QFile text(source);
        QVERIFY(text.open(QIODevice::WriteOnly));
        text.write("not a picture");
    }
    YDKStampPreviewDlg preview(path, source, QStringLiteral("工程"), 0);
    const QString copy = preview.stampPath();
    QVERIFY(copy.startsWith(stampFolder() + QLatin1Char('/')));
    QVERIFY(copy.endsWith(image ? QStringLiteral(".jpg") : QStringLiteral(".bmp")));
    QVERIFY(stampImageName(copy) != stampImageName(source));
    // The copy exists as soon as the dialog is built; the button pressed later decides only
    // whether it stays.
    QVERIFY(QFile::exists(copy));
    QSignalSpy saved(&preview, &YDKStampPreviewDlg::saveConfirm);
    QSignalSpy closed(&preview, &YDKStampPreviewDlg::closeDialog);

    if (save)
        preview.onBtnSaveClicked();
    else
        preview.onBtnCancelClicked();

    QCOMPARE(QFile::exists(copy), kept);
    QCOMPARE(closed.size(), 1);
    // saveConfirm is sent on saving even if the picture was refused. The receiver has to look at
    // the size to tell the two cases apart.
    QCOMPARE(saved.size(), save ? 1 : 0);
    if (save) {
        QCOMPARE(saved.at(0).at(0).toString(), copy);
        // The third argument is the stamp's size. It must be 0, 0 exactly when the picture was
        // refused, and one comparison covers both directions.
        QCOMPARE(saved.at(0).at(2).toPoint() == QPoint(0, 0), !image);
    }
}

void tst_Stamps::previewKeepsStampFolderPicture()
{
    const QString path = writeTable(QStringLiteral("t1"), {{}});
    QVERIFY(QDir().mkpath(stampFolder()));
    const QString own = stampFolder() + QStringLiteral("/seal.jpg");
    QVERIFY(QFile::copy(picture(), own));
    {
        // The dialog lives in its own block, so the checks after it also cover whatever its
        // destructor does to the file.
        YDKStampPreviewDlg preview(path, own, QStringLiteral("工程"), 0);
        QCOMPARE(preview.stampPath(), own);
        preview.onBtnCancelClicked();
    }
    QVERIFY(QFile::exists(own));
    QCOMPARE(QDir(stampFolder()).entryList(QDir::Files), QStringList {QStringLiteral("seal.jpg")});
}

void tst_Stamps::previewLoadFailure()
{
    const QString path = m_bench->project->editPath() + QStringLiteral("broken.ydk");
    QVERIFY(writeTableFile(QByteArray("not a workbook"), configXml(QString()), path));
    QString message;
    try {
        // When a constructor throws, the destructor of that object does not run, so the copy has
        // to be removed on the way out of the constructor.
        YDKStampPreviewDlg preview(path, picture(), QStringLiteral("工程"), 0);
    } catch (const YDKException &e) {
        message = e.message();
    }
    QCOMPARE(message, kTextFileOpenFailed);
    // The copy made for the preview does not stay behind.
    QCOMPARE(QDir(stampFolder()).entryList(QDir::Files), QStringList());
}

// The bench and the dialogs are widgets and need the QApplication this main creates. The moc file
// is included below because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(tst_Stamps)
#include "tst_stamps.moc"
