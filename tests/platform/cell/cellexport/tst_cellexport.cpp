// The ".xls" export: an XML spreadsheet 2003 file that other spreadsheet programs open.
// Checked by reading the XML back; where LibreOffice is installed, also by converting it to CSV.
#include "CellControl.h"
#include "QAxWidget.h"

#include <QDomDocument>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

namespace {

const QString Ns = QStringLiteral("urn:schemas-microsoft-com:office:spreadsheet");

QString ssAttr(const QDomElement &e, const char *name)
{
    return e.attributeNS(Ns, QLatin1String(name));
}

} // namespace

class tst_CellExport : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void exportedXmlHoldsTheWorkbook();
    void otherProgramsReadTheCells();
    void unwritablePathAnswersZero();

private:
    void build(QAxWidget &w);
    QTemporaryDir m_dir;
};

void tst_CellExport::initTestCase()
{
    CellControl::registerControl();
    QVERIFY(m_dir.isValid());
}

void tst_CellExport::build(QAxWidget &w)
{
    w.dynamicCall("InsertRow2(int, int, int, int)", 1, 3, 0, 0);
    w.dynamicCall("InsertCol2(int, int, int, int)", 1, 3, 0, 0);
    w.dynamicCall("SetSheetLabel(int, string)", 0, QStringLiteral("检验/批[1]"));
    w.dynamicCall("SetCellString(int, int, int, QString)", 1, 1, 0, QStringLiteral("合并 & <标题>"));
    w.dynamicCall("MergeCells(int, int, int, int)", 1, 1, 2, 1);
    w.dynamicCall("SetCellString(int, int, int, QString)", 3, 1, 0, QStringLiteral("two\r\nlines"));
    w.dynamicCall("SetCellDouble(int, int, int, double)", 1, 2, 0, 2.5);
    w.dynamicCall("SetCellString(int, int, int, QString)", 2, 2, 0, QStringLiteral("007"));
    w.dynamicCall("SetColWidth(int, int, int, int)", 1, 100, 2, 0);
    const int font = w.dynamicCall("FindFontIndex(QString, int)", QStringLiteral("黑体"), 1).toInt();
    w.dynamicCall("SetCellFont(int, int, int, int)", 1, 1, 0, font);
    w.dynamicCall("SetCellFontStyle(int, int, int, int)", 1, 1, 0, 2);
    w.dynamicCall("SetCellAlign(int, int, int, int)", 1, 1, 0, 4 | 32);
    w.dynamicCall("SetCellBackColor(int, int, int, int)", 3, 3, 0, w.dynamicCall("FindColorIndex(int, int)", 255, 1));
    w.dynamicCall("DrawGridLine(int, int, int, int, int, int, int)", 1, 2, 2, 3, 1, 3, -1);
    w.dynamicCall("InsertSheet(int, int)", 1, 1);
    w.dynamicCall("SetSheetLabel(int, string)", 1, QStringLiteral("检验/批[1]"));
    w.dynamicCall("SetCellString(int, int, int, QString)", 1, 1, 1, QStringLiteral("second"));
}

void tst_CellExport::exportedXmlHoldsTheWorkbook()
{
    QAxWidget w(QString::fromLatin1(CellControl::ClassId));
    build(w);
    const QString path = m_dir.filePath(QStringLiteral("book.xls"));
    {
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write(QByteArray(100000, 'x')); // an earlier, longer file is replaced
    }
    QCOMPARE(w.dynamicCall("ExportExcelFile(string)", path).toInt(), 1);
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QDomDocument doc;
    QString error;
    QVERIFY2(doc.setContent(&f, true, &error), qPrintable(error));
    const QDomNodeList sheets = doc.elementsByTagNameNS(Ns, QStringLiteral("Worksheet"));
    QCOMPARE(sheets.size(), 2);
    // Names other programs accept: no "/[]", unique.
    QCOMPARE(ssAttr(sheets.at(0).toElement(), "Name"), QStringLiteral("检验_批_1_"));
    QVERIFY(ssAttr(sheets.at(1).toElement(), "Name") != ssAttr(sheets.at(0).toElement(), "Name"));

    const QDomElement table = sheets.at(0).firstChildElement(QStringLiteral("Table"));
    const QDomNodeList columns = table.elementsByTagNameNS(Ns, QStringLiteral("Column"));
    QCOMPARE(columns.size(), 3);
    QCOMPARE(ssAttr(columns.at(1).toElement(), "Width").toDouble(), 75.0); // 100 px
    const QDomNodeList rows = table.elementsByTagNameNS(Ns, QStringLiteral("Row"));
    QCOMPARE(rows.size(), 3);
    // Row 1: the merged block, then column 3 (column 2 is covered by the block).
    const QDomNodeList first = rows.at(0).toElement().elementsByTagNameNS(Ns, QStringLiteral("Cell"));
    QCOMPARE(first.size(), 2);
    QCOMPARE(ssAttr(first.at(0).toElement(), "MergeAcross"), QStringLiteral("1"));
    QCOMPARE(first.at(0).toElement().text(), QStringLiteral("合并 & <标题>"));
    QCOMPARE(ssAttr(first.at(1).toElement(), "Index"), QStringLiteral("3"));
    QCOMPARE(first.at(1).toElement().text(), QStringLiteral("two\nlines"));
    const QDomNodeList second = rows.at(1).toElement().elementsByTagNameNS(Ns, QStringLiteral("Data"));
    QCOMPARE(ssAttr(second.at(0).toElement(), "Type"), QStringLiteral("Number"));
    QCOMPARE(second.at(0).toElement().text(), QStringLiteral("2.5"));
    QCOMPARE(ssAttr(second.at(1).toElement(), "Type"), QStringLiteral("String"));
    QCOMPARE(second.at(1).toElement().text(), QStringLiteral("007"));

    // The merged cell's style: bold 黑体, centred, no fill; row 3's last cell red.
    QHash<QString, QDomElement> styles;
    const QDomNodeList styleList = doc.elementsByTagNameNS(Ns, QStringLiteral("Style"));
    for (int i = 0; i < styleList.size(); ++i)
        styles.insert(ssAttr(styleList.at(i).toElement(), "ID"), styleList.at(i).toElement());
    const QDomElement title = styles.value(ssAttr(first.at(0).toElement(), "StyleID"));
    const QDomElement font = title.firstChildElement(QStringLiteral("Font"));
    QCOMPARE(ssAttr(font, "FontName"), QStringLiteral("黑体"));
    QCOMPARE(ssAttr(font, "Bold"), QStringLiteral("1"));
    QCOMPARE(ssAttr(title.firstChildElement(QStringLiteral("Alignment")), "Horizontal"), QStringLiteral("Center"));
    const QDomNodeList third = rows.at(2).toElement().elementsByTagNameNS(Ns, QStringLiteral("Cell"));
    const QDomElement red = styles.value(ssAttr(third.at(2).toElement(), "StyleID"));
    QCOMPARE(ssAttr(red.firstChildElement(QStringLiteral("Interior")), "Color"), QStringLiteral("#FF0000"));
    const QDomElement boxed = styles.value(ssAttr(third.at(0).toElement(), "StyleID"));
    QCOMPARE(
        boxed.firstChildElement(QStringLiteral("Borders")).elementsByTagNameNS(Ns, QStringLiteral("Border")).size(), 4);
}

void tst_CellExport::otherProgramsReadTheCells()
{
    const QString office = QStandardPaths::findExecutable(QStringLiteral("libreoffice"));
    if (office.isEmpty())
        QSKIP("libreoffice is not installed; the XML check above still ran");
    QAxWidget w(QString::fromLatin1(CellControl::ClassId));
    build(w);
    const QString path = m_dir.filePath(QStringLiteral("convert.xls"));
    QCOMPARE(w.dynamicCall("ExportExcelFile(string)", path).toInt(), 1);
    QProcess p;
    // The CSV filter's options: comma, double quote, UTF-8 (76), from row 1; without them the
    // text is written in the locale's character set, "?" for CJK under the C locale. A
    // profile of its own keeps the conversion apart from any office instance running.
    p.start(office,
        {QStringLiteral("-env:UserInstallation=")
                + QUrl::fromLocalFile(m_dir.filePath(QStringLiteral("profile"))).toString(),
            QStringLiteral("--headless"), QStringLiteral("--convert-to"),
            QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76,1"), QStringLiteral("--outdir"), m_dir.path(),
            path});
    QVERIFY(p.waitForFinished(120000));
    QCOMPARE(p.exitCode(), 0);
    QFile csv(m_dir.filePath(QStringLiteral("convert.csv")));
    QVERIFY(csv.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(csv.readAll());
    QVERIFY2(text.contains(QStringLiteral("合并 & <标题>")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("2.5")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("007")), qPrintable(text));
}

void tst_CellExport::unwritablePathAnswersZero()
{
    QAxWidget w(QString::fromLatin1(CellControl::ClassId));
    QCOMPARE(w.dynamicCall("ExportExcelFile(string)", m_dir.filePath(QStringLiteral("missing/dir/x.xls"))).toInt(), 0);
}

QTEST_MAIN(tst_CellExport)
#include "tst_cellexport.moc"
