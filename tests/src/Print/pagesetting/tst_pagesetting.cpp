// The page setup: what it reads from a control, what "确认" sends (a scripted control records
// the calls), the header and footer insert codes, and, over real controls, the page setup of
// the preview writing the table file and rebuilding the pages.
#include "../PrintFixture.h"

#include "AxControl.h"
#include "WhenShown.h"
#include "YDKDialog.h"
#include "YDKMessageBox.h"
#include "YDKPaperWidget.h"
#include "YDKPrintPageSettingDlg.h"
#include "YDKPrintPreviewDlg.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QPrinterInfo>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTextEdit>
#include <QTimer>
#include <QtTest>

using namespace printfixture;

namespace {

// One recorded call: the signature text exactly as the caller passed it, spaces included, and the
// arguments that came with it.
struct Call
{
    QByteArray signature;
    QVariantList args;
};

// A control that answers the page setup's getters from a table and records every other call.
class ScriptedControl : public AxControl
{
public:
    // Both containers are static because the control object is created inside the QAxWidget by a
    // factory and the tests never hold a pointer to it. The state is therefore shared by all
    // tests, and init() resets it before each one.
    static QMap<QByteArray, QVariant> answers; // by the signature's name, e.g. "PrintGetHeader"
    static QVector<Call> calls;
    QVariant invoke(const char *signature, QVariantList &args) override
    {
        // The method name is the part before the bracket: "PrintGetHeader()" looks up
        // "PrintGetHeader".
        QByteArray name(signature);
        name = name.left(name.indexOf('('));
        // The margin getter is one method with an index argument, so the index becomes part of the
        // key: a call with 2 is answered from "PrintGetMargin2", the right margin.
        if (name == "PrintGetMargin")
            return answers.value(name + QByteArray::number(args.value(0).toInt()));
        // GetPrinter is a getter without the common prefix, so it is named here. Getters are not
        // recorded, and one with no entry in the table returns an invalid QVariant.
        if (name.startsWith("PrintGet") || name == "GetPrinter")
            return answers.value(name);
        // Invalid variants are left out, because the tests compare the recorded list with the
        // expected one in length as well as in values.
        QVariantList given;
        for (const QVariant &v : args) {
            if (v.isValid())
                given.append(v);
        }
        calls.append({signature, given});
        return 1;
    }
};
QMap<QByteArray, QVariant> ScriptedControl::answers;
QVector<Call> ScriptedControl::calls;
const QString kScriptedId = QStringLiteral("5A1E0000-0000-4000-8000-0000000000D2");

// Returns the arguments of the first call with exactly this signature. After a second confirm it
// would still give the arguments of the first, unless the calls were cleared in between. A
// signature that differs by a single space does not match.
QVariantList argsOf(const QByteArray &signature)
{
    for (const Call &c : ScriptedControl::calls) {
        if (c.signature == signature)
            return c.args;
    }
    // The marker keeps a call that was never made apart from one made without arguments, and it
    // shows up readably in the failure message.
    return {QStringLiteral("<not called>")};
}

int callCount(const QByteArray &signature)
{
    int n = 0;
    for (const Call &c : ScriptedControl::calls)
        n += c.signature == signature;
    return n;
}

// Finds a widget by object name at any depth below w. It gives nullptr when the name or the type
// does not match, and the callers use the result unchecked, so renaming a widget in the dialog
// means changing the name here too.
template<typename T> T *child(QWidget *w, const char *name)
{
    return w->findChild<T *>(QString::fromLatin1(name));
}

// Key presses carrying each character, as a keyboard (or an input method) types them.
void type(QWidget *w, const QString &text)
{
    // The key code is unknown and only the text carries the character, so characters with no key
    // of their own, such as 页, can be typed too. The events go straight to w, whichever widget has
    // the focus.
    for (const QChar ch : text) {
        QTest::sendKeyEvent(QTest::Press, w, Qt::Key_unknown, QString(ch), Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Release, w, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    }
}

// Sends the focus event directly, because real keyboard focus needs a shown, active window and the
// tests using this helper never show the dialog. The editor left behind gets no FocusOut.
void focus(QTextEdit *editor)
{
    QFocusEvent in(QEvent::FocusIn);
    QApplication::sendEvent(editor, &in);
}

// Standard answers: margins 200, 150, 100, 150 (left, top, right, bottom), portrait, no printer.
void resetAnswers()
{
    // The whole table is replaced, not just updated, so an answer changed by one test cannot reach
    // the next. Margins are in tenths of a millimetre, and "||" is three empty parts.
    ScriptedControl::calls.clear();
    ScriptedControl::answers = {{"PrintGetMargin0", 200}, {"PrintGetMargin1", 150}, {"PrintGetMargin2", 100},
        {"PrintGetMargin3", 150}, {"PrintGetHeader", "||"}, {"PrintGetFooter", "||"}, {"PrintGetHAlign", 0},
        {"PrintGetVAlign", 0}, {"PrintGetOrient", 0}, {"GetPrinter", ""}};
}

} // namespace

// The tests use two kinds of control. Those going through open() run against the scripted one and
// check the calls that were sent; the others use the table's own control and check the settings,
// files and pages that result. A slot ending in _data supplies the rows for the slot of the same
// name.
class tst_PageSetting : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void margins_data();
    void margins();
    void headerAndFooter_data();
    void headerAndFooter();
    void options_data();
    void options();
    void insertCodes();
    void insertChecksFollowTheEditor();
    void typedTextReplacesThePlaceholder_data();
    void typedTextReplacesThePlaceholder();
    void reopenedKeepsWhatWasConfirmed();
    void printerWithoutInstalledPrinters_data();
    void printerWithoutInstalledPrinters();
    void fromThePreview();
    void typedHeaderAndFooterPrintAsTyped();
    void previewSettingAction();
    void zoomKeptWhenPagesRebuilt();

private:
    // One scripted control serves every dialog made by open(). The dialogs get it as a plain
    // pointer, so it has to outlive them.
    std::unique_ptr<QAxWidget> m_control;
    std::unique_ptr<YDKPrintPageSettingDlg> open();
    // Receives the PDF files that printing produces. Tests that count files depend on what earlier
    // tests left in it.
    QTemporaryDir m_pdf;
};

// The scripted id must be registered before the QAxWidget is created from it, since the factory
// supplies the object that answers its calls.
void tst_PageSetting::initTestCase()
{
    CellControl::registerControl();
    QAxWidget::registerControl(kScriptedId, [](QAxWidget *) { return new ScriptedControl; });
    m_control = std::make_unique<QAxWidget>(kScriptedId);
    CellControl::setPrintPdfFolder(m_pdf.path());
}

// The folder is a static setting of CellControl, so it is taken back before m_pdf is destroyed and
// deletes the directory.
void tst_PageSetting::cleanupTestCase()
{
    CellControl::setPrintPdfFolder(QString());
}

// QtTest calls this before every test function and again for every data row, so each row starts
// from the standard answers with no recorded calls.
void tst_PageSetting::init()
{
    resetAnswers();
}

// The dialog is filled from the control while it is constructed, so a test has to change the
// answers before calling this.
std::unique_ptr<YDKPrintPageSettingDlg> tst_PageSetting::open()
{
    return std::make_unique<YDKPrintPageSettingDlg>(nullptr, m_control.get(), nullptr);
}

// The control is read as left, top, right, bottom but written as top, left, bottom, right. In the
// first row 155, 150, 100, 93 is read, shown as 15.5, 15, 10, 9.3 and written as 150, 155, 93,
// 100; four different values make any swapped pair visible.
void tst_PageSetting::margins_data()
{
    QTest::addColumn<QVector<int>>("tenths"); // left, top, right, bottom as the control holds them
    QTest::addColumn<QVector<double>>("shown"); // left, top, right, bottom in the spin boxes, mm
    QTest::addColumn<QVariantList>("written"); // top, left, bottom, right

    QTest::newRow("155 tenths shows 15.5, written back unchanged")
        << QVector<int> {155, 150, 100, 93} << QVector<double> {15.5, 15, 10, 9.3} << QVariantList {150, 155, 93, 100};
    // 6000 tenths would be 600 mm, but the spin box shows 500, so confirming writes 5000 even
    // though the user changed nothing.
    QTest::newRow("above 5000 shows 500") << QVector<int> {6000, 150, 100, 150} << QVector<double> {500, 15, 10, 15}
                                          << QVariantList {150, 5000, 150, 100};
    QTest::newRow("200, 150, 100, 150 unchanged")
        << QVector<int> {200, 150, 100, 150} << QVector<double> {20, 15, 10, 15} << QVariantList {150, 200, 150, 100};
}

void tst_PageSetting::margins()
{
    QFETCH(QVector<int>, tenths);
    QFETCH(QVector<double>, shown);
    QFETCH(QVariantList, written);

    for (int k = 0; k < 4; ++k)
        ScriptedControl::answers["PrintGetMargin" + QByteArray::number(k)] = tenths[k];
    YDKMessageBoxScript boxes;
    auto dialog = open();
    // The names follow the control's index order 0 to 3, so names[k], tenths[k] and shown[k] all
    // refer to the same margin.
    const char *names[4] = {"leftMarginSpinBox", "topMarginSpinBox", "rightMarginSpinBox", "bottomMarginSpinBox"};
    for (int k = 0; k < 4; ++k)
        QCOMPARE(child<QDoubleSpinBox>(dialog.get(), names[k])->value(), shown[k]);
    dialog->doConfirm();
    QCOMPARE(argsOf("PrintSetMargin(int, int, int, int)"), written);
    QCOMPARE(boxes.texts(), QStringList {"设定成功"});
}

void tst_PageSetting::headerAndFooter_data()
{
    QTest::addColumn<QString>("header");
    QTest::addColumn<QStringList>("editors"); // plain texts of the three header editors
    QTest::addColumn<QVariantList>("sent");

    // An empty part shows its position mark, a line break and 中, in the editor, but is sent as an
    // empty string and not as the mark.
    QTest::newRow("empty middle part") << "页眉左||页眉右" << QStringList {"页眉左", "\n中", "页眉右"}
                                       << QVariantList {"页眉左", "", "页眉右"};
    // The header is used only when it splits into exactly three parts. With two or four none of
    // the text is shown, and confirming sends three empty parts in its place.
    QTest::newRow("two parts leave the placeholders")
        << "a|b" << QStringList {"\n左", "\n中", "\n右"} << QVariantList {"", "", ""};
    QTest::newRow("four parts leave the placeholders")
        << "a|b|c|d" << QStringList {"\n左", "\n中", "\n右"} << QVariantList {"", "", ""};
    // Codes such as &P are shown and sent as they stand; the dialog does not expand them.
    QTest::newRow("all parts") << "第&P页|&N|&D" << QStringList {"第&P页", "&N", "&D"}
                               << QVariantList {"第&P页", "&N", "&D"};
}

void tst_PageSetting::headerAndFooter()
{
    QFETCH(QString, header);
    QFETCH(QStringList, editors);
    QFETCH(QVariantList, sent);

    ScriptedControl::answers["PrintGetHeader"] = header;
    YDKMessageBoxScript boxes;
    auto dialog = open();
    const char *names[3] = {"topLeftHeaderTextEdit", "topMidHeaderTextEdit", "topRightHeaderTextEdit"};
    for (int k = 0; k < 3; ++k)
        QCOMPARE(child<QTextEdit>(dialog.get(), names[k])->toPlainText(), editors[k]);
    dialog->doConfirm();
    QCOMPARE(argsOf("PrintSetHead(string, string, string)"), sent);
    // Six untouched editors: the footer sends three empty parts.
    QCOMPARE(argsOf("PrintSetFoot(string, string,string)"), (QVariantList {"", "", ""}));
}

// Each row lists the clicks that differ from the dialog as opened. In "para" the first number is
// the cell lines and the second the single colour, both on at opening; "align" is horizontal, then
// vertical.
void tst_PageSetting::options_data()
{
    QTest::addColumn<QStringList>("toggled"); // check boxes and radios clicked before "确认"
    QTest::addColumn<QVariantList>("para");
    QTest::addColumn<int>("para1Calls");
    QTest::addColumn<QVariantList>("align");
    QTest::addColumn<QVariantList>("orient");

    QTest::newRow("as opened") << QStringList() << QVariantList {1, 1, 0, 0} << 1 << QVariantList {0, 0}
                               << QVariantList {0};
    // This box is checked at opening, so one click clears it. The setting is then expressed by
    // leaving out the PrintPara1 call, not by sending another value.
    QTest::newRow("background pictures clear: no PrintPara1")
        << QStringList {"printBackImgCheckBox"} << QVariantList {1, 1, 0, 0} << 0 << QVariantList {0, 0}
        << QVariantList {0};
    QTest::newRow("no lines, no single colour")
        << QStringList {"printCellLineCheckBox", "singleColorCheckBox"} << QVariantList {0, 0, 0, 0} << 1
        << QVariantList {0, 0} << QVariantList {0};
    QTest::newRow("only 垂直居中") << QStringList {"vAlignCheckBox"} << QVariantList {1, 1, 0, 0} << 1
                                   << QVariantList {0, 1} << QVariantList {0};
    QTest::newRow("landscape") << QStringList {"hPrintradioButton"} << QVariantList {1, 1, 0, 0} << 1
                               << QVariantList {0, 0} << QVariantList {1};
}

void tst_PageSetting::options()
{
    QFETCH(QStringList, toggled);
    QFETCH(QVariantList, para);
    QFETCH(int, para1Calls);
    QFETCH(QVariantList, align);
    QFETCH(QVariantList, orient);

    YDKMessageBoxScript boxes;
    auto dialog = open();
    // click() toggles a check box, so the result depends on its state at opening. Looking the
    // widget up as QAbstractButton covers check boxes and radio buttons alike.
    for (const QString &name : toggled)
        dialog->findChild<QAbstractButton *>(name)->click();
    dialog->doConfirm();
    QCOMPARE(argsOf("PrintPara(int, int, int, int)"), para);
    QCOMPARE(callCount("PrintPara1(int, int)"), para1Calls);
    // Without the call argsOf() would return its marker and the comparison would fail, so the
    // arguments are checked only where a call is expected.
    if (para1Calls)
        QCOMPARE(argsOf("PrintPara1(int, int)"), (QVariantList {1, 0}));
    // This signature names no parameters, yet two arguments travel with the call. The string must
    // match the one the dialog uses, not the argument list.
    QCOMPARE(argsOf("PrintSetAlign()"), align);
    QCOMPARE(argsOf("PrintSetOrient(int)"), orient);
}

void tst_PageSetting::insertCodes()
{
    YDKMessageBoxScript boxes;
    auto dialog = open();
    QTextEdit *left = child<QTextEdit>(dialog.get(), "topLeftHeaderTextEdit");
    QCheckBox *pageNum = child<QCheckBox>(dialog.get(), "setPageNum");
    // Before any editor has had the focus, the codes go to the left header.
    QCOMPARE(dialog->currentEditor(), left);

    // Checking on the untouched editor replaces its placeholder.
    pageNum->setChecked(true);
    // The plain text keeps a leading line break from the placeholder, but the confirm below sends
    // the code without it.
    QCOMPARE(left->toPlainText(), QStringLiteral("\n第&P页"));
    dialog->doConfirm();
    QCOMPARE(argsOf("PrintSetHead(string, string, string)"), (QVariantList {"第&P页", "", ""}));

    // Checking again when the code is there changes nothing but the cursor.
    left->setPlainText(QStringLiteral("第&P页 and 第&P页"));
    // With signals blocked the box is cleared without removing the codes from the text. The next
    // setChecked(true) is then a real change that meets a text already holding the code; on a box
    // still checked it would emit nothing.
    pageNum->blockSignals(true);
    pageNum->setChecked(false);
    pageNum->blockSignals(false);
    // Starting from the beginning makes the atEnd() check below prove that the cursor was moved.
    left->moveCursor(QTextCursor::Start);
    pageNum->setChecked(true);
    QCOMPARE(left->toPlainText(), QStringLiteral("第&P页 and 第&P页"));
    QVERIFY(left->textCursor().atEnd());

    // Unchecking removes every occurrence.
    pageNum->setChecked(false);
    QCOMPARE(left->toPlainText(), QStringLiteral(" and "));

    // The other codes, each into the editor with focus.
    QTextEdit *right = child<QTextEdit>(dialog.get(), "bottomRightFooterTextEdit");
    focus(right);
    QCOMPARE(dialog->currentEditor(), right);
    // Each code is added after the one before, so the order of this list gives the expected text:
    // &T, &D, 总页数&S, &N.
    for (const char *name : {"setTime", "setDate", "setPageCount", "setTableName"})
        child<QCheckBox>(dialog.get(), name)->setChecked(true);
    QCOMPARE(right->toPlainText(), QStringLiteral("\n&T&D总页数&S&N"));
    // The left header no longer has the focus and must not receive any of these codes.
    QCOMPARE(left->toPlainText(), QStringLiteral(" and "));
}

void tst_PageSetting::insertChecksFollowTheEditor()
{
    ScriptedControl::answers["PrintGetHeader"] = QStringLiteral("&D||");
    auto dialog = open();
    QTextEdit *left = child<QTextEdit>(dialog.get(), "topLeftHeaderTextEdit");
    QTextEdit *mid = child<QTextEdit>(dialog.get(), "topMidHeaderTextEdit");
    QCheckBox *date = child<QCheckBox>(dialog.get(), "setDate");

    // Right after opening the boxes are clear, though the left header holds a code.
    QVERIFY(!date->isChecked());
    focus(left);
    QVERIFY(!date->isChecked()); // still the current editor: nothing to follow
    // Only a change of editor updates the boxes, so the focus goes to the middle first and then
    // back to the left.
    focus(mid);
    focus(left);
    QVERIFY(date->isChecked());
    focus(mid);
    QVERIFY(!date->isChecked());
    // Following the editor sets and clears the date box, but that must not act like a user's
    // click: the left header keeps its &D and the middle one gains none.
    QCOMPARE(left->toPlainText(), QStringLiteral("&D"));
    QCOMPARE(mid->toPlainText(), QStringLiteral("\n中"));
}

void tst_PageSetting::typedTextReplacesThePlaceholder_data()
{
    QTest::addColumn<int>("cursor"); // where the user's typing goes: 0 start, 1 end, 2 over everything
    QTest::addColumn<QString>("typed");

    QTest::newRow("typed after the mark") << 1 << QStringLiteral("Header-L");
    QTest::newRow("typed before the mark") << 0 << QStringLiteral("示范页脚 第1页");
    // The typed 中 is itself the character the middle header editor shows as its mark, so typed
    // text cannot be told from a mark by its characters alone.
    QTest::newRow("typed over the mark") << 2 << QStringLiteral("中");
}

// A header or footer typed into an untouched editor prints exactly as typed: the grey position
// mark never becomes part of it, and untouched editors send nothing.
void tst_PageSetting::typedTextReplacesThePlaceholder()
{
    QFETCH(int, cursor);
    QFETCH(QString, typed);
    YDKMessageBoxScript boxes;
    auto dialog = open();
    // A widget takes the focus only when it is visible, so the dialog is shown and its third tab
    // selected before setFocus() is called on the editors.
    dialog->show();
    child<QTabWidget>(dialog.get(), "tabWidget")->setCurrentIndex(2);
    QTextEdit *editors[2] = {child<QTextEdit>(dialog.get(), "topLeftHeaderTextEdit"),
        child<QTextEdit>(dialog.get(), "bottomMidFooterTextEdit")};
    for (QTextEdit *editor : editors) {
        editor->setFocus();
        if (cursor == 1)
            editor->moveCursor(QTextCursor::End);
        else if (cursor == 2)
            editor->selectAll();
        else
            editor->moveCursor(QTextCursor::Start);
        type(editor, typed);
    }
    dialog->doConfirm();
    QCOMPARE(argsOf("PrintSetHead(string, string, string)"), (QVariantList {typed, "", ""}));
    QCOMPARE(argsOf("PrintSetFoot(string, string,string)"), (QVariantList {"", typed, ""}));
    // Only contains() is checked, since the editor's text may hold more than was sent, such as a
    // line break.
    QVERIFY(editors[0]->toPlainText().contains(typed));
    // Confirming sends an empty part for an untouched editor but leaves its mark on screen.
    QCOMPARE(child<QTextEdit>(dialog.get(), "topRightHeaderTextEdit")->toPlainText(), QStringLiteral("\n右"));
}

// Over the table's own control: what was confirmed is what the dialog shows when opened again,
// and confirming an unrelated change keeps it (single colour off, margins to a tenth of a mm).
void tst_PageSetting::reopenedKeepsWhatWasConfirmed()
{
    CellWorkbook book = markedBook(1);
    // 93 tenths is 9.3 mm, which has no exact binary value. The comparisons after each confirm
    // would catch a conversion that came out at 92.
    book.print.margins[0] = 93;
    auto control = newControl(book);
    YDKMessageBoxScript boxes;
    {
        // Each dialog lives in its own block, so the second one can know the settings only from
        // the control.
        YDKPrintPageSettingDlg dialog(nullptr, control.get(), nullptr);
        QCOMPARE(child<QDoubleSpinBox>(&dialog, "leftMarginSpinBox")->value(), 9.3);
        QVERIFY(child<QCheckBox>(&dialog, "singleColorCheckBox")->isChecked());
        child<QCheckBox>(&dialog, "singleColorCheckBox")->click();
        child<QDoubleSpinBox>(&dialog, "topMarginSpinBox")->setValue(12.7);
        child<QPushButton>(&dialog, "confirmButton")->click();
    }
    QCOMPARE(cellOf(control.get())->workbook().print.para[1], 0);
    QCOMPARE(cellOf(control.get())->workbook().print.margins[1], 127);
    {
        YDKPrintPageSettingDlg dialog(nullptr, control.get(), nullptr);
        QVERIFY(!child<QCheckBox>(&dialog, "singleColorCheckBox")->isChecked());
        QVERIFY(child<QCheckBox>(&dialog, "printCellLineCheckBox")->isChecked());
        QCOMPARE(child<QDoubleSpinBox>(&dialog, "leftMarginSpinBox")->value(), 9.3);
        QCOMPARE(child<QDoubleSpinBox>(&dialog, "topMarginSpinBox")->value(), 12.7);
        child<QRadioButton>(&dialog, "hPrintradioButton")->click();
        child<QPushButton>(&dialog, "confirmButton")->click();
    }
    const CellPrintSettings kept = cellOf(control.get())->workbook().print;
    // Only the orientation was changed this time, but a confirm writes the other settings as well.
    // Any value the dialog failed to read at opening would be overwritten here.
    QCOMPARE(kept.orient, 1);
    QCOMPARE(kept.para[1], 0);
    QCOMPARE(kept.margins[0], 93);
    QCOMPARE(kept.margins[1], 127);
    QCOMPARE(kept.margins[2], kMarkedMargins[2]);
    QCOMPARE(kept.margins[3], kMarkedMargins[3]);
}

void tst_PageSetting::printerWithoutInstalledPrinters_data()
{
    QTest::addColumn<QString>("controlPrinter");
    QTest::addColumn<QString>("shown");

    QTest::newRow("control names no printer") << QString() << QPrinterInfo::defaultPrinterName();
    QTest::newRow("control names one") << "办公室打印机"
                                       << "办公室打印机";
}

void tst_PageSetting::printerWithoutInstalledPrinters()
{
    QFETCH(QString, controlPrinter);
    QFETCH(QString, shown);
    // The empty lists checked below exist only on a machine with no printer, so elsewhere the row
    // is skipped.
    if (!QPrinterInfo::availablePrinterNames().isEmpty())
        QSKIP("printers are installed here");

    ScriptedControl::answers["GetPrinter"] = controlPrinter;
    YDKMessageBoxScript boxes;
    auto dialog = open();
    auto *printers = child<QComboBox>(dialog.get(), "printersComboBox");
    auto *papers = child<QComboBox>(dialog.get(), "paperSizeComboBox");
    // The combo box has no items and still shows a name: it stands as edit text, which is also
    // what the confirm sends.
    QCOMPARE(printers->count(), 0);
    QCOMPARE(printers->currentText(), shown);
    QCOMPARE(papers->count(), 0);
    QCOMPARE(papers->currentText(), QStringLiteral("A4"));
    dialog->doConfirm();
    QCOMPARE(argsOf("SetPrinter(GString)"), QVariantList {shown});
}

void tst_PageSetting::fromThePreview()
{
    Table table(markedBook(2));
    YDKPrintPreviewDlg preview(table.path(), table.cacheFolder(), table.source(), nullptr);
    // Switched on after the preview is built, so the log begins with the calls made for the page
    // setup.
    table.sourceCell()->setCallLogEnabled(true);
    YDKMessageBoxScript boxes;
    // Here the dialog gets the preview instead of a control, so confirming has to reach the source
    // table, the files on disk and the preview's pages.
    YDKPrintPageSettingDlg setting(&preview, nullptr, nullptr);
    child<QCheckBox>(&setting, "printCellLineCheckBox")->setChecked(false);
    child<QDoubleSpinBox>(&setting, "leftMarginSpinBox")->setValue(30);
    child<QRadioButton>(&setting, "hPrintradioButton")->setChecked(true);
    child<QComboBox>(&setting, "printersComboBox")->setCurrentText(QStringLiteral("办公室打印机"));
    QTextEdit *left = child<QTextEdit>(&setting, "topLeftHeaderTextEdit");
    left->setPlainText(QStringLiteral("工程名称"));
    setting.doConfirm();

    QCOMPARE(boxes.texts(), QStringList {"设定成功"});
    QStringList sent;
    for (const CellControl::CallRecord &call : table.sourceCell()->callLog())
        sent.append(QString::fromLatin1(call.signature.left(call.signature.indexOf('('))));
    // The order at the end matters: SaveFile and CloseFile must be the last two calls, or a
    // setting sent later would be missing from the file. The size test comes first because
    // sent.at(size - 2) needs two entries.
    QVERIFY2(sent.contains(QStringLiteral("PrintPara")) && sent.contains(QStringLiteral("SetPrinter"))
            && sent.contains(QStringLiteral("PrintSetMargin")) && sent.size() >= 2
            && sent.at(sent.size() - 2) == QLatin1String("SaveFile") && sent.last() == QLatin1String("CloseFile"),
        qPrintable(sent.join(QLatin1Char(' '))));

    // The table file and its cache copy carry every setting, read back with a fresh control.
    const CellPrintSettings saved = fileWorkbook(table.path()).print;
    QCOMPARE(fileBytes(table.cachePath()), fileBytes(table.path()));
    // 30 mm in the spin box is stored as 300 tenths.
    QCOMPARE(saved.margins[0], 300);
    QCOMPARE(saved.orient, 1);
    QCOMPARE(saved.header[0], QStringLiteral("工程名称"));
    QCOMPARE(saved.para[0], 0); // no grid lines
    QCOMPARE(saved.para[1], 1); // single colour
    QCOMPARE(saved.printer, QStringLiteral("办公室打印机"));

    // Rebuilt pages, and a print and a new preview afterwards keep the choices.
    QCOMPARE(preview.paperWidgets().size(), 2);
    // Landscape swaps the sides of the page, which is 850 by 1190 in portrait.
    QCOMPARE(preview.paperWidgets().first()->minimumSize(), QSize(1190, 850));
    QCOMPARE(cellOf(preview.previewControl())->workbook().print.para[0], 0);
    QCOMPARE(cellOf(preview.previewControl())->workbook().print.printer, QStringLiteral("办公室打印机"));
    preview.doPrint(false);
    // One file for each of the two pages. The count holds because no test declared before this one
    // prints into the folder.
    QCOMPARE(QDir(m_pdf.path()).entryList({QStringLiteral("print-*.pdf")}).size(), 2);
    // A second preview built from the same path shows that the choices come from the saved file
    // and not from the first preview's memory.
    YDKPrintPreviewDlg again(table.path(), table.cacheFolder(), table.source(), nullptr);
    QCOMPARE(cellOf(again.previewControl())->workbook().print.para[0], 0);
    QCOMPARE(cellOf(again.previewControl())->workbook().print.printer, QStringLiteral("办公室打印机"));
}

// Typed into the page setup of the preview, the header and footer are on the printed page
// exactly as typed, in the margins above and below the cells.
void tst_PageSetting::typedHeaderAndFooterPrintAsTyped()
{
    // The folder may still hold files from an earlier print. It is emptied and created again under
    // the same path, which CellControl was given once at the start, so the one file counted below
    // belongs to this print.
    QDir(m_pdf.path()).removeRecursively();
    QDir().mkpath(m_pdf.path());
    Table table(markedBook(1));
    YDKPrintPreviewDlg preview(table.path(), table.cacheFolder(), table.source(), nullptr);
    YDKMessageBoxScript boxes;
    {
        YDKPrintPageSettingDlg setting(&preview, nullptr, nullptr);
        setting.show();
        child<QTabWidget>(&setting, "tabWidget")->setCurrentIndex(2);
        QTextEdit *left = child<QTextEdit>(&setting, "topLeftHeaderTextEdit");
        left->moveCursor(QTextCursor::End);
        type(left, QStringLiteral("Header-L"));
        QTextEdit *mid = child<QTextEdit>(&setting, "bottomMidFooterTextEdit");
        mid->moveCursor(QTextCursor::End);
        type(mid, QStringLiteral("Footer-M"));
        child<QPushButton>(&setting, "confirmButton")->click();
    }
    preview.doPrint(false);
    const QStringList files = QDir(m_pdf.path()).entryList({QStringLiteral("print-*.pdf")}, QDir::Files);
    QCOMPARE(files.size(), 1);
    QProcess text;
    // Needs pdftotext on the search path; if it cannot be started, waitForFinished() returns false
    // and the test fails. "-layout" keeps the lines in their order on the page, and "-" writes
    // them to standard output.
    text.start(QStringLiteral("pdftotext"),
        {QStringLiteral("-layout"), m_pdf.path() + QLatin1Char('/') + files.first(), QStringLiteral("-")});
    QVERIFY(text.waitForFinished(10000));
    const QStringList lines = QString::fromUtf8(text.readAllStandardOutput()).split(QLatin1Char('\n'));
    QStringList printed;
    for (const QString &line : lines) {
        // The layout mode pads with spaces and blank lines, so both are dropped before the first
        // and last lines are compared.
        if (!line.trimmed().isEmpty())
            printed.append(line.trimmed());
    }
    // Three lines are the least for a header, some cell text and a footer; this also keeps first()
    // and last() off an empty list.
    QVERIFY(printed.size() >= 3);
    QCOMPARE(printed.first(), QStringLiteral("Header-L"));
    QCOMPARE(printed.last(), QStringLiteral("Footer-M"));
}

void tst_PageSetting::previewSettingAction()
{
    Table table(markedBook(2));
    YDKPrintPreviewDlg preview(table.path(), table.cacheFolder(), table.source(), nullptr);
    YDKMessageBoxScript boxes;
    QSize size;
    // The page setup runs modally; press "确认" in it, then close it.
    WhenShown shown(WhenShown::windowWith<YDKPrintPageSettingDlg>(), [&](QWidget *window) {
        auto *dialog = qobject_cast<YDKDialog *>(window);
        QVERIFY(dialog);
        // The page setup sits inside a YDKDialog window, and the size recorded next is that of the
        // outer window.
        auto *setting = dialog->findChild<YDKPrintPageSettingDlg *>();
        size = dialog->size();
        child<QRadioButton>(setting, "hPrintradioButton")->setChecked(true);
        child<QPushButton>(setting, "confirmButton")->click();
        // Confirming leaves the window open, so it is closed here; otherwise trigger() below would
        // not return.
        setting->doCancel();
    });
    QAction *setting = nullptr;
    for (QAction *a : preview.findChildren<QAction *>()) {
        if (a->text() == QStringLiteral("设置"))
            setting = a;
    }
    QVERIFY(setting);
    // trigger() blocks while the window is open, so the handler that works the dialog has to be
    // set up before it.
    setting->trigger();
    // Proves that the handler met the window; otherwise the steps inside it would simply not have
    // run.
    QVERIFY(shown.seen());
    QCOMPARE(size, QSize(760, 400));
    QCOMPARE(boxes.texts(), QStringList {"设定成功"});
    QCOMPARE(fileWorkbook(table.path()).print.orient, 1);
    QCOMPARE(preview.paperWidgets().first()->minimumSize(), QSize(1190, 850));
}

// At 80 %, a page setting changed from the preview's 设置 rebuilds the pages: they show at 80 %
// still, as the zoom box says.
void tst_PageSetting::zoomKeptWhenPagesRebuilt()
{
    Table table(markedBook(2));
    YDKPrintPreviewDlg preview(table.path(), table.cacheFolder(), table.source(), nullptr);
    YDKMessageBoxScript boxes;
    const QSize full = preview.paperWidgets().first()->minimumSize();
    QCOMPARE(full, QSize(850, 1190));
    // One step down in the zoom box goes from 100% to 80%, which turns 850 by 1190 into 680 by
    // 952.
    QTest::keyClick(preview.zoomBox(), Qt::Key_Down);
    QCOMPARE(preview.zoomText(), QStringLiteral("80%"));
    QCOMPARE(preview.paperWidgets().first()->minimumSize(), QSize(680, 952));
    WhenShown shown(WhenShown::windowWith<YDKPrintPageSettingDlg>(), [&](QWidget *window) {
        auto *setting = window->findChild<YDKPrintPageSettingDlg *>();
        QVERIFY(setting);
        child<QRadioButton>(setting, "hPrintradioButton")->setChecked(true);
        child<QPushButton>(setting, "confirmButton")->click();
        setting->doCancel();
    });
    for (QAction *a : preview.findChildren<QAction *>()) {
        if (a->text() == QStringLiteral("设置"))
            a->trigger();
    }
    QVERIFY(shown.seen());
    QCOMPARE(boxes.texts(), QStringList {"设定成功"});
    QCOMPARE(preview.zoomText(), QStringLiteral("80%"));
    QCOMPARE(preview.paperWidgets().size(), 2);
    // The rebuilt pages must have both changes at once: the sides swapped to 1190 by 850, then
    // scaled by 0.8 to 952 by 680.
    for (YDKPaperWidget *paper : preview.paperWidgets())
        QCOMPARE(paper->minimumSize(), QSize(952, 680)); // landscape, at 80 %
}

// The class with Q_OBJECT is defined in this .cpp, so the moc output has to be included here,
// after the class.
QTEST_MAIN(tst_PageSetting)
#include "tst_pagesetting.moc"
