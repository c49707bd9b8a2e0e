// Small pictures and characters put into cells: the six marks, the slash over a range, the
// formula wizard and the user-defined characters of the symbol picker.
#include "YDKExcelEdit.h"

#include "YDKCellModes.h"

#include "FontSubstitutions.h"
#include "ProgramFolder.h"
#include "QAxWidget.h"
#include "Registry.h"
#include "YDKCellInsertImgWidget.h"
#include "YDKDialog.h"
#include "YDKEditRecords.h"
#include "YDKExcelWidget.h"
#include "YDKSpecialCharPopup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// Puts pictures and characters into cells through the control. A picture file is first added to
// the control, which returns an index, and setPicture then assigns that index to a cell; -1 takes
// the picture away. The slash works on a whole range and uses each cell's hidden flag as its
// memory of where a slash stands. Symbols come from a picker that is built once, after the user
// font has been put in place, and are appended to the current cell's text. Inserting a mark, a
// symbol or an image leaves a locked cell unchanged.
struct Mark
{
    const char *record;
    const char *file;
};
// The position in this table is the number insertMark takes: 0 is 横线 and 5 is 三角. Reordering the
// entries changes what existing callers insert.
const Mark kMarks[] = {{"横线", "Icons/markLine.gif"}, {"方框", "Icons/markBox.gif"}, {"圆形", "Icons/markCircle.gif"},
    {"对勾", "Icons/markRight.gif"}, {"叉", "Icons/markWrong.gif"}, {"三角", "Icons/markTriangle.gif"}};

const char *const kEudcKey = "EUDC\\936";
const char *const kEudcValue = "SystemDefaultEUDCFont";

QString programFile(const QString &name)
{
    return platform::programFolder() + QLatin1Char('/') + name;
}

// The cell's position, read in one go so that the following calls address the same cell. The
// member order matters, since applySlash builds it as {c, r, sheet}.
struct CurrentCell
{
    int column = 0, row = 0, sheet = 0;
};

CurrentCell currentCell(QAxWidget *ocx)
{
    return {ocx->dynamicCall("GetCurrentCol()").toInt(), ocx->dynamicCall("GetCurrentRow()").toInt(),
        ocx->dynamicCall("GetCurSheet()").toInt()};
}

int inputMode(QAxWidget *ocx, const CurrentCell &cell)
{
    return ocx->dynamicCall("GetCellInput(int, int, int)", cell.column, cell.row, cell.sheet).toInt();
}

void setPicture(QAxWidget *ocx, const CurrentCell &cell, int index, int fit, int horizontal, int vertical)
{
    ocx->dynamicCall("SetCellImage(int, int, int, int, int, int, int)", cell.column, cell.row, cell.sheet, index, fit,
        horizontal, vertical);
}

} // namespace

void YDKExcelEdit::insertMark(int mark)
{
    QAxWidget *ocx = control();
    // The number is checked before it indexes the table; with six marks, -1 and 6 are both
    // refused. The size is cast to int so that the comparison stays signed.
    if (!ocx || mark < 0 || mark >= int(std::size(kMarks)))
        return;
    YDKEditRecords::write(QString::fromUtf8(kMarks[mark].record));
    const CurrentCell cell = currentCell(ocx);
    const int mode = inputMode(ocx, cell);
    const int index = ocx->dynamicCall("AddImage(String)", programFile(QLatin1String(kMarks[mark].file))).toInt();
    if (mode != kLocked)
        setPicture(ocx, cell, index, 0, 2, 2);
}

void YDKExcelEdit::deleteMark()
{
    // Differs from deletePicture only in the fit argument: 0 here, as insertMark sets it, and 1
    // there.
    if (QAxWidget *ocx = control())
        setPicture(ocx, currentCell(ocx), -1, 0, 0, 0);
}

void YDKExcelEdit::deletePicture()
{
    if (QAxWidget *ocx = control())
        setPicture(ocx, currentCell(ocx), -1, 1, 0, 0);
}

void YDKExcelEdit::toggleSlash()
{
    QAxWidget *ocx = control();
    if (!ocx)
        return;
    QVariantList range {QVariant(), QVariant(), QVariant(), QVariant()};
    ocx->dynamicCall("GetSelectRange(int&, int&, int&, int&)", range);
    applySlash(range);
}

// Switches the slash on or off by the state of the range. Only a range whose cells are all hidden
// is cleared; a mixed one is first completed. With four cells of which one is hidden, the state is
// 2 and the other three get the slash; the next call finds -1 and clears all four.
void YDKExcelEdit::applySlash(const QVariantList &range)
{
    QAxWidget *ocx = control();
    if (!ocx)
        return;
    const int sheet = ocx->dynamicCall("GetCurSheet()").toInt();
    const int state = slashStateOfRange(range, sheet);
    const int c1 = range.value(0).toInt(), r1 = range.value(1).toInt();
    const int c2 = range.value(2).toInt(), r2 = range.value(3).toInt();
    if (state == -1) {
        for (int c = c1; c <= c2; ++c) {
            for (int r = r1; r <= r2; ++r) {
                // Clearing undoes the three settings together: input mode back to 1, hidden flag
                // off, picture gone. A flag left on would make the next call take the cell for a
                // slashed one.
                ocx->dynamicCall("SetCellInput(int, int, int, int)", c, r, sheet, 1);
                ocx->dynamicCall("SetCellShowHide(int, int, int, bool)", c, r, sheet, false);
                setPicture(ocx, {c, r, sheet}, -1, 1, 0, 0);
            }
        }
        return;
    }
    // Added once before the loops, so all cells share one image index.
    const int index = ocx->dynamicCall("AddImage(String)", programFile(QStringLiteral("Icons/slash.gif"))).toInt();
    for (int c = c1; c <= c2; ++c) {
        for (int r = r1; r <= r2; ++r) {
            // Cells already hidden are passed over, so they keep the picture and input mode they
            // have.
            if (!isCellShown(c, r, sheet))
                continue;
            ocx->dynamicCall("SetCellInput(int, int, int, int)", c, r, sheet, kLocked);
            ocx->dynamicCall("SetCellShowHide(int, int, int, bool)", c, r, sheet, true);
            setPicture(ocx, {c, r, sheet}, index, 0, 2, 2);
        }
    }
}

// Returns 1 when all cells are shown, -1 when all are hidden and 2 for a mixture. A range without
// cells sets neither flag and also gives 2, as does a missing control; applySlash takes 2 as a
// request to add.
int YDKExcelEdit::slashStateOfRange(const QVariantList &range, int sheet)
{
    QAxWidget *ocx = control();
    if (!ocx)
        return 2;
    bool shown = false, hidden = false;
    for (int c = range.value(0).toInt(); c <= range.value(2).toInt(); ++c) {
        for (int r = range.value(1).toInt(); r <= range.value(3).toInt(); ++r) {
            if (ocx->dynamicCall("GetCellShowHide(int, int, int)", c, r, sheet).toBool())
                hidden = true;
            else
                shown = true;
        }
    }
    if (shown && !hidden)
        return 1;
    if (hidden && !shown)
        return -1;
    return 2;
}

// The control's flag is true for a hidden cell, hence the negation. Without a control the answer
// is false.
bool YDKExcelEdit::isCellShown(int column, int row, int sheet)
{
    QAxWidget *ocx = control();
    return ocx && !ocx->dynamicCall("GetCellShowHide(int, int, int)", column, row, sheet).toBool();
}

void YDKExcelEdit::showFormulaWizard()
{
    QAxWidget *ocx = control();
    if (!ocx)
        return;
    YDKEditRecords::write(QStringLiteral("公式"));
    const CurrentCell cell = currentCell(ocx);
    ocx->dynamicCall("FormulaWizard(int, int)", cell.column, cell.row);
}

// Prepares the user font and then opens the picker. The order matters: the folder must exist
// before the files are copied, and the font must be at its target before the registry names it and
// useEudcFont loads it.
void YDKExcelEdit::insertEudcSymbol()
{
    if (!control())
        return;
    YDKEditRecords::write(QStringLiteral("符号"));
    platform::RegistryValue value;
    if (platform::registryQueryValue(platform::RegistryRoot::CurrentUser, kEudcKey, kEudcValue, &value)
            != platform::REG_SUCCESS
        || value.type != platform::RegistryType::String)
        value = platform::RegistryValue();
    const QString folder = programFile(QStringLiteral("translations"));
    QDir().mkpath(folder);
    const QString target = folder + QStringLiteral("/YDK.tte");
    // QFile::copy never overwrites: a working copy the user has is kept.
    if (!QFileInfo::exists(target))
        QFile::copy(programFile(QStringLiteral("YDK.tte")), target);
    if (!QFileInfo::exists(folder + QStringLiteral("/YDK.euf")))
        QFile::copy(programFile(QStringLiteral("YDK.euf")), folder + QStringLiteral("/YDK.euf"));
    // The registry is written only when it names another path, so later calls leave it untouched.
    if (QString::fromStdString(value.string) != target) {
        platform::RegistryValue written;
        written.string = target.toStdString();
        platform::registrySetValue(platform::RegistryRoot::CurrentUser, kEudcKey, kEudcValue, written);
    }
    platform::useEudcFont(target);
    // showSpecialCharDialog only builds the picker and connects it; opening is done here. Later
    // calls reuse the same one.
    if (!m_specialCharPopup)
        showSpecialCharDialog();
    m_specialCharPopup->open();
}

void YDKExcelEdit::showSpecialCharDialog()
{
    m_specialCharPopup = new YDKSpecialCharPopup(this, nullptr, YDKSpecialCharPopup::KeepButtonEnabled);
    m_specialCharPopup->setKeepPicker(true);
    m_specialCharPopup->setRightEdgePlacement(true);
    connect(m_specialCharPopup, &YDKSpecialCharPopup::speChar, this, &YDKExcelEdit::insertSpeChar);
}

void YDKExcelEdit::insertSpeChar(const QString &character)
{
    QAxWidget *ocx = control();
    if (!ocx)
        return;
    YDKEditRecords::write(QStringLiteral("特殊字符"));
    const CurrentCell cell = currentCell(ocx);
    if (inputMode(ocx, cell) == kLocked)
        return;
    const QString text
        = ocx->dynamicCall("GetCellString2(int, int, int)", cell.column, cell.row, cell.sheet).toString();
    // Appends to the end of the text: "ab" with "c" becomes "abc". The explicit QString gives the
    // call a finished string, even where + yields a string builder expression.
    ocx->dynamicCall(
        "SetCellString(int, int, int, QString)", cell.column, cell.row, cell.sheet, QString(text + character));
}

void YDKExcelEdit::showInsertImageWidget()
{
    QAxWidget *ocx = control();
    if (!ocx || inputMode(ocx, currentCell(ocx)) == kLocked)
        return;
    YDKDialog dialog(false, nullptr);
    dialog.setFixedSize(510, 380);
    // The flags are passed along because setParent with a parent alone would turn the dialog into
    // an embedded child widget.
    dialog.setParent(parentWidget(), dialog.windowFlags());
    dialog.setWindowFlags(dialog.windowFlags() | Qt::Tool);
    auto *panel = new YDKCellInsertImgWidget(m_excelWidget, nullptr);
    dialog.setContentWidget(panel);
    dialog.setTitle(QStringLiteral("插入图片"));
    connect(panel, &YDKCellInsertImgWidget::closeWidget, &dialog, &QWidget::close);
    dialog.exec();
}
