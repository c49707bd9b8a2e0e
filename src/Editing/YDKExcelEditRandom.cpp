// Random measured values of the current table: generating them and the settings pop-up.
#include "YDKExcelEdit.h"

#include "QAxWidget.h"
#include "YDKCllWidget.h"
#include "YDKDialog.h"
#include "YDKExcelWidget.h"
#include "YDKMeasureSetting.h"

namespace {

// Fills the measured cells of the current table with values and applies the settings that steer
// them. The controller of the current tab is looked up anew for each command and may be null. Each
// measured item goes to its fillMeasuredItem, either directly or, for an item with condition
// cells, through the first condition that is set. The settings dialog reports to
// applyRandomSettings, which stores the settings first and then refills either the selected rows
// or everything.
YDKCllWidget *currentController(YDKExcelWidget *container)
{
    if (!container)
        return nullptr;
    const int index = container->getCurrentIndex();
    const QList<YDKExcelTabInfo> &tabs = container->getTabInfoList();
    return index >= 0 && index < tabs.size() ? tabs.at(index).cllWidget : nullptr;
}

} // namespace

void YDKExcelEdit::generateRandomValues()
{
    YDKCllWidget *controller = currentController(m_excelWidget);
    if (!controller || !controller->getCllConfig())
        return;
    const int count = controller->getCllConfig()->measuredCount();
    for (int i = 0; i < count; ++i) {
        const YDKCllConfig::MeasuredInfo item = controller->getCllConfig()->measuredAt(i);
        // An item without condition cells is filled with zeros in place of a column, row and
        // sheet; the others need a condition to choose by.
        if (item.selections.isEmpty())
            controller->fillMeasuredItem(item, 0, 0, 0);
        else
            fillItemByCondition(item, controller);
    }
}

// The first condition cell that reads 1 decides, and its position is passed on. With cells reading
// 0, 1 and 1 the second is used and the third is not read. When none reads 1, nothing is filled.
void YDKExcelEdit::fillItemByCondition(const YDKCllConfig::MeasuredInfo &item, YDKCllWidget *controller)
{
    QAxWidget *ocx = control();
    if (!ocx || !controller)
        return;
    for (const YDKCllConfig::CellInfo &condition : item.selections) {
        const QVariant v
            = ocx->dynamicCall("GetCellDouble(int, int, int)", condition.column, condition.row, condition.sheet);
        if (v.toInt() == 1) {
            controller->fillMeasuredItem(item, condition.column, condition.row, condition.sheet);
            return;
        }
    }
}

void YDKExcelEdit::showRandomNumberDialog()
{
    YDKCllWidget *controller = currentController(m_excelWidget);
    if (!controller)
        return;
    auto *dialog = new YDKDialog(true, nullptr);
    dialog->setParent(parentWidget(), dialog->windowFlags());
    dialog->setWindowFlags(dialog->windowFlags() | Qt::Tool);
    dialog->setTitle(QStringLiteral("设置随机数"));
    auto *settings = new YDKMeasureSetting(controller, dialog);
    dialog->setContentWidget(settings);
    connect(settings, &YDKMeasureSetting::cancel, dialog, &QWidget::close);
    connect(settings, &YDKMeasureSetting::confirm, this, &YDKExcelEdit::applyRandomSettings);
    // Blocks until the dialog is closed, so applyRandomSettings runs while it is still open. The
    // delete afterwards is needed because the dialog is created on the heap for each call.
    dialog->exec();
    delete dialog;
}

void YDKExcelEdit::applyRandomSettings(int passRate, int digits, QMap<QString, float> variables, int scope)
{
    YDKCllWidget *controller = currentController(m_excelWidget);
    if (!controller)
        return;
    // Digits, pass rate and variables must all be stored before the fill below, or the values
    // would be made from the old settings.
    controller->setMeasuredDigits(digits, scope);
    controller->setMeasuredPassRate(passRate, scope);
    for (auto it = variables.constBegin(); it != variables.constEnd(); ++it) {
        if (const QSharedPointer<YDKCllConfig> config = controller->getCllConfig())
            config->setMeasuredValue(it.key(), it.value());
    }
    // Scope 1 means the selected rows; any other value refills the whole table.
    if (scope == 1)
        fillSelectedRandomValues(controller);
    else
        generateRandomValues();
}

void YDKExcelEdit::fillSelectedRandomValues(YDKCllWidget *controller)
{
    const QSharedPointer<YDKCllConfig> config = controller->getCllConfig();
    if (!config)
        return;
    // Settings made for the selected rows refill those rows only; the values of the others stay.
    const QVector<YDKCllConfig::MeasuredFormulaInfo> chosen = controller->selectedToleranceItems();
    auto isChosen = [&chosen](const YDKCllConfig::MeasuredFormulaInfo &item) {
        for (const YDKCllConfig::MeasuredFormulaInfo &c : chosen) {
            // Items are matched by position, and the sheet has to agree too, since the same row
            // and column exist on other sheets.
            if (c.row == item.row && c.column == item.column && c.sheet == item.sheet)
                return true;
        }
        return false;
    };
    for (int i = 0; i < config->measuredCount(); ++i) {
        // A local copy, so that narrowing its formulas below does not change the configuration's
        // own list.
        YDKCllConfig::MeasuredInfo record = config->measuredAt(i);
        QVector<YDKCllConfig::MeasuredFormulaInfo> kept;
        for (const YDKCllConfig::MeasuredFormulaInfo &item : record.formulas) {
            if (isChosen(item))
                kept.append(item);
        }
        if (kept.isEmpty())
            continue;
        // A group fills as one: its chosen column's items together, its other cells emptied.
        if (!record.selections.isEmpty()) {
            // The record goes in whole and not cut down to kept, so one chosen item is enough to
            // refill its group.
            fillItemByCondition(record, controller);
            continue;
        }
        // For a record without conditions only the chosen items remain: of five formulas with two
        // chosen, two are passed on.
        record.formulas = kept;
        controller->fillMeasuredItem(record, 0, 0, 0);
    }
}
