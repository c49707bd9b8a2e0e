// What an entry does to the rest of a printed record: the demo forms opened as the program opens
// them, a long value typed (or a line of values pasted) into one cell with real keys on the view,
// printed through the engine to PDF before and after and read back with pdftotext. A value that
// does not fit its cell shrinks there and prints "###" there: no reading that printed whole
// before prints otherwise after. The exported workbook shows "###" exactly where paper prints it
// (xlrd and the office suite), and the screen marks every value paper marks.
#pragma once

#include "../PrintCheck.h"

#include "../ShownTemplate.h"

#include "OfficeConversion.h"
#include "XlrdRead.h"

#include "CellExcelExport.h"
#include "CellPrintLayout.h"
#include "CellPrinting.h"
#include "CellView.h"
#include "YDKConstants.h"
#include "YDKMessageBox.h"
#include "YDKNestPrintDlg.h"
#include "YDKPrintExport.h"
#include "YDKPrintPaperFit.h"
#include "YDKPrintPreviewDlg.h"
#include "YDKProjectData.h"
#include "YDKTableFile.h"

#include <QClipboard>
#include <QDir>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QtTest>

namespace printentries {

inline const QString kTemplates = QStringLiteral(YDK_TEMPLATE_DIR);
// The line of readings a user copies from another program: numbers the measured cells take
// (a line with a word among them is refused whole), three of them longer than the cells show.
inline const QString kPastedLine = QStringLiteral("13800000019\t12\t5\t6\t10\t87.5\t1234567.89\t13800000019");
inline const QString kLong = QStringLiteral("13800000019");
// A remark a user pastes into a reading cell: 40 characters around a code no line may break.
inline const QString kSentence = QStringLiteral("钢筋间距及保护层厚度按GB 50204-2015检验，抽查10处，均符合设计要求");
// A remark of 150 characters with no code in it: every piece of it fits a reading cell, but all
// of it does not fit the height the page can give a row.
inline const QString kTallSentence
    = QStringLiteral("钢筋间距及保护层厚度均按设计要求逐项检验，各处绑扎牢固，无松动变形；").repeated(5).left(150);

using Key = QPair<int, int>; // column, row

// What paper prints of sheet 0: the fitted workbook the engine prints and each text cell's
// printed text.
struct Paper
{
    CellWorkbook fitted;
    QHash<Key, QString> texts;
    QHash<Key, QRectF> rects; // points, on the first page
    QString pdf;
    QString faults;
};

// Defined, with what each answers, in tst_printentries.cpp.
int redPixels(const QImage &picture, const QRect &part);
Paper readPrinted(const CellWorkbook &fitted, const QString &pdf);
QStringList movedOnPaper(const Paper &before, const Paper &after, int &compared);
QString want(const CellWorkbook &book, const Key &k);
QHash<Key, QString> readerCells(const QString &xls, QString &error);
Cell shrunkWrapped(const QString &text);
CellWorkbook twelveColumnsApart(CellWorkbook book, int k, const Cell &value);
QSet<int> widthsOfTwelve(const CellWorkbook &fitted);
CellWorkbook originalRecord(bool pageWide = true);

} // namespace printentries

class tst_PrintEntries : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void readingsStayWhole_data();
    void readingsStayWhole();
    void hashesAlikeOnPaperAndInReaders_data();
    void hashesAlikeOnPaperAndInReaders();
    void officePrintsHashesAsPaperDoes();
    void marksShownAsPrinted_data();
    void marksShownAsPrinted();
    void sameLengthReadingsPrintAlike();
    void valuesAlikeWhereRoundingDiffers();
    void hashedValueKeepsItsRowHeight();
    void cutSentenceKeepsItemHeights();
    void tallSentenceKeepsRowHeights();
    void otherTextsKeepTheirScreenSize();
    void sameLengthReadingsPrintAtOneSize();
    void catalogueAfterPasteAsAfterReopen_data();
    void catalogueAfterPasteAsAfterReopen();

private:
    // Opens the template as the program opens a new table from it, shown, and makes entry
    // ("type": the text typed, "paste": the text pasted) at (column, row); none when column is 0.
    void open(const QString &templ);
    void enter(const QString &how, const QString &text, int column, int row);
    CellView *view() const { return static_cast<CellView *>(cellOf(m_container->getCurrentOcx())->view()); }
    // Prints sheet 0 through the engine and, given a path, exports the workbook as 导出 does.
    printentries::Paper print(const QString &name, const QString &xls = QString());
    // The first empty cell a user may type into, in the narrowest column that has one.
    printentries::Key narrowestFreeCell() const;

    // A workbook hashesAlikeOnPaperAndInReaders wrote and what paper printed of it, for the
    // office suite to print every one of them in one start.
    struct PaperVerdict
    {
        QString row; // the data row that wrote it
        QString xls;
        QStringList whole, hashed; // values paper prints whole, and as "###"
        int hashes = 0;
    };

    QTemporaryDir m_dir;
    QVector<PaperVerdict> m_paperVerdicts;
    std::unique_ptr<YDKProject> m_project;
    std::unique_ptr<showntemplate::Page> m_page;
    std::unique_ptr<YDKExcelWidget> m_container;
    QString m_path;
};
