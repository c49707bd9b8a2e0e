// Writes the seed files of the spreadsheet-document and data-engine fuzz targets with our own
// writers: make_fuzz_seeds <cell corpus folder> <model corpus folder>. Run again after a
// change to either file format and check the files in.
#include "CellDocument.h"
#include "CellWorkbook.h"
#include "ModelFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

namespace {

// Replaces an older seed of the same name, so a rerun refreshes the corpus. The folder must exist
// already, because opening a file does not create it; a failed open or a short write gives false.
bool writeSeed(const QString &folder, const QString &name, const QByteArray &bytes)
{
    QFile file(QDir(folder).filePath(name));
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

CellWorkbook filledWorkbook()
{
    CellWorkbook book;
    // A new workbook already has one sheet, which is filled here instead of appending another.
    CellSheet &sheet = book.sheets[0];
    sheet.label = QStringLiteral("检验批");
    // Six rows by four columns, while cell() takes the column first: cell(1, 5) below is column 1,
    // row 5.
    sheet.resize(6, 4);
    sheet.cell(1, 1).text = QStringLiteral("钢筋原材料");
    sheet.cell(2, 2).number = 12.5;
    sheet.cell(2, 2).hasNumber = true;
    sheet.cell(2, 2).text = QStringLiteral("12.5");
    // Refers to the 12.5 in column 2, row 2. Nothing in this program recomputes the sheet before
    // it is saved.
    sheet.cell(3, 3).formula = QStringLiteral("=B2*2");
    sheet.cell(4, 4).type = 4;
    sheet.cell(1, 5).hasDropList = true;
    sheet.cell(1, 5).dropList = QStringLiteral("合格\n不合格");
    sheet.merges.append(CellRange {1, 6, 4, 6});
    sheet.rowHidden[3] = true;
    return book;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 3)
        return 2;
    const QString cells = QString::fromLocal8Bit(argv[1]);
    const QString models = QString::fromLocal8Bit(argv[2]);

    CellWorkbook twoSheets = filledWorkbook();
    // Copies the sheet first, so that the append is not handed a reference into the list it is
    // growing.
    twoSheets.sheets.append(CellSheet(twoSheets.sheets.at(0)));
    twoSheets.sheets[1].label = QStringLiteral("Sheet2");
    // The chain stops at the first seed that cannot be written; the later ones, models included,
    // are then skipped.
    bool ok = writeSeed(cells, QStringLiteral("empty-workbook.cll"), CellDocument::save(CellWorkbook()))
        && writeSeed(cells, QStringLiteral("filled-sheet.cll"), CellDocument::save(filledWorkbook()))
        && writeSeed(cells, QStringLiteral("two-sheets.cll"), CellDocument::save(twoSheets));

    using namespace dataengine;
    TableData table;
    table.database = QStringLiteral("ProjectDB");
    table.name = QStringLiteral("Contacts");
    RecordData record;
    // Each value fills only the slot its kind uses, text or number; the Boolean further down keeps
    // true as the number 1.
    record.insert(QStringLiteral("name"), FieldValue {FieldValue::Text, QStringLiteral("张工"), 0});
    record.insert(QStringLiteral("count"), FieldValue {FieldValue::Integer, QString(), 42});
    record.insert(QStringLiteral("changed"), FieldValue {FieldValue::Boolean, QString(), 1});
    // The second record has no fields, which puts an empty record next to a filled one.
    table.records = {record, RecordData()};
    TableData empty;
    empty.name = QStringLiteral("Empty");
    ok = ok && writeSeed(models, QStringLiteral("empty-model.vkp"), encodeModel(ModelData()))
        && writeSeed(models, QStringLiteral("one-table.vkp"), encodeModel(ModelData {table}))
        && writeSeed(models, QStringLiteral("two-tables.vkp"), encodeModel(ModelData {table, empty}));
    return ok ? 0 : 1;
}
