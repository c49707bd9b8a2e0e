// Opening a table into a new tab, and the three events every loaded control reports to the
// container.
#include "YDKExcelWidget.h"

#include "YDKCllWidget.h"
#include "YDKExcelWidgetOwner.h"
#include "YDKException.h"
#include "YDKMessageBox.h"
#include "YDKTabWidget.h"
#include "YDKTableFile.h"
#include "YDKUtils.h"

#include "LumoObserver.h"
#include "QAxWidget.h"
#include "RVNBaseUtils.h"

#include <QIcon>
#include <QTabBar>

namespace {

// Given to setControl in both setUpControl and loadTableAsOpened, so a table loaded without a tab
// runs in the same control as one shown in a tab.
const char *const kSpreadsheetClassId = "01E85C96-0576-423C-AA35-4DE078412088";
// The Windows locale identifier of Simplified Chinese.
constexpr int kChineseLocale = 2052;
// The margins every new document carries (0 left, 1 top, 2 right, 3 bottom).
constexpr int kNewDocumentMargins[] = {230, 250, 230, 250};

const QString kFormulaRefused = QStringLiteral("表格中不能输入公式（以“=”开头的内容不会计算）。\n"
                                               "请直接填写结果，或去掉开头的“=”。");

} // namespace

// Returns what checkOpenPath answered when that is below 1, 1 for an imported file, and otherwise
// the control's own result of reading the document, which is never negative here: a failed read
// throws instead. The controller is created before the load because loadOcx initialises it, and
// the tab is added only after the load succeeded.
int YDKExcelWidget::openTable(const QString &path, const QString &name, QStringList *relations,
    const QString &templateText, bool constructionLog, bool isTemplate, bool importedFile)
{
    const int check = checkOpenPath(path);
    if (check < 1)
        return check;
    // Branches off before readTableFile, since an imported file is no table and gets no
    // controller. showImportedFile adds its own tab entry.
    if (!templateText.isEmpty() && importedFile) {
        showImportedFile(path, name, templateText);
        updateTabStyle();
        updateTabsVisibility();
        return 1;
    }

    QByteArray document, configBytes;
    readTableFile(path, document, configBytes);
    auto *page = new QWidget(m_tabWidget);
    const QString tableId = extractFileNameNoExt(path);
    auto *ocx = new QAxWidget(page);
    YDKCllWidget *cllWidget = createCllWidget(tableId, ocx, configBytes, name);
    QVariant result;
    try {
        result = loadOcx(ocx, isTemplate, cllWidget, document, constructionLog);
    } catch (...) {
        // Nothing of a failed open stays behind: the control is gone already.
        delete cllWidget;
        // readDocument deletes the control when the read fails, which also takes it off the page's
        // children, so deleting the page does not delete it twice.
        delete page;
        throw;
    }

    // "&N" prints the name the project shows for the table.
    ocx->dynamicCall("PrintSetTableName(QString)", name);
    // Set only after the load, so a failed open leaves the previous name in place.
    m_currentTableName = tableId;
    // Comes back empty for fewer than two relations: a table related only to itself gets no button
    // row and keeps no relation list.
    const QStringList relationTables = buildTabRows(page, tableId, ocx, relations);
    YDKExcelTabInfo info = builtTabInfo(path, tableId, ocx, cllWidget);
    info.name = name;
    info.relationTables = relationTables;
    info.constructionLog = constructionLog;
    info.isTemplate = isTemplate;
    info.importedFile = importedFile;

    if (isTemplate) {
        // m_tabInfos and the tab widget share their indexes, so both insert at 0. The entry goes
        // first because adding a page can already report a change of the current tab, whose
        // handlers look the entry up.
        m_tabInfos.insert(0, info);
        m_tabWidget->insertTab(0, page, QIcon(), QStringLiteral("预"));
        // The preview cannot be closed from its tab.
        if (QWidget *button = m_tabWidget->tabBar()->tabButton(0, QTabBar::RightSide))
            button->hide();
        connect(ocx, &QAxWidget::MouseDClick, this, &YDKExcelWidget::templateTableDClicked);
    } else {
        m_tabInfos.append(info);
        m_tabWidget->addTab(page, QIcon(), QStringLiteral("  ") + name + QStringLiteral("  "));
    }
    if (constructionLog)
        publishTopicValue("ExcelWidget/recordEnable", false);
    updateTabStyle();
    updateTabsVisibility();
    // The table works without its rules; the user must know that nothing is checked in it.
    if (!isTemplate && cllWidget->getCllConfig()->isRefused())
        YDKMessageBox::showInfo(
            QStringLiteral("表格“%1”的填表配置无法读取，其填表规则和检查未加载。保存时该配置原样保留。")
                .arg(name.trimmed()),
            this);
    return result.toInt();
}

// Loads a table without a tab and hands the control to the caller, who owns it. An empty path
// gives nullptr silently, a missing file gives nullptr after a message, and an unreadable document
// throws. With config given, it receives the configuration as it stands after init().
std::unique_ptr<QAxWidget> YDKExcelWidget::loadTableAsOpened(const QString &path, QByteArray *config)
{
    if (path.isEmpty())
        return nullptr;
    if (!fileExists(path)) {
        YDKMessageBox::showInfo(kTextFileMissing, this);
        return nullptr;
    }
    const QString tableId = extractFileNameNoExt(path);
    YDKExcelWidgetOwner *names = owner();
    if (names)
        names->fillAsOpening(tableId);
    // Must follow fillAsOpening, which writes into the table's file: bytes read earlier would lack
    // what it filled in.
    QByteArray document, configBytes;
    readTableFile(path, document, configBytes);
    const QString name = names ? names->nodeNameById(tableId) : QString();
    // Not announced to the tabs: its cell changes must not mark the current tab as changed.
    auto control = std::make_unique<QAxWidget>();
    control->setControl(QLatin1String(kSpreadsheetClassId));
    control->dynamicCall("LocalizeControl(int)", kChineseLocale);
    // readDocument cannot be used here: on failure it deletes the control, which the unique_ptr
    // would then delete again.
    if (control->dynamicCall("ReadFromBuffer(QVariant)", QVariant(document)).toInt() < 0)
        throw YDKException(kTextFileOpenFailed);
    applySheetDisplay(control.get(), false);
    applyDefaultMargins(control.get());
    control->dynamicCall("PrintSetTableName(QString)", name);
    // Declared after the control so that it is destroyed first, also when init() throws; the
    // controller works on that control.
    std::unique_ptr<YDKCllWidget> cllWidget(createCllWidget(tableId, control.get(), configBytes, name));
    cllWidget->init();
    if (config)
        cllWidget->getConfigBytes(*config);
    return control;
}

// Answers 1 to go on, 0 when a tab already holds the path, and -1 when the path is empty or its
// file is missing. Only the missing file is reported to the user.
int YDKExcelWidget::checkOpenPath(const QString &path)
{
    if (findTab(path) >= 0)
        return 0;
    if (path.isEmpty())
        return -1;
    if (!fileExists(path)) {
        YDKMessageBox::showInfo(kTextFileMissing, this);
        return -1;
    }
    return 1;
}

// Has to run before readDocument: until setControl there is no spreadsheet behind the QAxWidget to
// take the call. The preview flag only chooses which slot a double click reaches.
void YDKExcelWidget::setUpControl(QAxWidget *ocx, bool preview)
{
    ocx->setControl(QLatin1String(kSpreadsheetClassId));
    ocx->dynamicCall("LocalizeControl(int)", kChineseLocale);
    connect(ocx, &QAxWidget::signal, this, &YDKExcelWidget::recSlot);
    connect(ocx, &QAxWidget::AllowInputFormula, this, &YDKExcelWidget::allowInputFormula);
    if (preview)
        connect(ocx, &QAxWidget::MouseDClick, this, &YDKExcelWidget::templateTableDClicked);
    else
        connect(ocx, &QAxWidget::MouseDClick, this, &YDKExcelWidget::mouseDClick);
}

// On a negative result the control is deleted before the throw, so a caller's catch block must
// free only the controller and not touch ocx again.
QVariant YDKExcelWidget::readDocument(QAxWidget *ocx, const QByteArray &document)
{
    const QVariant result = ocx->dynamicCall("ReadFromBuffer(QVariant)", QVariant(document));
    if (result.toInt() < 0) {
        delete ocx;
        throw YDKException(kTextFileOpenFailed);
    }
    return result;
}

QVariant YDKExcelWidget::loadOcx(
    QAxWidget *ocx, bool isTemplate, YDKCllWidget *cllWidget, const QByteArray &document, bool constructionLog)
{
    setUpControl(ocx);
    const QVariant result = readDocument(ocx, document);
    applySheetDisplay(ocx, false);
    // A template stops here: its controller is never initialised, its margins stay as stored, and
    // openCllWidget is not emitted. The read-only setting comes after applySheetDisplay, which has
    // just set it by m_editable.
    if (isTemplate) {
        ocx->setProperty("WorkbookReadonly", true);
        return result;
    }
    applyDefaultMargins(ocx);
    cllWidget->init();
    releaseOwnLotCells(cllWidget);
    if (constructionLog)
        cllWidget->fillConstructLogWeather();
    startUserUndo(ocx);
    emit openCllWidget(ocx);
    return result;
}

// Called after init() and the fills, so that the user's first undo cannot take back what the
// opening wrote.
void YDKExcelWidget::startUserUndo(QAxWidget *ocx)
{
    ocx->dynamicCall("EnableUndo(int)", 1);
    ocx->dynamicCall("DiscardUndo()");
}

// Makes each sheet current in turn, because some of these calls carry no sheet number, and ends on
// sheet 0 so the table shows its first sheet.
void YDKExcelWidget::applySheetDisplay(QAxWidget *ocx, bool preview)
{
    const int sheets = ocx->dynamicCall("GetTotalSheets()").toInt();
    for (int s = 0; s < sheets; ++s) {
        ocx->dynamicCall("SetCurSheet(int)", s);
        ocx->dynamicCall("SetRowHidden(int, int)", 0, 0);
        ocx->dynamicCall("SetColHidden(int, int)", 0, 0);
        ocx->dynamicCall("SetProtectFormula(bool)", false);
        ocx->dynamicCall("ShowGridLine(int, int)", 0, s);
        ocx->dynamicCall("SetSelectMode(int,int)", s, 1);
        ocx->setProperty("AllowDragdrop", false);
        if (preview)
            ocx->setProperty("WorkbookReadonly", true);
        else
            ocx->dynamicCall("SetWorkbookReadonly(bool)", !m_editable);
        ocx->dynamicCall("ShowPageBreak(int)", 0);
    }
    ocx->dynamicCall("SetCurSheet(int)", 0);
}

// Replaces the margins only when all four still equal the new-document values: 230, 250, 230, 200
// differs at i = 3 and is kept. The setting is four numbers joined by underscores, in the same
// order; "200_180_200_180" would set left 200 and top 180. With any other number of parts the
// document keeps its margins.
void YDKExcelWidget::applyDefaultMargins(QAxWidget *ocx)
{
    for (int i = 0; i < 4; ++i) {
        if (ocx->dynamicCall("PrintGetMargin(int)", i).toInt() != kNewDocumentMargins[i])
            return;
    }
    const QStringList parts = defaultPrintMargins().split(QLatin1Char('_'));
    if (parts.size() != 4)
        return;
    ocx->dynamicCall("PrintSetMargin(int,int,int,int)", parts.at(0).toInt(), parts.at(1).toInt(), parts.at(2).toInt(),
        parts.at(3).toInt());
}

// Marks the current tab, not the one whose control sent the signal. The prefix match accepts any
// signal name beginning with ChangeCell, whatever follows; a successful save clears the flag.
void YDKExcelWidget::recSlot(const QString &name, int, void *)
{
    const int index = getCurrentIndex();
    if (index < 0 || index >= m_tabInfos.size())
        return;
    if (name.startsWith(QLatin1String("ChangeCell"), Qt::CaseSensitive))
        m_tabInfos[index].modified = true;
}

void YDKExcelWidget::allowInputFormula(int, int, int &allow)
{
    allow = 0;
    // The control keeps what was typed (in its editor, or as plain text where the user left
    // the cell): the user is told why it was not taken as a formula.
    YDKMessageBox::showInfo(kFormulaRefused, this);
}

// Opens the editor only for a cell that holds a formula; a double click elsewhere adds nothing
// here.
void YDKExcelWidget::mouseDClick(int column, int row)
{
    QAxWidget *ocx = getCurrentOcx();
    if (!ocx)
        return;
    if (ocx->dynamicCall("IsFormulaCell(int, int, int)", column, row, 0).toInt() >= 1)
        ocx->dynamicCall("StartEdit(int, int)", column, row);
}

void YDKExcelWidget::templateTableDClicked()
{
    const QString templateId = getCurrentFileName();
    if (!templateId.isEmpty())
        emit templateDClicked(templateId);
}
