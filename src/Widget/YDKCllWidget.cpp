#include "YDKCllWidget.h"

#include "YDKMessageBox.h"
#include "YDKPositionManager.h"
#include "YDKProject.h"
#include "YDKProjectData.h"
#include "YDKServerManager.h"
#include "YDKWeatherData.h"

#include "QAxWidget.h"
#include "RVNException.h"

namespace {

// The shared background of filled cells (option colour 35).
constexpr int kFilledBackColor = 14665873;
constexpr int kDropListStyle = 6;

QString firstLine(const QString &options)
{
    return options.section(QLatin1Char('\n'), 0, 0);
}

} // namespace

YDKCllWidget::YDKCllWidget(YDKProject *project, const QString &tableId, QAxWidget *control,
    const QByteArray &configBytes, const QString &tableName, QObject *parent)
    : QObject(parent)
    , m_project(project)
    , m_tableId(tableId)
    , m_control(control)
    , m_configBytes(configBytes)
    , m_tableName(tableName)
{
    // The configuration is the controller's child; the shared pointer must not delete it a
    // second time, so it only drops its reference.
    m_cllConfig = QSharedPointer<YDKCllConfig>(
        new YDKCllConfig(m_project, m_configBytes, m_tableName, this), [](YDKCllConfig *) {});
    loadSerialCells();
    connect(m_cllConfig.data(), &YDKCllConfig::shifted, this, &YDKCllWidget::followShift);
    if (m_project && m_project->projectData())
        m_projectCity = m_project->projectData()->projectDetails().projectCity;
}

YDKCllWidget::~YDKCllWidget() = default;

QMap<QString, int> YDKCllWidget::byFormulaKey(int ToleranceItem::*setting) const
{
    QMap<QString, int> keyed;
    for (int i = 0; i < m_cllConfig->measuredCount(); ++i) {
        for (const ToleranceItem &item : m_cllConfig->measuredAt(i).formulas)
            keyed.insert(YDKCllConfig::measuredFormulaKey(item.row, item.column, item.sheet), item.*setting);
    }
    return keyed;
}

void YDKCllWidget::loadSerialCells()
{
    m_serialCells.clear();
    for (int i = 0; i < m_cllConfig->serialNumberCount(); ++i) {
        const YDKCllConfig::CellInfo &cell = m_cllConfig->serialNumberAt(i);
        m_serialCells.insert(QStringLiteral("%1_%2").arg(cell.sheet).arg(cell.row), cell);
    }
}

void YDKCllWidget::followShift()
{
    m_measuredCells.clear(); // built again when next asked
    loadSerialCells();
    // The texts the moved cells show are what they held: nothing of the edit is to be checked.
    if (m_control) {
        rememberMeasuredTexts();
        rememberFillingTexts();
        rememberChainTexts();
    }
}

int YDKCllWidget::init()
{
    markFormTexts();
    initSheets();
    return 1;
}

void YDKCllWidget::initSheets()
{
    // A hook may change the configuration: the count is read again for every record.
    for (int i = 0; i < m_cllConfig->fillingRuleCount(); ++i)
        initFillingRule(m_cllConfig->fillingRuleAt(i));
    connectControlEvents();
    fillRequestNumber();
    initMeasuredItems();
    rememberMeasuredTexts();
    fitFillingCells();
    const int sheets = m_control->dynamicCall("GetTotalSheets()").toInt();
    for (int s = 0; s < sheets; ++s)
        scanSheet(s);
    m_control->dynamicCall("SetCurSheet(int)", 0);
    rememberFillingTexts();
    rememberChainTexts();
}

void YDKCllWidget::writeFilledText(const FillingRule &record, const QString &text)
{
    m_control->dynamicCall("SetCellTextStyle(int, int, int, int)", record.column, record.row, record.sheet, 2);
    m_control->dynamicCall("SetCellString(int, int, int, QString)", record.column, record.row, record.sheet, text);
}

void YDKCllWidget::initFillingRule(const FillingRule &source)
{
    const FillingRule record = source; // hooks and writes must not pull it from under us
    m_control->dynamicCall("SetDroplistCell(int, int, int, QString, int)", record.column, record.row, record.sheet,
        record.dropList, kDropListStyle);
    if (record.name == QLatin1String("project-name")) {
        // The project's name comes from the project unless the user gave the cell a text of
        // their own (typed or replaced): that stays. The cell keeps its own colour.
        if (record.userChanged && !record.value.isEmpty()) {
            writeFilledText(record, record.value);
            return;
        }
        const QString line = firstLine(record.dropList);
        writeFilledText(record, line);
        m_cllConfig->setElementValue(record.name, line, record.userChanged);
        return;
    }
    if (record.userChanged) {
        writeFilledText(record, record.value);
    } else if (record.value.isEmpty()) {
        const QString line = firstLine(record.dropList);
        writeFilledText(record, line);
        m_cllConfig->setElementValue(record.name, line, record.userChanged);
    } else if (isProjectUnitKey(record.name) || record.name == QLatin1String("construction-site")) {
        fillUnitCell(record);
    } else if (m_project && m_project->projectData() && m_project->projectData()->contacts()) {
        const YDKContactListPtr contacts = m_project->projectData()->contacts();
        for (int i = 0; i < contacts->count(); ++i) {
            const YDKContactInfo *contact = contacts->at(i);
            if (!contact || contact->tagName != record.name || !contact->isChanged)
                continue;
            writeFilledText(record, contact->contactName);
            m_cllConfig->setElementValue(record.name, contact->contactName, record.userChanged);
        }
    }
    const int color = m_control->dynamicCall("FindColorIndex(int, int)", kFilledBackColor, 1).toInt();
    m_control->dynamicCall("SetCellBackColor(int, int, int, int)", record.column, record.row, record.sheet, color);
}

void YDKCllWidget::connectControlEvents()
{
    connect(m_control, &QAxWidget::EditFinish, this, &YDKCllWidget::editFinish);
    connect(m_control, &QAxWidget::MouseDClick, this, [this](int column, int row) {
        if (onMouseDClick(column, row))
            m_control->dynamicCall("TakeMouseDClick()");
    });
    connect(m_control, &QAxWidget::SelChanged, this, &YDKCllWidget::onSelChanged);
    connect(m_control, &QAxWidget::CheckCellChanged, this, &YDKCllWidget::checkCellChanged);
    // The configuration follows the rows and columns that an undo or redo takes back or makes
    // again, as it followed the commands that made them.
    connect(m_control, &QAxWidget::LinesReplayed, this, [this](int sheet, int kind, int at, int undone) {
        m_cllConfig->followHistory(sheet, static_cast<YDKTableShiftKind>(kind), at, undone != 0);
    });
    // A paste, cut, clear, undo or redo of the user raises one change per cell, then one
    // ChangesDone: the action is followed once, when it is over.
    connect(m_control, &QAxWidget::ChangesDone, this, &YDKCllWidget::followUserAction);
    // A refusal carries its cell by name only: (column, row, sheet, action); so do the question
    // before a paste: (c1, r1, c2, r2, allow by reference), and Tab's question for the cells the
    // user types into: (sheet, cells by reference, first row, last row).
    connect(m_control, &QAxWidget::signal, this, [this](const QString &name, int argc, void *argv) {
        QVariantList &args = *static_cast<QVariantList *>(argv);
        if (argc >= 2 && name.startsWith(QLatin1String("TabCells("))) {
            if (const std::optional<QPolygon> cells
                = userCells(args.at(0).toInt(), args.value(2, 1).toInt(), args.value(3, INT_MAX).toInt()))
                args[1] = QVariant::fromValue(*cells);
        } else if (argc >= 3 && name.startsWith(QLatin1String("EditRefused("))) {
            onEditRefused(args.at(0).toInt(), args.at(1).toInt(), args.at(2).toInt(), args.value(3).toInt());
        } else if (argc >= 5 && name.startsWith(QLatin1String("AllowPaste("))) {
            if (args.at(4).toInt() != 0
                && !allowPaste(args.at(0).toInt(), args.at(1).toInt(), args.at(2).toInt(), args.at(3).toInt()))
                args[4] = 0;
        }
    });
}

int YDKCllWidget::getConfigBytes(QByteArray &out) const
{
    m_cllConfig->writeXml(out);
    return 1;
}

int YDKCllWidget::disclosureLastRow(int sheet) const
{
    int last = -1;
    bool found = false;
    for (const YDKCllConfig::ContentEndRow &end : m_cllConfig->tcContentEndRows()) {
        if (end.sheet != sheet)
            continue;
        last = found ? std::max(last, end.row) : end.row;
        found = true;
    }
    return found ? last - 1 : -2;
}

void YDKCllWidget::onSelChanged(int, int, int column, int row)
{
    try {
        const int sheet = m_control->dynamicCall("GetCurSheet()").toInt();
        for (int i = 0; i < m_cllConfig->fillingRuleCount(); ++i) {
            const FillingRule record = m_cllConfig->fillingRuleAt(i);
            if (record.column != column || record.row != row || record.sheet != sheet)
                continue;
            if (record.name != QLatin1String("construction-site")) {
                // Names and companies come from the contacts and units as they are now: the
                // user may have added some in 通讯录 since the table opened.
                const QString list = m_cllConfig->dropListForKey(record.name);
                if (list.isEmpty() || list == record.dropList)
                    continue;
                m_cllConfig->fillingRuleAt(i).dropList = list;
                m_control->dynamicCall(
                    "SetDroplistCell(int, int, int, QString, int)", column, row, sheet, list, kDropListStyle);
                continue;
            }
            QStringList positions;
            const QString projectId
                = m_project && m_project->projectData() ? m_project->projectData()->projectInfo().proId : QString();
            distinctLookupValues(projectId, positions);
            QString list;
            for (const QString &position : positions)
                list += position + QLatin1String("\r\n");
            m_control->dynamicCall(
                "SetDroplistCell(int, int, int, string, int)", column, row, sheet, list, kDropListStyle);
        }
    } catch (const RVNException &e) {
        reportFailure(e.message());
    }
}

void YDKCllWidget::reportFailure(const QString &message) const
{
    YDKMessageBox::showInfo(message, m_control);
}

QVariantMap YDKCllWidget::getWeatherData(const QString &location, const QString &startDate, const QString &endDate)
{
    return YDKServerManager::instance()->getDailyWeather(location, startDate, endDate);
}

QMap<QString, QString> YDKCllWidget::requestHourTmpInfo(const QString &date, const QString &location)
{
    static const char *const kSlotKeys[] = {"02", "08", "14", "20"};
    const QMap<int, QString> temperatures
        = weatherSlotTemperatures(YDKServerManager::instance()->getObserveWeather(location, date));
    QMap<QString, QString> readings;
    for (auto it = temperatures.cbegin(); it != temperatures.cend(); ++it)
        readings.insert(QLatin1String(kSlotKeys[it.key()]), it.value());
    return readings;
}
