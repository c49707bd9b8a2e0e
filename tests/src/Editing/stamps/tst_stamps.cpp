// Stamps laid over and removed from the project's tables: the current tab, background tabs and
// closed tables written back, on tables made by our control.
#include "CellDocument.h"
#include "EditBench.h"
#include "ProjTreeRole.h"
#include "QAxWidget.h"
#include "YDKExcelEdit.h"
#include "YDKExcelWidget.h"
#include "YDKException.h"
#include "YDKProject.h"
#include "YDKTableFile.h"
#include "YDKUtils.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QTreeWidget>
#include <QTreeWidgetItem>
#include <QtTest>

using namespace editbench;

namespace {

QByteArray pngBytes()
{
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A workbook of the sheets, each with the named floating images.
QByteArray workbook(const QList<QStringList> &floatsPerSheet)
{
    CellWorkbook book;
    book.pictures.append(CellPicture {pngBytes(), "png"});
    for (int s = 0; s < floatsPerSheet.size(); ++s) {
        if (s > 0)
            book.sheets.append(CellSheet());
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

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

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

private:
    QString writeTable(const QString &id, const QList<QStringList> &floats);
    QAxWidget *openTab(const QString &id, bool current);
    void addTableItem(QTreeWidgetItem *parent, const QString &id);
    QString picture() const { return m_bench->dir.path() + QStringLiteral("/pics/seal.v2.png"); }

    std::unique_ptr<Bench> m_bench;
    QTreeWidgetItem *m_root = nullptr;
};

void tst_Stamps::init()
{
    m_bench = std::make_unique<Bench>();
    QVERIFY(QDir().mkpath(m_bench->dir.path() + QStringLiteral("/pics")));
    QFile png(picture());
    QVERIFY(png.open(QIODevice::WriteOnly));
    png.write(pngBytes());
    png.close();
    m_root = new QTreeWidgetItem(m_bench->tree.get());
    m_root->setData(0, IsTableRole, false);
    m_bench->makeEdit();
}

void tst_Stamps::cleanup()
{
    m_bench.reset();
    m_root = nullptr;
}

QString tst_Stamps::writeTable(const QString &id, const QList<QStringList> &floats)
{
    const QString path = m_bench->project->editPath() + id + QStringLiteral(".ydk");
    return writeTableFile(workbook(floats), configXml(QString()), path) ? path : QString();
}

QAxWidget *tst_Stamps::openTab(const QString &id, bool current)
{
    YDKExcelWidget *container = m_bench->container.get();
    const int before = container->getTabInfoList().size();
    if (container->openTable(m_bench->project->editPath() + id + QStringLiteral(".ydk"), id) < 0)
        return nullptr;
    if (current)
        container->setCurrentIndex(before);
    return container->getTabInfoList().at(before).ocx;
}

void tst_Stamps::addTableItem(QTreeWidgetItem *parent, const QString &id)
{
    auto *item = new QTreeWidgetItem(parent);
    item->setData(0, IsTableRole, true);
    item->setData(0, TableIdRole, id);
}

void tst_Stamps::stampCurrentTable()
{
    writeTable(QStringLiteral("t1"), {{}, {}, {}});
    QAxWidget *ocx = openTab(QStringLiteral("t1"), true);
    QVERIFY(ocx);
    addTableItem(m_root, QStringLiteral("t1"));
    const QByteArray before = fileBytes(m_bench->project->editPath() + QStringLiteral("t1.ydk"));
    cellOf(ocx)->clearCallLog();

    m_bench->edit->updateCurOrAllTable(true, picture(), QPoint(10, 20), QPoint(110, 220));

    QCOMPARE(argsOf(cellOf(ocx)->callLog(), "addimage(QString)"), (QVariantList {picture()}));
    const QList<QVariantList> sets = allArgsOf(cellOf(ocx)->callLog(), "setcellfloatimage(int,int,int,QString,int)");
    const QList<QVariantList> moves = allArgsOf(cellOf(ocx)->callLog(), "movefloatimage(int,QString,int,int,int,int)");
    QCOMPARE(sets.size(), 3);
    QCOMPARE(moves.size(), 3);
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(sets.at(i).mid(0, 4), (QVariantList {1, 1, i, QStringLiteral("seal.v2")}));
        QVERIFY(sets.at(i).at(4).toInt() >= 0);
        QCOMPARE(moves.at(i), (QVariantList {i, QStringLiteral("seal.v2"), 10, 20, 110, 220}));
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
    auto *folder = new QTreeWidgetItem(m_root);
    addTableItem(folder, QStringLiteral("closed"));
    addTableItem(m_root, QStringLiteral("background"));
    addTableItem(m_root, QStringLiteral("current"));
    // A second top-level item must not make the walk loop.
    new QTreeWidgetItem(m_bench->tree.get());
    const QByteArray backgroundFile = fileBytes(edit + QStringLiteral("background.ydk"));

    m_bench->edit->updateCurOrAllTable(false, picture(), QPoint(10, 20), QPoint(110, 220));

    const QStringList stamp {QStringLiteral("seal.v2")};
    QCOMPARE(floatsInFile(edit + QStringLiteral("closed.ydk")), (QList<QStringList> {stamp, stamp}));
    // The closed table also goes to the cache for upload.
    QCOMPARE(floatsInFile(m_bench->project->cachePath() + QStringLiteral("closed.ydk")),
        (QList<QStringList> {stamp, stamp}));
    QCOMPARE(fileBytes(edit + QStringLiteral("background.ydk")), backgroundFile);
    QCOMPARE(allArgsOf(cellOf(background)->callLog(), "movefloatimage(int,QString,int,int,int,int)").size(), 2);
    QCOMPARE(floatsInFile(edit + QStringLiteral("current.ydk")), (QList<QStringList> {stamp}));
    QCOMPARE(allArgsOf(cellOf(current)->callLog(), "movefloatimage(int,QString,int,int,int,int)").size(), 1);
}

void tst_Stamps::treeWithoutTables()
{
    writeTable(QStringLiteral("t1"), {{}});
    QAxWidget *ocx = openTab(QStringLiteral("t1"), true);
    const QByteArray before = fileBytes(m_bench->project->editPath() + QStringLiteral("t1.ydk"));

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
    ocx->dynamicCall("SetCurSheet(int)", 2);
    cellOf(ocx)->clearCallLog();

    m_bench->edit->delFloatImageInCurTable();

    QCOMPARE(allArgsOf(cellOf(ocx)->callLog(), "deletefloatimage(int,QString)"),
        (QList<QVariantList> {{2, QStringLiteral("d")}, {2, QStringLiteral("e")}}));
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
    QCOMPARE(allArgsOf(cellOf(current)->callLog(), "deletefloatimage(int,QString)"),
        (QList<QVariantList> {{0, QStringLiteral("z")}, {1, QStringLiteral("w")}}));
    // Open tabs stay unsaved.
    QCOMPARE(fileBytes(edit + QStringLiteral("open.ydk")), openFile);
    QCOMPARE(fileBytes(edit + QStringLiteral("current.ydk")), currentFile);
}

void tst_Stamps::loadFailureStopsWalk()
{
    const QString edit = m_bench->project->editPath();
    writeTable(QStringLiteral("current"), {{}});
    writeTable(QStringLiteral("first"), {{}});
    QVERIFY(writeTableFile(QByteArray("not a workbook"), configXml(QString()), edit + QStringLiteral("broken.ydk")));
    writeTable(QStringLiteral("last"), {{}});
    openTab(QStringLiteral("current"), true);
    addTableItem(m_root, QStringLiteral("first"));
    addTableItem(m_root, QStringLiteral("broken"));
    addTableItem(m_root, QStringLiteral("last"));

    QString message;
    try {
        m_bench->edit->updateCurOrAllTable(false, picture(), QPoint(1, 1), QPoint(5, 5));
    } catch (const YDKException &e) {
        message = e.message();
    }

    QCOMPARE(message, kTextFileOpenFailed);
    QCOMPARE(floatsInFile(edit + QStringLiteral("first.ydk")), (QList<QStringList> {{QStringLiteral("seal.v2")}}));
    QCOMPARE(floatsInFile(edit + QStringLiteral("last.ydk")), (QList<QStringList> {{}}));
}

void tst_Stamps::noTabDoesNothing()
{
    const QString path = writeTable(QStringLiteral("t1"), {{QStringLiteral("a")}});
    addTableItem(m_root, QStringLiteral("t1"));
    const QByteArray before = fileBytes(path);

    m_bench->edit->updateCurOrAllTable(false, picture(), QPoint(1, 1), QPoint(5, 5));
    m_bench->edit->delFloatImageInAllTable();

    QCOMPARE(fileBytes(path), before);
}

QTEST_MAIN(tst_Stamps)
#include "tst_stamps.moc"
