/*
 * Lets the user choose what to print and runs the print or the preview on the table's control. The
 * constructor reads the orientation from that control; doPreview opens a preview window, while
 * doPrint checks the sheet list, writes the settings back through doConfirm, loads the linked
 * tables, asks about cut texts and then prints copy by copy. Both work through YDKPrintPreviewDlg,
 * which doPrint uses as a print engine without opening a window for it. The page setup panel is
 * built when it is first unfolded and from then on follows this dialog's orientation, and the
 * dialog the panel's.
 */
#include "YDKPrintDlg.h"
#include "YDKPrintCutCells.h"
#include "YDKPrintForm_p.h"
#include "YDKPrintedPdfNotice.h"

#include "QAxWidget.h"
#include "RVNCustomLineEdit.h"
#include "YDKDialog.h"
#include "YDKMessageBox.h"
#include "YDKPrintPageSettingDlg.h"
#include "YDKPrintPreviewDlg.h"
#include "YDKResources.h"
#include "YDKSharedConstants.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

namespace {

const QString kSheetListHint
    = QStringLiteral("指定打印页以“,”分格，例如:1,2,3，选择打印范围以“-”分格，例如:1-3(半角字符)");

QLabel *picture(const QString &path, int width, int height, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setFixedSize(width, height);
    label->setPixmap(QPixmap(path));
    return label;
}

} // namespace

YDKPrintDlg::YDKPrintDlg(const QString &filePath, const QString &cacheFolder, QAxWidget *control, QWidget *parent)
    : QWidget(parent)
    , m_filePath(filePath)
    , m_cacheFolder(cacheFolder)
    , m_control(control)
{
    ensureYDKResources();
    // The preview is as high as the main window; offscreen there is none, so the screen serves.
    if (const QWidget *active = QApplication::activeWindow())
        m_windowHeight = active->height();
    else if (const QScreen *screen = QGuiApplication::primaryScreen())
        m_windowHeight = screen->availableGeometry().height();
    buildForm();
    setFixedSize(760, 300);
    // The control counts 1 as landscape; any other answer, or no control at all, selects portrait.
    // buildForm has to run first because it creates both radios.
    if (m_control && m_control->dynamicCall("PrintGetOrient()").toInt() == 1)
        m_landscape->setChecked(true);
    else
        m_portrait->setChecked(true);

    // clicked comes from the user alone, not from setChecked. The initial choice above and the
    // changes made by keepOrientationsInStep therefore do not write to the control through
    // setPaperDirect.
    connect(m_landscape, &QRadioButton::clicked, this, &YDKPrintDlg::setPaperDirect);
    connect(m_portrait, &QRadioButton::clicked, this, &YDKPrintDlg::setPaperDirect);
    connect(m_advancedCheck, &QCheckBox::stateChanged, this, &YDKPrintDlg::doOpenPageSettingDlg);
    connect(m_pageSettingButton, &QPushButton::clicked, this, &YDKPrintDlg::doOpenPageSettingDlg);
    connect(m_previewButton, &QPushButton::clicked, this, &YDKPrintDlg::doPreview);
    connect(m_printButton, &QPushButton::clicked, this, &YDKPrintDlg::doPrint);
}

YDKPrintDlg::~YDKPrintDlg() = default;

void YDKPrintDlg::buildForm()
{
    const QString headingStyle = QStringLiteral("QLabel{color: rgb(58, 58, 58)}");

    // Range column.
    m_pageNumberCheck = printform::checkBox(
        QStringLiteral("pageNumberCheckBox"), QStringLiteral("指定打印页签号（1,2,4-8）有效范围"), false, this);
    m_pageNumberEdit = new RVNCustomLineEdit(this);
    m_pageNumberEdit->setObjectName(QStringLiteral("pageNumberLineEdit"));
    m_pageNumberEdit->setFixedSize(94, 26);
    m_copiesCheck = printform::checkBox(QStringLiteral("PrintCountCheckBox"), QStringLiteral("打印份数"), false, this);
    m_copies = new QSpinBox(this);
    m_copies->setObjectName(QStringLiteral("copyNumLineEdit"));
    m_copies->setMinimumSize(101, 26);
    // 0 is allowed: with the copies check set, doPrint then loads, asks and prints nothing and
    // just closes the dialog.
    m_copies->setRange(0, 99);
    m_copies->setValue(1);
    m_linkTablesCheck = printform::checkBox(QStringLiteral("LinkTableCheckBox"), QStringLiteral("关联表"), false, this);
    m_currentTableCheck
        = printform::checkBox(QStringLiteral("PrintCurrentPageCheckBox"), QStringLiteral("当前表"), true, this);

    auto *range = new QVBoxLayout;
    range->addWidget(printform::heading(QStringLiteral("打印范围"), headingStyle, this));
    auto *pages = new QHBoxLayout;
    pages->addWidget(m_pageNumberCheck);
    pages->addWidget(m_pageNumberEdit);
    pages->addStretch();
    range->addLayout(pages);
    range->addWidget(printform::heading(QStringLiteral("打印份数"), headingStyle, this));
    auto *copies = new QHBoxLayout;
    copies->addWidget(m_copiesCheck);
    copies->addWidget(m_copies);
    copies->addStretch();
    range->addLayout(copies);
    auto *tables = new QHBoxLayout;
    tables->addWidget(m_linkTablesCheck);
    tables->addWidget(m_currentTableCheck);
    tables->addStretch();
    range->addLayout(tables);
    range->addStretch();

    auto *line = new QFrame(this);
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setMaximumHeight(182);

    // Orientation column.
    auto *orientHeading = printform::heading(
        QStringLiteral("纸张方向"), QStringLiteral("QLabel{color: rgb(58, 58, 58);spacing: 25px;}"), this);
    orientHeading->setMaximumHeight(12);
    // Both radios have the dialog as their parent, so Qt keeps them exclusive: checking one clears
    // the other. Their object names also occur in the page setup panel, where
    // keepOrientationsInStep looks them up.
    m_landscape = new QRadioButton(QStringLiteral("横向"), this);
    m_landscape->setObjectName(QStringLiteral("hPrintradioButton"));
    m_portrait = new QRadioButton(QStringLiteral("纵向"), this);
    m_portrait->setObjectName(QStringLiteral("vPrintradioButton"));
    for (QRadioButton *r : {m_landscape, m_portrait})
        r->setStyleSheet(kStyleRadioButtonImages);
    auto *orient = new QVBoxLayout;
    orient->addWidget(orientHeading);
    auto *papers = new QHBoxLayout;
    // Pictures of different heights: both columns sit on the bottom, so the radios line up.
    auto *landscapeColumn = new QVBoxLayout;
    landscapeColumn->addStretch();
    landscapeColumn->addWidget(picture(QStringLiteral("://res/Images/hpaper.png"), 89, 62, this), 0, Qt::AlignHCenter);
    landscapeColumn->addWidget(m_landscape, 0, Qt::AlignHCenter);
    auto *portraitColumn = new QVBoxLayout;
    portraitColumn->addStretch();
    portraitColumn->addWidget(picture(QStringLiteral("://res/Images/vpaper.png"), 66, 78, this), 0, Qt::AlignHCenter);
    portraitColumn->addWidget(m_portrait, 0, Qt::AlignHCenter);
    papers->addLayout(landscapeColumn);
    papers->addSpacing(30);
    papers->addLayout(portraitColumn);
    papers->addStretch();
    papers->setAlignment(Qt::AlignTop);
    orient->addLayout(papers);
    orient->addStretch();

    auto *columns = new QHBoxLayout;
    columns->addLayout(range, 1);
    columns->addWidget(line);
    columns->addSpacing(20);
    columns->addLayout(orient, 1);

    // Buttons.
    m_printButton = new QPushButton(QStringLiteral("打印"), this);
    m_printButton->setObjectName(QStringLiteral("printButton"));
    m_printButton->setStyleSheet(kStyleBlueButton2);
    m_pageSettingButton = new QPushButton(QStringLiteral("页面设置"), this);
    m_pageSettingButton->setObjectName(QStringLiteral("printPageSettingButton"));
    m_pageSettingButton->setStyleSheet(kStyleBlueButton2);
    // Stays hidden here; the page setup unfolds through the check box of the advanced row, which
    // is connected to the same slot.
    m_pageSettingButton->hide();
    m_previewButton = new QPushButton(QStringLiteral("预览"), this);
    m_previewButton->setObjectName(QStringLiteral("previewButton"));
    m_previewButton->setStyleSheet(kStyleLightBlueButton2);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_printButton);
    buttons->addWidget(m_pageSettingButton);
    buttons->addWidget(m_previewButton);
    buttons->addStretch();

    // The advanced row; the page setup unfolds below it.
    auto *advancedHeading
        = printform::heading(QStringLiteral("高级设置"), QStringLiteral("QLabel{color: rgb(74, 118, 164)}"), this);
    m_advancedCheck = new QCheckBox(this);
    m_advancedCheck->setObjectName(QStringLiteral("printSetCheckBox"));
    m_advancedCheck->setStyleSheet(
        QStringLiteral("QCheckBox::indicator:unchecked{image:url(://res/Images/checkboxDown.png);}"
                       "QCheckBox::indicator:checked{image:url(://res/Images/checkboxUp.png);}"));
    auto *advanced = new QHBoxLayout;
    advanced->setContentsMargins(11, 0, 0, 0);
    advanced->setSpacing(10);
    advanced->addWidget(advancedHeading);
    advanced->addWidget(m_advancedCheck);
    advanced->addStretch();

    // Kept as a member because doOpenPageSettingDlg later adds the page setup panel below these
    // rows.
    m_mainLayout = new QVBoxLayout(this);
    m_mainLayout->addLayout(columns, 1);
    m_mainLayout->addLayout(buttons);
    m_mainLayout->addLayout(advanced);
}

void YDKPrintDlg::setLinkTableList(QStringList *list)
{
    // The smart pointer takes list over and releases the one it held, so the caller must not
    // delete it.
    m_linkTables.reset(list);
}

// Splits text at commas into single sheet numbers: "1, 3-5,,8" gives 1, 3, 4, 5, 8. Order and
// repeats are kept, so "2,1-3" gives 2, 1, 2, 3. One item that is neither a number nor a range
// fails the whole text, and entries is then left as it was.
bool YDKPrintDlg::parseSheetList(const QString &text, QStringList &entries)
{
    static const QRegularExpression number(QStringLiteral("^\\d+$"));
    static const QRegularExpression range(QStringLiteral("^(\\d+)-(\\d+)$"));
    QStringList parsed;
    for (const QString &raw : text.split(QLatin1Char(','))) {
        const QString item = raw.trimmed();
        if (item.isEmpty())
            continue;
        if (number.match(item).hasMatch()) {
            // The trip through int drops leading zeros, so "007" is stored as "7".
            parsed.append(QString::number(item.toInt()));
            continue;
        }
        const QRegularExpressionMatch m = range.match(item);
        if (!m.hasMatch())
            return false;
        // Bounded by the sheet numbers a table can have, so a typo cannot run away.
        const int a = m.captured(1).toInt(), b = std::min(m.captured(2).toInt(), 9999);
        // A reversed range such as "5-3" adds nothing and is not an error.
        for (int n = a; n <= b; ++n)
            parsed.append(QString::number(n));
    }
    entries = parsed;
    return true;
}

void YDKPrintDlg::closeAllWidget()
{
    // Closes this widget itself, then signals the host, whose surrounding window is not closed by
    // close() here.
    close();
    emit closeWidget();
}

void YDKPrintDlg::doConfirm()
{
    // Without a control there is nowhere to keep the settings, so nothing is written.
    if (!m_control)
        return;
    if (m_landscape->isChecked())
        m_control->dynamicCall("PrintSetOrient(int)", 1);
    else if (m_portrait->isChecked())
        m_control->dynamicCall("PrintSetOrient(int)", 0);
    // The control keeps its own number of copies unless the user ticked the check; the spin box
    // alone changes nothing.
    if (m_copiesCheck->isChecked())
        m_control->dynamicCall("PrintSetPrintCopies(int)", m_copies->text().toInt(nullptr, 10));
}

void YDKPrintDlg::doClose()
{
    closeAllWidget();
}

void YDKPrintDlg::setPaperDirect()
{
    if (m_control)
        m_control->dynamicCall("PrintSetOrient(int)", m_landscape->isChecked() ? 1 : 0);
}

void YDKPrintDlg::doOpenPageSettingDlg()
{
    if (m_advancedCheck->isChecked()) {
        // Built once and only hidden when folded, so a second unfolding shows the same panel with
        // what was entered in it.
        if (!m_pageSetting) {
            m_pageSetting = new YDKPrintPageSettingDlg(nullptr, m_control, this);
            m_mainLayout->addWidget(m_pageSetting);
            keepOrientationsInStep();
        }
        m_pageSetting->show();
        setFixedHeight(650);
        // The signal carries the change in height and its direction: 650 - 300 = 350, with 1 for
        // growing and -1 for shrinking. The numbers have to change together with the two fixed
        // heights.
        emit updateDialogHeight(350, 1);
        return;
    }
    if (m_pageSetting)
        m_pageSetting->hide();
    setFixedHeight(300);
    emit updateDialogHeight(350, -1);
}

// The panel has an orientation of its own, and a print confirms this dialog's: the two pairs
// show one choice, so the orientation the panel set is not undone by the print.
void YDKPrintDlg::keepOrientationsInStep()
{
    // The search starts at the panel, so it finds the panel's radios and not this dialog's own,
    // which bear the same names. If either is missing, the two pairs stay independent.
    auto *landscape = m_pageSetting->findChild<QRadioButton *>(QStringLiteral("hPrintradioButton"));
    auto *portrait = m_pageSetting->findChild<QRadioButton *>(QStringLiteral("vPrintradioButton"));
    if (!landscape || !portrait)
        return;
    (m_landscape->isChecked() ? landscape : portrait)->setChecked(true);
    // Each radio drives its counterpart in both directions. At the start the panel takes over this
    // dialog's choice, set before the connections exist.
    const QList<QPair<QRadioButton *, QRadioButton *>> pairs {
        {m_landscape, landscape}, {landscape, m_landscape}, {m_portrait, portrait}, {portrait, m_portrait}};
    // toggled fires only on a real change, so the mutual connections stop by themselves: the
    // counterpart is switched on, calls back, and finds the first radio already on. Switching off
    // is ignored because the exclusive partner's switching on covers it.
    for (const auto &pair : pairs) {
        QRadioButton *other = pair.second;
        connect(pair.first, &QRadioButton::toggled, other, [other](bool on) {
            if (on)
                other->setChecked(true);
        });
    }
}

int YDKPrintDlg::windowHeight() const
{
    return m_windowHeight;
}

void YDKPrintDlg::doPreview()
{
    // The print dialog goes away before the preview runs; exec() below then blocks until the
    // preview is closed.
    closeAllWidget();
    YDKDialog container(false, this);
    container.setWindowFlags(container.windowFlags() | Qt::Tool);
    // The preview is a child of the container on the stack, so it is destroyed with it when this
    // method returns.
    auto *preview = new YDKPrintPreviewDlg(m_filePath, m_cacheFolder, m_control, &container);
    container.setContentWidget(preview);
    container.setTitle(QStringLiteral("打印预览"));
    connect(preview, &YDKPrintPreviewDlg::closeWidget, &container, &QDialog::close);
    // Asked of the control rather than the radios, since setPaperDirect has already written the
    // user's clicks there. No control counts as portrait.
    const bool portrait = !m_control || m_control->dynamicCall("PrintGetOrient()").toInt() == 0;
    // Starting 20 pixels down and 40 lower than the main window leaves 20 free at the bottom: a
    // window height of 1040 gives a preview of 1000.
    container.setGeometry(20, 20, portrait ? 900 : 1230, windowHeight() - 40);
    container.exec();
}

// Returns a control owned by the caller, or null when path could not be loaded. A loader set in
// m_loader replaces the normal loading entirely, including the hiding of the sheet labels. config
// may be null when the caller has no use for it.
std::unique_ptr<QAxWidget> YDKPrintDlg::linkedTableControl(const QString &path, QByteArray *config)
{
    if (m_loader)
        return m_loader(path, config);
    std::unique_ptr<QAxWidget> control = YDKPrintPreviewDlg::loadTableControl(path, this, config);
    if (control)
        control->dynamicCall("ShowSheetLabel(int, int)", 0, 0);
    return control;
}

void YDKPrintDlg::doPrint()
{
    // A sheet list that cannot be read prints nothing; the user corrects it in the open dialog.
    const bool listed = m_pageNumberCheck->isChecked();
    // A ticked check with an empty edit passes as an empty list and still counts as listed, so the
    // current table goes through doPrintSheetList and not doPrint.
    QStringList sheets;
    if (listed && !m_pageNumberEdit->text().isEmpty() && !parseSheetList(m_pageNumberEdit->text(), sheets)) {
        YDKMessageBox::showInfo(kSheetListHint, nullptr);
        return;
    }

    // Follows the check of the sheet list, so a rejected list leaves the control's settings
    // untouched.
    YDKPrintedPdfNotice::startPrint();
    doConfirm();
    // Without the check the number in the spin box is ignored and one pass is made.
    const int copies = m_copiesCheck->isChecked() ? m_copies->text().toInt(nullptr, 10) : 1;
    m_sheetList = sheets;

    // The relation group may hold the current table anywhere; it prints as the current table.
    // Each other table of the group prints once, however often the list names it.
    QStringList linked;
    // A group of fewer than two paths holds no other table to print. Seeding seen with the current
    // file drops it from the group: for current C:/t/A, the list C:/t/B, c:/t/a, C:/t/x/../B
    // leaves just C:/t/B. Empty paths are kept and skipped later.
    if (m_linkTablesCheck->isChecked() && m_linkTables && m_linkTables->size() >= 2) {
        QStringList seen {QDir::cleanPath(m_filePath)};
        for (const QString &path : *m_linkTables) {
            const QString clean = QDir::cleanPath(path);
            if (path.isEmpty() || !seen.contains(clean, Qt::CaseInsensitive))
                linked.append(path);
            seen.append(clean);
        }
    }

    // Every table is loaded and fitted once, so the cells that would be cut are known before
    // anything is printed; the copies print from the same engines. A linked file that is
    // missing keeps no engine and is told once per copy.
    struct LinkedTable
    {
        // Declared before engine on purpose of order: members are destroyed in reverse, so the
        // engine goes before the control whose raw pointer it was given.
        std::unique_ptr<QAxWidget> control;
        std::unique_ptr<YDKPrintPreviewDlg> engine;
    };
    std::unique_ptr<YDKPrintPreviewDlg> current;
    // Runs parallel to linked: tables[k] belongs to linked[k], and an entry without an engine
    // marks a table that cannot print.
    std::vector<LinkedTable> tables(linked.size());
    if (copies >= 1) {
        if (m_currentTableCheck->isChecked())
            current = std::make_unique<YDKPrintPreviewDlg>(m_filePath, m_cacheFolder, m_control, this);
        for (int k = 0; k < linked.size(); ++k) {
            if (linked[k].isEmpty() || !QFileInfo::exists(linked[k]))
                continue;
            QByteArray config;
            tables[k].control = linkedTableControl(linked[k], &config);
            if (tables[k].control) {
                tables[k].engine = std::make_unique<YDKPrintPreviewDlg>(
                    linked[k], m_cacheFolder, tables[k].control.get(), this, &config);
            }
        }
        // The current table is checked on the listed sheets when a list is given; linked tables
        // are checked whole, since the list does not apply to them.
        QStringList cut = current ? current->cutCellLines(listed ? &m_sheetList : nullptr) : QStringList();
        for (const LinkedTable &table : tables) {
            if (table.engine)
                cut += table.engine->cutCellLines();
        }
        // Cancelling leaves the dialog open for another try and prints nothing, but the
        // orientation and copies written by doConfirm stay in the control.
        if (!YDKPrintCutCells::askPrintAnyway(cut, this))
            return;
    }

    // The last print tells what the whole run did; a run that ends otherwise tells it below.
    bool told = false;
    // Copies are the outer loop, so the sets come out collated: two copies of the current table
    // with linked B and C print as current, B, C, current, B, C.
    for (int copy = 0; copy < copies; ++copy) {
        const bool lastCopy = copy == copies - 1;
        if (current) {
            if (listed) {
                current->doPrintSheetList(m_sheetList);
            } else {
                // True for a single print of the run at most. With two copies and one linked table
                // the current table passes false both times, and the linked table passes true in
                // the second copy.
                const bool last = lastCopy && linked.isEmpty();
                current->doPrint(last);
                told = told || last;
            }
        }
        for (int k = 0; k < linked.size(); ++k) {
            if (!tables[k].engine) {
                // The box for a missing file, once per copy; nothing for an empty path.
                linkedTableControl(linked[k], nullptr);
                continue;
            }
            // Depends on position in the list, so if the last linked table has no engine, no print
            // is marked last and told stays false.
            const bool last = lastCopy && k == linked.size() - 1;
            tables[k].engine->doPrint(last);
            told = told || last;
        }
    }
    // False when no table had an engine, for instance with 0 copies or only missing files; then no
    // closing notice appears. A listed print without linked tables does reach the notice, because
    // doPrintSheetList is not told which print is the last.
    const bool printing
        = current || std::any_of(tables.cbegin(), tables.cend(), [](const LinkedTable &t) { return bool(t.engine); });
    const QString table = QStringLiteral("表格");
    if (!told && printing
        && !YDKPrintedPdfNotice::tell(parentWidget(), table, [this] { YDKPrintPreviewDlg::showSentBox(this); }))
        YDKPrintedPdfNotice::tellNothingPrinted(parentWidget(), table);
    // Comes last, so the notices appear while the dialog is still open.
    closeAllWidget();
}
