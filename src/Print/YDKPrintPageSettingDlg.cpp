/*
 * Builds a three-tab page setup form, fills it from one spreadsheet control and writes the form
 * back when the confirm button is clicked. Until then edits stay in the form's widgets. Each
 * header and footer part is an editor that starts with a grey position mark, flagged by a property
 * on the editor; the first change takes out mark and flag, and an editor still flagged is read as
 * empty. The insert boxes act on the editor that last took focus, starting with the left header.
 * From a preview, confirming also has the settings copied back and the pages rebuilt.
 */
#include "YDKPrintPageSettingDlg.h"
#include "YDKPrintForm_p.h"

#include "GFontListEx.h"
#include "QAxWidget.h"
#include "RVNCustomLineEdit.h"
#include "YDKCustomComboBox.h"
#include "YDKMessageBox.h"
#include "YDKPrintPreviewDlg.h"
#include "YDKSharedConstants.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QSpinBox>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {

// The insert boxes look for the whole text, words included: a header with a bare "&P" leaves the
// page number box clear, and "第&P页" is taken out as one piece. Changing one of these strings
// leaves headers stored with the former text unrecognised.
const QString kPageNumCode = QStringLiteral("第&P页");
const QString kTimeCode = QStringLiteral("&T");
const QString kDateCode = QStringLiteral("&D");
const QString kPageCountCode = QStringLiteral("总页数&S");
const QString kTableNameCode = QStringLiteral("&N");

// What an untouched editor holds: an empty paragraph and the grey position mark.
const QString kPlaceholders[3] = {QStringLiteral("\n左"), QStringLiteral("\n中"), QStringLiteral("\n右")};

// Compares the full text, line break included: "\n左" matches, while "左" alone or "\n左x" does not.
bool isPlaceholder(const QString &text)
{
    return std::find(std::begin(kPlaceholders), std::end(kPlaceholders), text) != std::end(kPlaceholders);
}

// Set on an editor while it shows its grey position mark and nothing the user typed.
const char *const kShowsPlaceholder = "showsPlaceholder";
// Where the mark lies in an untouched editor: after the empty first paragraph.
constexpr int kMarkPosition = 1;

QLabel *heading(const QString &text, QWidget *parent)
{
    return printform::heading(text, QStringLiteral("QLabel{color: rgb(58, 58, 58)}"), parent);
}

// Millimetres to a tenth, as the control keeps them: a margin of 9.3 mm stays 9.3 mm when
// another setting is confirmed.
QDoubleSpinBox *marginBox(const QString &name, double value, QWidget *parent)
{
    auto *box = new QDoubleSpinBox(parent);
    box->setObjectName(name);
    box->setDecimals(1);
    // The range goes in before the value, because a spin box clamps a value to the range it has at
    // that moment, and its default range ends at 99.99.
    box->setRange(0, 500);
    box->setValue(value);
    box->setMinimumSize(80, 26);
    return box;
}

QRadioButton *radio(const QString &name, const QString &text, bool checked, QWidget *parent)
{
    auto *button = new QRadioButton(text, parent);
    button->setObjectName(name);
    button->setStyleSheet(kStyleRadioButtonImages);
    button->setChecked(checked);
    return button;
}

} // namespace

// The order matters: the tabs create the widgets, loadSettings fills them, and the signals are
// connected last. The insert slots work on m_current, which stays null until the final line.
YDKPrintPageSettingDlg::YDKPrintPageSettingDlg(YDKPrintPreviewDlg *preview, QAxWidget *control, QWidget *parent)
    : YDKWidget(parent)
    , m_preview(preview)
    , m_control(control)
{
    resize(720, 368);
    setMinimumSize(720, 355);
    setMaximumHeight(368);

    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("tabWidget"));
    m_tabs->setTabPosition(QTabWidget::West);
    m_tabs->setUsesScrollButtons(true);
    m_tabs->setDocumentMode(false);
    m_tabs->setStyleSheet(kStylePrintTabWidget);
    m_tabs->addTab(buildContentTab(), QStringLiteral("打印内容"));
    m_tabs->addTab(buildPrinterTab(), QStringLiteral("打印机"));
    m_tabs->addTab(buildHeaderTab(), QStringLiteral("页眉/页脚"));

    m_confirm = new QPushButton(QStringLiteral("确认"), this);
    m_confirm->setObjectName(QStringLiteral("confirmButton"));
    m_confirm->setStyleSheet(kStyleBlueButton2);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_confirm);
    buttons->addStretch();
    auto *column = new QVBoxLayout(this);
    column->addWidget(m_tabs);
    column->addLayout(buttons);

    loadSettings();

    connect(m_confirm, &QPushButton::clicked, this, &YDKPrintPageSettingDlg::doConfirm);
    connect(m_pageNum, &QCheckBox::stateChanged, this, &YDKPrintPageSettingDlg::setPageNum);
    connect(m_time, &QCheckBox::stateChanged, this, &YDKPrintPageSettingDlg::setTime);
    connect(m_date, &QCheckBox::stateChanged, this, &YDKPrintPageSettingDlg::setDate);
    connect(m_pageCount, &QCheckBox::stateChanged, this, &YDKPrintPageSettingDlg::setPageCount);
    connect(m_tableName, &QCheckBox::stateChanged, this, &YDKPrintPageSettingDlg::setTableName);
    // The filter reports focus changes, which is how m_current follows the user from editor to
    // editor.
    for (QTextEdit *editor : {m_header[0], m_header[1], m_header[2], m_footer[0], m_footer[1], m_footer[2]})
        editor->installEventFilter(this);
    // Gives the insert boxes an editor to work on before the user has clicked into one.
    m_current = m_header[0];
}

YDKPrintPageSettingDlg::~YDKPrintPageSettingDlg() = default;

QWidget *YDKPrintPageSettingDlg::buildContentTab()
{
    // Created without a parent; addTab in the constructor passes the page to the tab widget, which
    // then owns it. The other two pages work the same way.
    auto *tab = new QWidget;
    tab->setObjectName(QStringLiteral("tab"));
    auto *options = heading(QStringLiteral("打印设置"), tab);
    options->setObjectName(QStringLiteral("label_8"));
    m_singleColor
        = printform::checkBox(QStringLiteral("singleColorCheckBox"), QStringLiteral("保留单色打印"), true, tab);
    m_cellLines = printform::checkBox(QStringLiteral("printCellLineCheckBox"), QStringLiteral("打印表格线"), true, tab);
    m_backImage
        = printform::checkBox(QStringLiteral("printBackImgCheckBox"), QStringLiteral("打印表页背景图片"), true, tab);
    auto *margins = heading(QStringLiteral("页边距"), tab);
    margins->setObjectName(QStringLiteral("label_18"));
    // These margins, like the states of the boxes here, are what the form shows when there is no
    // control to read; otherwise loadSettings replaces the margins, centring and orientation.
    m_top = marginBox(QStringLiteral("topMarginSpinBox"), 15, tab);
    m_bottom = marginBox(QStringLiteral("bottomMarginSpinBox"), 15, tab);
    m_left = marginBox(QStringLiteral("leftMarginSpinBox"), 20, tab);
    m_right = marginBox(QStringLiteral("rightMarginSpinBox"), 10, tab);
    m_vAlign = printform::checkBox(QStringLiteral("vAlignCheckBox"), QStringLiteral("垂直居中"), false, tab);
    m_hAlign = printform::checkBox(QStringLiteral("hAlignCheckBox"), QStringLiteral("水平居中"), false, tab);
    // Radio buttons with the same parent exclude each other, so sharing the tab as parent is what
    // keeps landscape and portrait from both being checked.
    m_landscape = radio(QStringLiteral("hPrintradioButton"), QStringLiteral("横向"), false, tab);
    m_portrait = radio(QStringLiteral("vPrintradioButton"), QStringLiteral("纵向"), true, tab);

    auto *grid = new QGridLayout(tab);
    grid->setContentsMargins(20, 15, 20, 15);
    grid->setHorizontalSpacing(12);
    grid->addWidget(options, 0, 0, 1, 4);
    grid->addWidget(m_singleColor, 1, 0, 1, 2);
    grid->addWidget(m_cellLines, 1, 2, 1, 2);
    grid->addWidget(m_backImage, 2, 0, 1, 2);
    grid->addWidget(margins, 3, 0, 1, 4);
    grid->addWidget(new QLabel(QStringLiteral("上边距："), tab), 4, 0, Qt::AlignRight);
    grid->addWidget(m_top, 4, 1);
    grid->addWidget(new QLabel(QStringLiteral("下边距："), tab), 4, 2, Qt::AlignRight);
    grid->addWidget(m_bottom, 4, 3);
    grid->addWidget(new QLabel(QStringLiteral("左边距："), tab), 5, 0, Qt::AlignRight);
    grid->addWidget(m_left, 5, 1);
    grid->addWidget(new QLabel(QStringLiteral("右边距："), tab), 5, 2, Qt::AlignRight);
    grid->addWidget(m_right, 5, 3);
    grid->addWidget(m_vAlign, 6, 0, 1, 2);
    grid->addWidget(m_hAlign, 6, 2, 1, 2);
    grid->addWidget(m_landscape, 7, 0, 1, 2);
    grid->addWidget(m_portrait, 7, 2, 1, 2);
    grid->setColumnStretch(4, 1);
    grid->setRowStretch(8, 1);
    return tab;
}

QWidget *YDKPrintPageSettingDlg::buildPrinterTab()
{
    auto *tab = new QWidget;
    tab->setObjectName(QStringLiteral("tab_2"));
    auto *printer = heading(QStringLiteral("打印机"), tab);
    printer->setObjectName(QStringLiteral("label_12"));
    m_printers = new YDKCustomComboBox(tab);
    m_printers->setObjectName(QStringLiteral("printersComboBox"));
    m_printers->setMinimumSize(232, 26);
    auto *paper = heading(QStringLiteral("纸张"), tab);
    paper->setObjectName(QStringLiteral("label_16"));
    m_papers = new YDKCustomComboBox(tab);
    m_papers->setObjectName(QStringLiteral("paperSizeComboBox"));
    m_papers->setMinimumSize(154, 26);
    m_headSpace = new RVNCustomLineEdit(tab);
    m_headSpace->setObjectName(QStringLiteral("lineEdit_4"));
    m_headSpace->setMinimumSize(154, 26);

    auto *grid = new QGridLayout(tab);
    grid->setContentsMargins(20, 15, 20, 15);
    grid->addWidget(printer, 0, 0, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("选择打印机："), tab), 1, 0);
    grid->addWidget(m_printers, 1, 1, 1, 2);
    grid->addWidget(paper, 2, 0, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("纸张大小：  "), tab), 3, 0);
    grid->addWidget(m_papers, 3, 1);
    grid->addWidget(new QLabel(QStringLiteral("表头留空：  "), tab), 4, 0);
    grid->addWidget(m_headSpace, 4, 1);
    grid->addWidget(new QLabel(QStringLiteral("毫米（mm）"), tab), 4, 2);
    grid->setColumnStretch(3, 1);
    grid->setRowStretch(5, 1);
    return tab;
}

QTextEdit *YDKPrintPageSettingDlg::newEditor(const QString &name, const QString &mark, const QString &colour)
{
    // Has no parent yet: the caller must give it one, as buildHeaderTab does right after creating
    // each pair.
    auto *editor = new QTextEdit;
    editor->setObjectName(name);
    editor->setMinimumSize(182, 66);
    QTextCursor cursor(editor->document());
    QTextBlockFormat centred;
    centred.setAlignment(Qt::AlignHCenter);
    QTextCharFormat plain;
    plain.setFontFamily(QStringLiteral("宋体"));
    plain.setFontPointSize(9);
    cursor.setBlockFormat(centred);
    cursor.setBlockCharFormat(plain);
    QTextCharFormat grey = plain;
    grey.setForeground(QColor(colour));
    // The new block puts a paragraph break at position 0 and the mark at position 1. kPlaceholders
    // and kMarkPosition describe exactly this layout, so all three have to change together.
    cursor.insertBlock(centred, plain);
    cursor.insertText(mark, grey);
    editor->setProperty(kShowsPlaceholder, true);
    // Connected after the mark is in place, so that inserting the mark does not itself count as
    // the first change and remove it.
    connect(editor->document(), &QTextDocument::contentsChange, this,
        [this, editor](int at, int removed, int added) { dropPlaceholder(editor, at, removed, added); });
    return editor;
}

QWidget *YDKPrintPageSettingDlg::buildHeaderTab()
{
    auto *tab = new QWidget;
    tab->setObjectName(QStringLiteral("tab_3"));
    m_fontList = new GFontListEx(tab);
    m_fontList->setFixedSize(101, 26);
    // Index 0, 1, 2 stands for left, middle, right in both editor arrays. loadParts, partsOf and
    // the arguments in doConfirm rely on the same order.
    const QString names[3] = {QStringLiteral("Left"), QStringLiteral("Mid"), QStringLiteral("Right")};
    const QString marks[3] = {QStringLiteral("左"), QStringLiteral("中"), QStringLiteral("右")};
    for (int k = 0; k < 3; ++k) {
        m_header[k] = newEditor(QStringLiteral("top%1HeaderTextEdit").arg(names[k]), marks[k],
            k == 0 ? QStringLiteral("#989898") : QStringLiteral("#969696"));
        m_footer[k]
            = newEditor(QStringLiteral("bottom%1FooterTextEdit").arg(names[k]), marks[k], QStringLiteral("#969696"));
        m_header[k]->setParent(tab);
        m_footer[k]->setParent(tab);
    }
    m_pageNum = printform::checkBox(QStringLiteral("setPageNum"), QStringLiteral("插入页号"), false, tab);
    m_time = printform::checkBox(QStringLiteral("setTime"), QStringLiteral("插入时间"), false, tab);
    m_date = printform::checkBox(QStringLiteral("setDate"), QStringLiteral("插入日期"), false, tab);
    m_pageCount = printform::checkBox(QStringLiteral("setPageCount"), QStringLiteral("插入总页数"), false, tab);
    m_tableName = printform::checkBox(QStringLiteral("setTableName"), QStringLiteral("插入表名"), false, tab);
    m_startPage = new QSpinBox(tab);
    m_startPage->setObjectName(QStringLiteral("spinBox_2"));
    m_startPage->setValue(0);

    auto *grid = new QGridLayout(tab);
    grid->setContentsMargins(12, 10, 12, 10);
    auto *headerRow = new QHBoxLayout;
    headerRow->addWidget(heading(QStringLiteral("页眉"), tab));
    headerRow->addWidget(m_fontList);
    headerRow->addStretch();
    grid->addLayout(headerRow, 0, 0, 1, 3);
    for (int k = 0; k < 3; ++k) {
        grid->addWidget(m_header[k], 1, k);
        grid->addWidget(m_footer[k], 3, k);
    }
    grid->addWidget(heading(QStringLiteral("页脚"), tab), 2, 0, 1, 3);
    auto *inserts = new QHBoxLayout;
    for (QCheckBox *box : {m_pageNum, m_time, m_date, m_pageCount, m_tableName})
        inserts->addWidget(box);
    inserts->addStretch();
    inserts->addWidget(new QLabel(QStringLiteral("起始页号："), tab));
    inserts->addWidget(m_startPage);
    grid->addLayout(inserts, 4, 0, 1, 3);
    return tab;
}

// The preview wins when there is one. Its control is asked for at each use instead of being
// stored, and the result may be null, which both loadSettings and doConfirm check.
QAxWidget *YDKPrintPageSettingDlg::editedControl() const
{
    return m_preview ? m_preview->previewControl() : m_control;
}

void YDKPrintPageSettingDlg::loadSettings()
{
    // The names are added before the signal is connected: the first item moves the index from -1
    // to 0, which would otherwise load the papers of a printer nobody chose.
    m_printers->addItems(QPrinterInfo::availablePrinterNames());
    connect(m_printers, qOverload<int>(&QComboBox::currentIndexChanged), this,
        [this](int index) { doChangePaper(m_printers->itemText(index)); });
    QAxWidget *control = editedControl();
    const QString named = control ? control->dynamicCall("GetPrinter()").toString() : QString();
    const QString shown = named.isEmpty() ? QPrinterInfo::defaultPrinterName() : named;
    m_printers->setCurrentText(shown);
    // Called directly as well, since setCurrentText sends no signal when the wanted printer is
    // already the current one, for instance the first in the list. Without this the paper list
    // would stay empty then.
    doChangePaper(shown);
    if (!control)
        return;

    loadParts(control->dynamicCall("PrintGetHeader()").toString(), m_header);
    loadParts(control->dynamicCall("PrintGetFooter()").toString(), m_footer);
    // The control's margin indexes run left, top, right, bottom, while PrintSetMargin in doConfirm
    // takes top, left, bottom, right. Values come in tenths of a millimetre: 150 is shown as 15.0.
    QDoubleSpinBox *const margins[4] = {m_left, m_top, m_right, m_bottom};
    for (int k = 0; k < 4; ++k)
        margins[k]->setValue(control->dynamicCall("PrintGetMargin(int)", k).toInt() / 10.0);
    // The options as the control keeps them, so confirming another change does not switch
    // them back; a control that does not report them leaves the form's states.
    QCheckBox *const options[2] = {m_cellLines, m_singleColor};
    // Index 0 is the cell lines and index 1 the single colour option, the same order as the first
    // two arguments of PrintPara in doConfirm.
    for (int k = 0; k < 2; ++k) {
        const QVariant value = control->dynamicCall("PrintGetPara(int)", k);
        if (value.isValid())
            options[k]->setChecked(value.toInt() != 0);
    }
    m_hAlign->setChecked(control->dynamicCall("PrintGetHAlign(int)", 0).toInt() > 0);
    m_vAlign->setChecked(control->dynamicCall("PrintGetVAlign(int)", 0).toInt() > 0);
    // 0 means portrait and any other value landscape; doConfirm writes 0 and 1 to match.
    if (control->dynamicCall("PrintGetOrient()").toInt() == 0)
        m_portrait->setChecked(true);
    else
        m_landscape->setChecked(true);
}

// Spreads a joined text such as "甲||乙" over the three editors: left gets 甲, right gets 乙, and the
// empty middle part keeps its grey mark. Anything that does not split into exactly three parts, an
// empty string included, leaves all the editors as they are.
void YDKPrintPageSettingDlg::loadParts(const QString &joined, QTextEdit *const editors[3])
{
    const QStringList parts = joined.split(QLatin1Char('|'));
    if (parts.size() != 3)
        return;
    const Qt::Alignment alignments[3] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight};
    for (int k = 0; k < 3; ++k) {
        if (parts[k].isEmpty())
            continue;
        // These changes reach dropPlaceholder just as typing does, so the editor loses its flag
        // and partsOf will return the loaded text. Black is set before append, which gives the new
        // paragraph the current character format.
        editors[k]->clear();
        editors[k]->setTextColor(Qt::black);
        editors[k]->append(parts[k]);
        editors[k]->setAlignment(alignments[k]);
    }
}

// Returns exactly three entries, left to right, so callers can index them without a check. An
// editor still showing its mark gives an empty string, which keeps the mark's own character out of
// the printed header.
QStringList YDKPrintPageSettingDlg::partsOf(QTextEdit *const editors[3]) const
{
    QStringList parts;
    for (int k = 0; k < 3; ++k) {
        QString text = editors[k]->toPlainText();
        if (editors[k]->property(kShowsPlaceholder).toBool()) {
            parts.append(QString());
            continue;
        }
        // An untouched editor has two paragraphs, and typing fills one of them. "abc" typed in the
        // first leaves "abc\n" once the mark is gone, and in the second "\nabc"; both come out as
        // "abc". One break is cut at each end, so line breaks inside the text and further empty
        // lines stay.
        if (text.startsWith(QLatin1Char('\n')))
            text.remove(0, 1);
        if (text.endsWith(QLatin1Char('\n')))
            text.chop(1);
        parts.append(text);
    }
    return parts;
}

// Refills the paper list from the sizes the named printer reports. An empty or unknown name gives
// a null printer info, and so no papers. A4 is asked for after each refill, so a size picked for
// the former printer is not carried over.
void YDKPrintPageSettingDlg::doChangePaper(const QString &printer)
{
    m_papers->clear();
    const QPrinterInfo info = printer.isEmpty() ? QPrinterInfo() : QPrinterInfo::printerInfo(printer);
    if (!info.isNull()) {
        for (const QPageSize &size : info.supportedPageSizes())
            m_papers->addItem(size.name());
    }
    m_papers->setCurrentText(QStringLiteral("A4"));
}

// Writes the form to the control being edited. Without a control it returns silently, with no
// success message. The form is not closed here, so further changes can be confirmed again.
void YDKPrintPageSettingDlg::doConfirm()
{
    QAxWidget *control = editedControl();
    if (!control)
        return;
    // The options and the printer are not among the settings the preview copies back, so
    // from a preview they go to the table's own control as well and survive the rebuild.
    QList<QAxWidget *> optionTargets {control};
    if (m_preview && m_preview->sourceControl())
        optionTargets.append(m_preview->sourceControl());
    for (QAxWidget *target : optionTargets) {
        target->dynamicCall("PrintPara(int, int, int, int)", m_cellLines->isChecked() ? 1 : 0,
            m_singleColor->isChecked() ? 1 : 0, 0, 0);
        if (m_backImage->isChecked())
            target->dynamicCall("PrintPara1(int, int)", 1, 0);
    }

    const QStringList header = partsOf(m_header);
    const QStringList footer = partsOf(m_footer);
    control->dynamicCall("PrintSetHead(string, string, string)", header[0], header[1], header[2]);
    control->dynamicCall("PrintSetFoot(string, string,string)", footer[0], footer[1], footer[2]);
    // Turns the shown millimetres back into whole tenths: 9.3 becomes 93, which loadSettings
    // divides by 10.0 again. Rounding keeps a product just under a whole number from losing a
    // tenth.
    auto tenths = [](const QDoubleSpinBox *box) { return qRound(box->value() * 10); };
    control->dynamicCall(
        "PrintSetMargin(int, int, int, int)", tenths(m_top), tenths(m_left), tenths(m_bottom), tenths(m_right));
    control->dynamicCall("PrintSetAlign()", m_hAlign->isChecked() ? 1 : 0, m_vAlign->isChecked() ? 1 : 0);
    if (m_landscape->isChecked())
        control->dynamicCall("PrintSetOrient(int)", 1);
    else if (m_portrait->isChecked())
        control->dynamicCall("PrintSetOrient(int)", 0);
    for (QAxWidget *target : optionTargets)
        target->dynamicCall("SetPrinter(GString)", m_printers->currentText());

    // Comes after the last setter, because the copy can take only what the preview's control holds
    // by then; a setter moved below this block could miss both the table and the rebuilt pages.
    if (m_preview) {
        m_preview->copyPrintSettings();
        m_preview->rebuildPages();
    }
    YDKMessageBox::showInfo(QStringLiteral("设定成功"), this);
}

// Runs on each state change of its box, whether the user or syncInsertChecks caused it. toggleCode
// compares the box with the text first, so a box set to match the text changes no content. The
// four slots below work alike.
void YDKPrintPageSettingDlg::setPageNum()
{
    toggleCode(m_pageNum, kPageNumCode);
}

void YDKPrintPageSettingDlg::setTime()
{
    toggleCode(m_time, kTimeCode);
}

void YDKPrintPageSettingDlg::setDate()
{
    toggleCode(m_date, kDateCode);
}

void YDKPrintPageSettingDlg::setPageCount()
{
    toggleCode(m_pageCount, kPageCountCode);
}

void YDKPrintPageSettingDlg::setTableName()
{
    toggleCode(m_tableName, kTableNameCode);
}

// Brings the current editor in line with the box: a checked box adds the code if it is absent, a
// cleared one removes it if present. When the two already agree the text stays as it is and just
// the cursor moves.
void YDKPrintPageSettingDlg::toggleCode(QCheckBox *box, const QString &code)
{
    QTextEdit *editor = m_current;
    const bool present = editor->toPlainText().contains(code);
    if (box->isChecked() && !present) {
        editor->setFontFamily(m_fontList->currentText());
        // The mark has to go before the code is inserted, or it would end up in the text. The line
        // break restores the empty first paragraph, and partsOf cuts it again: "\n&T" is written
        // as "&T".
        if (editor->property(kShowsPlaceholder).toBool() || isPlaceholder(editor->toPlainText())) {
            editor->clear();
            editor->insertPlainText(QStringLiteral("\n"));
        }
        editor->insertPlainText(code);
    } else if (!box->isChecked() && present) {
        // Takes out each occurrence, not just the first, and replaces the whole text, which drops
        // formatting within it. "\n&T" becomes "\n", which partsOf reads as empty; the grey mark
        // does not come back.
        editor->setPlainText(editor->toPlainText().split(code).join(QString()));
    }
    editor->moveCursor(QTextCursor::End);
}

// The grey position mark is no content: the first change the user makes to an untouched editor
// takes it out, wherever the typing went, and what was typed is black, not the mark's grey.
void YDKPrintPageSettingDlg::dropPlaceholder(QTextEdit *editor, int at, int removed, int added)
{
    if (m_droppingPlaceholder || !editor->property(kShowsPlaceholder).toBool())
        return;
    if (removed == added && isPlaceholder(editor->toPlainText()))
        return; // a change of format only
    // The flag is cleared and the guard set before the document is touched: the removal and the
    // recolouring below emit contentsChange again, and those nested calls must return at the first
    // check.
    editor->setProperty(kShowsPlaceholder, false);
    QScopedValueRollback<bool> guard(m_droppingPlaceholder, true);
    // Finds where the mark lies after the change. Typing "a" at 0 gives at 0, removed 0, added 1,
    // so the mark moves to 2. Typing behind it, at 2, leaves it at 1. Deleting it, at 1 with
    // removed 1, gives -1 and there is nothing left to take out.
    int mark = kMarkPosition;
    if (at + removed <= mark)
        mark += added - removed;
    else if (at <= mark)
        mark = -1; // the mark itself was replaced or deleted
    QTextDocument *document = editor->document();
    if (mark >= 0) {
        QTextCursor cursor(document);
        cursor.setPosition(mark);
        cursor.setPosition(mark + 1, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
    }
    // Carries a foreground and nothing else, so merging it leaves font family and size alone. It
    // goes on the existing text and on the editor's current format, which the next typed
    // characters take.
    QTextCharFormat black;
    black.setForeground(QColor(Qt::black));
    QTextCursor all(document);
    all.select(QTextCursor::Document);
    all.mergeCharFormat(black);
    editor->mergeCurrentCharFormat(black);
}

// Sets the five boxes from the current editor's text. No signals are blocked: the slots do run,
// but find box and text in agreement. m_current must already be the new editor, or the slots would
// compare with the wrong text.
void YDKPrintPageSettingDlg::syncInsertChecks()
{
    const QString text = m_current->toPlainText();
    m_pageNum->setChecked(text.contains(kPageNumCode));
    m_time->setChecked(text.contains(kTimeCode));
    m_date->setChecked(text.contains(kDateCode));
    m_pageCount->setChecked(text.contains(kPageCountCode));
    m_tableName->setChecked(text.contains(kTableNameCode));
}

// Remembers the editor that takes focus. Clicking an insert box moves focus away from the editors,
// so the box could not find its target by asking which one has focus. The event is passed on, and
// the editor still handles it itself.
bool YDKPrintPageSettingDlg::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn) {
        auto *editor = qobject_cast<QTextEdit *>(watched);
        if (editor && editor != m_current) {
            m_current = editor;
            syncInsertChecks();
        }
    }
    return YDKWidget::eventFilter(watched, event);
}

// The signal goes out whatever close() answers, so a host hears of the request even if the widget
// stays open.
void YDKPrintPageSettingDlg::closeAllWidget()
{
    close();
    emit closeWidget();
}

// Has nothing to undo, since the form's edits reach a control through doConfirm alone.
void YDKPrintPageSettingDlg::doCancel()
{
    closeAllWidget();
}
