#include "YDKCllConfig.h"

#include "LumoObserver.h"
#include "LumoTopics.h"
#include "RVNException.h"
#include "YDKException.h"
#include "YDKProjectSource.h"
#include "YDKRangeFormula.h"
#include "YDKRegion.h"

#include <QDebug>
#include <QRegularExpression>
#include <algorithm>

namespace {

int toInt(const QString &text)
{
    return text.toInt(nullptr, 10); // 0 when it is no integer
}

int intAttribute(const IRVNXMLNodePtr &node, const QString &name)
{
    return toInt(node.attribute(name));
}

// The sheet of a cell element; 0 for a missing element or attribute.
int sheetOf(const IRVNXMLNodePtr &node)
{
    return !node.isNull() && node.hasAttribute(QStringLiteral("sheet")) ? intAttribute(node, QStringLiteral("sheet")) : 0;
}

bool isNamed(const IRVNXMLNodePtr &node, const QString &name)
{
    return node.name().compare(name, Qt::CaseInsensitive) == 0;
}

int childCount(const IRVNXMLNodePtr &node)
{
    return node.childNodes().count();
}

// Calls f for every child element in document order. Text and comment nodes are skipped: they
// carry no cell, and a record built from one would point the key index at a non-element.
template<typename F> void forEachChild(const IRVNXMLNodePtr &node, F f)
{
    IRVNXMLNodePtr child = node.childNode(QString());
    if (!child.isNull() && !child->isElement())
        child = child.nextSiblingNamed(QString());
    for (; !child.isNull(); child = child.nextSiblingNamed(QString()))
        f(child);
}

YDKCllConfig::CellInfo cellInfo(const IRVNXMLNodePtr &node)
{
    return {node.name(), intAttribute(node, QStringLiteral("y")), intAttribute(node, QStringLiteral("x")), sheetOf(node)};
}

YDKCllConfig::CellValueInfo cellValueInfo(const IRVNXMLNodePtr &node)
{
    return {node.name(), intAttribute(node, QStringLiteral("y")), intAttribute(node, QStringLiteral("x")), sheetOf(node),
            node.attribute(QStringLiteral("value"))};
}

YDKCllConfig::CellNumberInfo cellNumberInfo(const IRVNXMLNodePtr &node, const QString &numberAttribute)
{
    return {node.name(), intAttribute(node, QStringLiteral("y")), intAttribute(node, QStringLiteral("x")), sheetOf(node),
            intAttribute(node, numberAttribute)};
}

template<typename T> T &itemAt(QList<T> &list, int index)
{
    if (index < 0 || index >= list.size())
        throw YDKException(QStringLiteral("下标错误"));
    return list[index];
}

QString numberText15(float value)
{
    return QString::number(double(value), 'g', 15);
}

struct KeyText
{
    const char *key;
    const char *text;
};

const KeyText SignerRoles[] = {
    {"project-manager", "项目经理"},
    {"professional-foreman", "专业工长(施工员)"},
    {"technical-director", "项目技术负责人"},
    {"quality-director", "项目质量负责人"},
    {"project-director", "项目负责人"},
    {"professional-technical-director", "项目专业技术负责人"},
    {"supervision-engineer", "总监理工程师"},
    {"professional-supervision-engineer", "专业监理工程师"},
    {"supervision-worker", "监理工程师"},
};

const KeyText OtherSignerRoles[] = {
    {"quality-inspector", "项目专业质检员"},
    {"tester", "试验员"},
    {"construction-project-manager", "(建设)项目负责人"},
    {"construction_technical-director", "(建设)项目技术负责人"},
    {"construction-professional-technical-director", "(建设)项目专业负责人"},
    {"unit-technical-director", "(分包)单位技术负责人"},
    {"subcontracting-project-manager", "(分包)项目负责人"},
    {"subcontracting-technical-director", "(分包)项目技术负责人"},
    {"subcontracting-quality-inspector", "(分包)项目专业质检员"},
    {"subcontracting-professional-foreman", "(分包)专业工长(施工员)"},
    {"subcontracting-group-leader", "(分包)施工班组长"},
    {"survey-project-manager", "(勘察)项目负责人"},
    {"design-project-manager", "(设计)项目负责人"},
    {"experiment-project-manager", "(试验)项目负责人"},
    {"supervisor-project-manager", "(质监)项目负责人"},
};

bool keyIs(const QString &key, const char *name)
{
    return key.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

// Whether a text can stand as an element name in the saved document. The document model takes
// any name, but the file must read back, so a rename to anything else is refused.
bool isElementName(const QString &name)
{
    if (name.isEmpty() || name.at(0).isDigit() || name.at(0) == QLatin1Char('-') || name.at(0) == QLatin1Char('.'))
        return false;
    static const QString forbidden = QStringLiteral("<>&\"'/=?!");
    return std::none_of(name.begin(), name.end(), [](QChar c) { return c.isSpace() || c.category() == QChar::Other_Control || forbidden.contains(c); });
}

// Number of decimals of one end of an evaluated range.
int decimalCount(const QString &end)
{
    const QStringList parts = end.split(QLatin1Char('.'));
    return parts.size() > 1 ? parts.at(1).size() : 0;
}

} // namespace

YDKCllConfig::YDKCllConfig(YDKProjectSource *project, const QByteArray &xml, const QString &constructionSite, QObject *parent)
    : QObject(parent)
    , m_project(project)
    , m_xmlBytes(xml)
    , m_constructionSite(constructionSite)
    , m_tableName(constructionSite)
{
    parseAll(xml);
    subscribeTopic(LumoTopics::ExcelWidgetUpdateIntelligentize, this, SLOT(updateConfInfo(const QVariantList &)));
}

YDKCllConfig::~YDKCllConfig() = default;

QString YDKCllConfig::measuredFormulaKey(int row, int column, int sheet)
{
    return QStringLiteral("%1,%2,%3").arg(row).arg(column).arg(sheet);
}

void YDKCllConfig::parseAll(const QByteArray &xml)
{
    m_loaded = m_document.loadXMLFromBytes(xml);
    if (!m_loaded)
        return;
    parseFillingRules();
    parseSummaries();
    parseRequestForm();
    parseMeasured();
    parseSerialNumbers();
    completeMeasuredFormulas();
    parseConstructLog();
    parseTableTitles();
    parseGeneralFilling();
    parseCountDisRows();
    parseCountDisLayout();
    parseTableContent(m_document);
}

// ---- filling rules, construction log and project-value keys

void YDKCllConfig::parseRuleSection(const IRVNXMLNodePtr &section, QList<FillingRuleInfo> &list)
{
    forEachChild(section, [&](const IRVNXMLNodePtr &child) {
        FillingRuleInfo info;
        info.name = child.name();
        info.value = child.attribute(QStringLiteral("value"));
        info.column = intAttribute(child, QStringLiteral("y"));
        info.row = intAttribute(child, QStringLiteral("x"));
        info.sheet = sheetOf(child);
        info.userChanged = child.hasAttribute(QStringLiteral("userChanged"))
            && intAttribute(child, QStringLiteral("userChanged")) != 0;
        info.dropList = dropListForKey(info.name);
        list.append(info);
        m_keyIndex.insert(info.name, child);
    });
}

void YDKCllConfig::parseFillingRules()
{
    forEachChild(m_document.documentElement(), [&](const IRVNXMLNodePtr &section) {
        if (isNamed(section, QStringLiteral("fillingRule")))
            parseRuleSection(section, m_fillingRules);
        else if (isNamed(section, QStringLiteral("inspectionlot")))
            parseInspectionLot(section);
    });
}

void YDKCllConfig::parseConstructLog()
{
    forEachChild(m_document.documentElement(), [&](const IRVNXMLNodePtr &section) {
        if (isNamed(section, QStringLiteral("ConstructLog")))
            parseRuleSection(section, m_constructLogFields);
    });
}

QString YDKCllConfig::dropListForKey(const QString &key)
{
    // Trailing digits let one table hold several cells for one value under distinct keys.
    static const QRegularExpression trailingDigits(QStringLiteral("\\d*$"));
    QString base = key;
    base.remove(trailingDigits);

    const bool projectKey = keyIs(base, "project-name") || keyIs(base, "project-location")
        || keyIs(base, "project-addressn") || keyIs(base, "construction-area") || keyIs(base, "structure-type")
        || keyIs(base, "base-type") || keyIs(base, "construction-permit");
    if (projectKey) {
        // A configuration built without a project offers nothing.
        if (!m_project || !m_project->hasProjectValues())
            return QString();
        if (keyIs(base, "project-location"))
            return regionName(m_project->projectValuesInfo().location);
        const YDKProjectDetails details = m_project->projectValuesDetails();
        if (keyIs(base, "project-name"))
            return details.projectName + QLatin1Char('\n');
        if (keyIs(base, "project-addressn"))
            return details.projectAddress;
        if (keyIs(base, "construction-area"))
            return details.constructionArea;
        if (keyIs(base, "structure-type"))
            return details.structureType;
        if (keyIs(base, "base-type"))
            return details.baseType;
        return details.constructionPermit;
    }
    if (std::optional<QString> text = companyNamesForKey(base))
        return *text;
    if (std::optional<QString> text = signerNamesForKey(base))
        return *text;
    return otherSignerNamesForKey(base).value_or(QString());
}

std::optional<QString> YDKCllConfig::companyNamesForKey(const QString &key) const
{
    static const char *const keys[] = {"construction-company", "subcontractor-company", "building-company",
                                       "design-company", "supervisor-company", "survey-company",
                                       "experiment-company", "quality-supervision-company"};
    const auto found = std::find_if(std::begin(keys), std::end(keys), [&](const char *k) { return keyIs(key, k); });
    if (found == std::end(keys))
        return std::nullopt;
    if (!m_project || !m_project->hasProjectValues())
        return QString();
    const YDKProjectDetails details = m_project->projectValuesDetails();
    const QStringList *lists[] = {&details.constructionCompany, &details.subContractorCompany,
                                  &details.buildingCompany, &details.designCompany,
                                  &details.supervisorCompany, &details.surveyCompany,
                                  &details.experimentCompany, &details.qualitySupervisionCompany};
    return joinLines(*lists[found - std::begin(keys)]);
}

std::optional<QString> YDKCllConfig::signerNamesForKey(const QString &key) const
{
    for (const KeyText &role : SignerRoles) {
        if (keyIs(key, role.key))
            return contactNamesForPosition(QString::fromUtf8(role.text));
    }
    return std::nullopt;
}

std::optional<QString> YDKCllConfig::otherSignerNamesForKey(const QString &key)
{
    for (const KeyText &role : OtherSignerRoles) {
        if (keyIs(key, role.key))
            return contactNamesForPosition(QString::fromUtf8(role.text));
    }
    if (keyIs(key, "construction-site")) {
        static const QRegularExpression leadingSpace(QStringLiteral("^\\s*"));
        m_constructionSite.remove(leadingSpace);
        return m_constructionSite + QLatin1Char('\n');
    }
    return std::nullopt;
}

QString YDKCllConfig::contactNamesForPosition(QString position) const
{
    if (!m_project || !m_project->hasProjectValues())
        return QString();
    const YDKContactListPtr contacts = m_project->projectValuesContacts();
    if (!contacts)
        return QString();
    QList<const YDKContactInfo *> matched;
    for (const YDKContactInfo *contact : *contacts) {
        if (contact && contact->position.compare(position, Qt::CaseInsensitive) == 0)
            matched.append(contact);
    }
    for (int i = 0; i < matched.size(); ++i) {
        if (matched.at(i)->isDefault) {
            matched.swapItemsAt(0, i);
            break;
        }
    }
    QString names;
    for (const YDKContactInfo *contact : qAsConst(matched))
        names += contact->contactName + QLatin1Char('\n');
    return names;
}

QString YDKCllConfig::joinLines(const QStringList &items)
{
    QString text;
    for (const QString &item : items)
        text += item + QLatin1Char('\n');
    return text;
}

// ---- inspection lots and summaries

void YDKCllConfig::parseInspectionLot(const IRVNXMLNodePtr &inspectionLot)
{
    m_samplingRecords.clear();
    forEachChild(inspectionLot, [&](const IRVNXMLNodePtr &child) {
        if (isNamed(child, QStringLiteral("unit"))) {
            m_inspectionUnits.append(cellValueInfo(child));
            m_keyIndex.insert(child.name(), child);
        } else if (isNamed(child, QStringLiteral("sampling"))) {
            SamplingInfo item;
            item.name = child.name();
            SamplingRecordInfo record;

            const IRVNXMLNodePtr minimum = findChildNode(child, QStringLiteral("minimum"));
            item.minimumType = minimum.isNull() ? 1 : intAttribute(minimum, QStringLiteral("type"));
            item.minimumColumn = intAttribute(minimum, QStringLiteral("y"));
            item.minimumRow = intAttribute(minimum, QStringLiteral("x"));
            item.minimumValue = intAttribute(minimum, QStringLiteral("value"));
            item.minimumMin = intAttribute(minimum, QStringLiteral("min"));
            item.minimumLimit = intAttribute(minimum, QStringLiteral("limit"));
            record.minimumColumn = item.minimumColumn;
            record.minimumRow = item.minimumRow;

            const IRVNXMLNodePtr actual = findChildNode(child, QStringLiteral("actual"));
            item.actualColumn = intAttribute(actual, QStringLiteral("y"));
            item.actualRow = intAttribute(actual, QStringLiteral("x"));
            record.actualColumn = item.actualColumn;
            record.actualRow = item.actualRow;

            const IRVNXMLNodePtr recordCell = findChildNode(child, QStringLiteral("record"));
            item.recordColumn = intAttribute(recordCell, QStringLiteral("y"));
            item.recordRow = intAttribute(recordCell, QStringLiteral("x"));
            record.recordRow = item.recordRow;
            item.recordValue = intAttribute(recordCell, QStringLiteral("value"));

            const IRVNXMLNodePtr result = findChildNode(child, QStringLiteral("result"));
            item.resultColumn = intAttribute(result, QStringLiteral("y"));
            item.resultRow = intAttribute(result, QStringLiteral("x"));
            item.resultValue = intAttribute(result, QStringLiteral("value"));
            item.resultType = intAttribute(result, QStringLiteral("type"));
            item.sheet = sheetOf(result);
            record.sheet = item.sheet;

            // "first-second-mode-text"; anything else takes the defaults 4, 6 and mode 0.
            const IRVNXMLNodePtr orignal = findChildNode(child, QStringLiteral("orignal"));
            const QStringList parts = orignal.attribute(QStringLiteral("value")).split(QLatin1Char('-'));
            if (parts.size() == 4) {
                record.orignalFirst = toInt(parts.at(0));
                if (record.orignalFirst == 0)
                    record.orignalFirst = 4;
                record.orignalSecond = toInt(parts.at(1));
                if (qint64(record.orignalSecond) - record.orignalFirst > 100)
                    record.orignalSecond = 6;
                record.orignalMode = toInt(parts.at(2));
                record.orignalText = parts.at(3);
            } else {
                record.orignalFirst = 4;
                record.orignalSecond = 6;
                record.orignalMode = 0;
            }

            m_samplingRecords.append(record);
            m_samplingItems.append(item);
            m_keyIndex.insert(item.name, child);
        } else if (isNamed(child, QStringLiteral("constructtion-result"))
                   || isNamed(child, QStringLiteral("supervisor-result"))) {
            m_inspectionResults.append(cellNumberInfo(child, QStringLiteral("value")));
            m_keyIndex.insert(child.name(), child);
        }
    });
}

void YDKCllConfig::parseSummaries()
{
    const auto summary = [](const IRVNXMLNodePtr &section, const QString &first, const QString &second) {
        const IRVNXMLNodePtr a = findChildNode(section, first);
        const IRVNXMLNodePtr b = findChildNode(section, second);
        SummaryInfo info;
        info.name = section.name();
        info.firstColumn = intAttribute(a, QStringLiteral("y"));
        info.firstRow = intAttribute(a, QStringLiteral("x"));
        info.secondColumn = intAttribute(b, QStringLiteral("y"));
        info.secondRow = intAttribute(b, QStringLiteral("x"));
        info.firstSheet = sheetOf(a);
        info.secondSheet = sheetOf(b);
        return info;
    };
    const auto cells = [this](const IRVNXMLNodePtr &section, QList<CellValueInfo> &list) {
        forEachChild(section, [&](const IRVNXMLNodePtr &child) {
            list.append(cellValueInfo(child));
            m_keyIndex.insert(child.name(), child);
        });
    };

    forEachChild(m_document.documentElement(), [&](const IRVNXMLNodePtr &section) {
        if (isNamed(section, QStringLiteral("jyp-summary"))) {
            if (childCount(section) > 0) {
                m_jypSummaries.append(summary(section, QStringLiteral("fxname"), QStringLiteral("fbname")));
                m_keyIndex.insert(section.name(), section);
            }
        } else if (isNamed(section, QStringLiteral("jyp-summary-filling"))) {
            cells(section, m_jypSummaryCells);
        } else if (isNamed(section, QStringLiteral("fx-summary"))) {
            if (childCount(section) > 0) {
                m_fxSummaries.append(summary(section, QStringLiteral("result"), QStringLiteral("conclusion")));
                m_keyIndex.insert(section.name(), section);
            }
        } else if (isNamed(section, QStringLiteral("fx-summary-filling"))) {
            cells(section, m_fxSummaryCells);
        }
    });
}

// ---- request form, numbers, dates, serial numbers, titles, general filling

void YDKCllConfig::parseRequestForm()
{
    forEachChild(m_document.documentElement(), [&](const IRVNXMLNodePtr &section) {
        if (isNamed(section, QStringLiteral("byd-filling"))) {
            if (childCount(section) == 0)
                return;
            const IRVNXMLNodePtr fxname = findChildNode(section, QStringLiteral("jyp-fxname"));
            const IRVNXMLNodePtr tableFxname = findChildNode(section, QStringLiteral("jyp-table-fxname"));
            const IRVNXMLNodePtr fxJyp = findChildNode(section, QStringLiteral("jyp-fx-jyp"));
            RequestFormInfo info;
            info.name = section.name();
            info.jypFxnameColumn = intAttribute(fxname, QStringLiteral("y"));
            info.jypFxnameRow = intAttribute(fxname, QStringLiteral("x"));
            info.jypTableFxnameColumn = intAttribute(tableFxname, QStringLiteral("y"));
            info.jypTableFxnameRow = intAttribute(tableFxname, QStringLiteral("x"));
            info.jypFxJypColumn = intAttribute(fxJyp, QStringLiteral("y"));
            info.jypFxJypRow = intAttribute(fxJyp, QStringLiteral("x"));
            info.sheet = sheetOf(fxJyp);
            m_requestForms.append(info);
            m_keyIndex.insert(info.name, section);
        } else if (isNamed(section, QStringLiteral("number"))) {
            parseNumberCells(section);
        } else if (isNamed(section, QStringLiteral("date"))) {
            forEachChild(section, [&](const IRVNXMLNodePtr &child) {
                m_dateCells.append(cellInfo(child));
                m_keyIndex.insert(child.name(), child);
            });
        }
    });
}

void YDKCllConfig::parseNumberCells(const IRVNXMLNodePtr &number)
{
    const bool ownCell = number.hasAttribute(QStringLiteral("y")) && number.hasAttribute(QStringLiteral("x"))
        && number.hasAttribute(QStringLiteral("type")) && intAttribute(number, QStringLiteral("y")) != 0
        && intAttribute(number, QStringLiteral("x")) != 0;
    if (ownCell) {
        m_numberCells.append(cellNumberInfo(number, QStringLiteral("type")));
        m_keyIndex.insert(number.name(), number);
        return;
    }
    forEachChild(number, [&](const IRVNXMLNodePtr &child) {
        m_numberCells.append(cellNumberInfo(child, QStringLiteral("type")));
        m_keyIndex.insert(child.name(), child);
    });
}

void YDKCllConfig::parseSerialNumbers()
{
    forEachChild(m_document.documentElement(), [&](const IRVNXMLNodePtr &section) {
        if (!isNamed(section, QStringLiteral("SerialNum")) || childCount(section) == 0)
            return;
        forEachChild(section, [&](const IRVNXMLNodePtr &child) {
            if (!isNamed(child, QStringLiteral("SerialNumAct")))
                return;
            m_serialNumbers.append(cellInfo(child));
            m_keyIndex.insert(child.name(), child);
        });
    });
}

void YDKCllConfig::parseTableTitles()
{
    forEachChild(m_document.documentElement(), [&](const IRVNXMLNodePtr &section) {
        if (isNamed(section, QStringLiteral("tableTitle"))) {
            forEachChild(section, [&](const IRVNXMLNodePtr &child) {
                if (!isNamed(child, QStringLiteral("title")))
                    return;
                m_tableTitles.append(cellInfo(child));
                m_keyIndex.insert(child.name(), child);
            });
        } else if (isNamed(section, QStringLiteral("ybjc")) && childCount(section) > 0) {
            const IRVNXMLNodePtr proj = findChildNode(section, QStringLiteral("ybjcProj"));
            const IRVNXMLNodePtr site = findChildNode(section, QStringLiteral("ybjcSite"));
            YbjcInfo info;
            info.name = section.name();
            info.projColumn = intAttribute(proj, QStringLiteral("y"));
            info.projRow = intAttribute(proj, QStringLiteral("x"));
            info.projSheet = sheetOf(proj);
            info.siteColumn = intAttribute(site, QStringLiteral("y"));
            info.siteRow = intAttribute(site, QStringLiteral("x"));
            m_ybjcCells.append(info);
            m_keyIndex.insert(info.name, section);
        }
    });
}

void YDKCllConfig::parseGeneralFilling()
{
    forEachChild(m_document.documentElement(), [&](const IRVNXMLNodePtr &section) {
        if (!isNamed(section, QStringLiteral("zlglGeneralFilling")) || childCount(section) == 0)
            return;
        const auto cell = [&](const char *name) {
            const IRVNXMLNodePtr node = findChildNode(section, QLatin1String(name));
            return CellPos{intAttribute(node, QStringLiteral("y")), intAttribute(node, QStringLiteral("x"))};
        };
        GeneralFillingInfo info;
        info.name = section.name();
        const CellPos index = cell("index"), content = cell("content"), creator = cell("creator"),
                      createDate = cell("createDate"), fileNumber = cell("fileNumber"), memo = cell("memo");
        info.indexColumn = index.column;
        info.indexRow = index.row;
        info.contentColumn = content.column;
        info.contentRow = content.row;
        info.creatorColumn = creator.column;
        info.creatorRow = creator.row;
        info.createDateColumn = createDate.column;
        info.createDateRow = createDate.row;
        info.fileNumberColumn = fileNumber.column;
        info.fileNumberRow = fileNumber.row;
        info.memoColumn = memo.column;
        info.memoRow = memo.row;
        m_generalFillings.append(info);
        m_keyIndex.insert(info.name, section);
    });
}

// ---- measured values: the records and their completion; editing them lives with the shifting

void YDKCllConfig::parseMeasured()
{
    forEachChild(m_document.documentElement(), [&](const IRVNXMLNodePtr &section) {
        if (!isNamed(section, QStringLiteral("measured")) || !section.hasChildNodes())
            return;
        MeasuredInfo group;
        m_measuredValueElements.append(QList<IRVNXMLNodePtr>());
        forEachChild(section, [&](const IRVNXMLNodePtr &child) { parseMeasuredChild(child, group); });
        m_measuredGroups.append(group);
    });
}

void YDKCllConfig::parseMeasuredChild(const IRVNXMLNodePtr &child, MeasuredInfo &group)
{
    if (isNamed(child, QStringLiteral("selection"))) {
        group.selections.append(cellInfo(child));
        m_keyIndex.insert(child.name(), child);
    } else if (isNamed(child, QStringLiteral("item"))) {
        forEachChild(child, [&](const IRVNXMLNodePtr &part) {
            if (isNamed(part, QStringLiteral("formula"))) {
                MeasuredFormulaInfo formula;
                const CellInfo cell = cellInfo(part);
                formula.name = cell.name;
                formula.column = cell.column;
                formula.row = cell.row;
                formula.sheet = cell.sheet;
                formula.data = part.attribute(QStringLiteral("data"));
                group.formulas.append(formula);
                const QString key = measuredFormulaKey(formula.row, formula.column, formula.sheet);
                m_keyIndex.insert(key, part);
                m_formulaKeys.insert(key);
            } else if (isNamed(part, QStringLiteral("random"))) {
                group.randoms.append(cellInfo(part));
                m_keyIndex.insert(part.name(), part);
            }
        });
    } else if (isNamed(child, QStringLiteral("value"))) {
        MeasuredValueInfo value;
        value.tag = child.name();
        value.name = child.attribute(QStringLiteral("name"));
        value.data = child.attribute(QStringLiteral("data")).toFloat();
        group.values.append(value);
        m_measuredValueElements.last().append(child);
        m_keyIndex.insert(value.name, child);
    }
}

void YDKCllConfig::completeMeasuredFormulas()
{
    for (int g = 0; g < m_measuredGroups.size(); ++g) {
        if (!m_measuredGroups.at(g).formulas.isEmpty())
            completeFormulaGroup(g);
    }
}

void YDKCllConfig::completeFormulaGroup(int g)
{
    MeasuredInfo &group = m_measuredGroups[g];
    for (MeasuredFormulaInfo &formula : group.formulas) {
        QString text = formula.data;
        text.remove(QLatin1Char(' '));
        for (const MeasuredValueInfo &value : qAsConst(group.values))
            text.replace(QLatin1Char('{') + value.name + QLatin1Char('}'), numberText15(value.data));
        text.replace(QLatin1Char('%'), QLatin1String("/100.0"));
        text.replace(QChar(0x2030), QLatin1String("/1000.0"));

        const IRVNXMLNodePtr element = keyElement(measuredFormulaKey(formula.row, formula.column, formula.sheet));
        const bool hasDigits = !element.isNull() && element.hasAttribute(QStringLiteral("digits"));
        formula.digits = hasDigits ? intAttribute(element, QStringLiteral("digits")) : getDecimalNumber(text);
        const bool hasPassRate = !element.isNull() && element.hasAttribute(QStringLiteral("passrate"));
        formula.passRate = hasPassRate ? intAttribute(element, QStringLiteral("passrate")) : 100;
    }
}

// ---- specimen columns

void YDKCllConfig::parseCountDisRows()
{
    forEachChild(m_document.documentElement(), [&](const IRVNXMLNodePtr &section) {
        if (!isNamed(section, QStringLiteral("countDis")) || childCount(section) < 1)
            return;
        forEachChild(section, [&](const IRVNXMLNodePtr &child) {
            const int row = intAttribute(child, QStringLiteral("x"));
            ensureCountDisRow(row);
            CountDisRowInfo &entry = m_countDisRows[row];
            entry.row = row;
            int *const columns[] = {&entry.indexColumn, &entry.constructSitColumn, &entry.testPiceNumberColumn,
                                    &entry.maintainWayColumn, &entry.makerDateColumn, &entry.designStrangColumn,
                                    &entry.ageDaysColumn, &entry.actPressStrangColumn, &entry.reachStrangColumn,
                                    &entry.docNumberColumn, &entry.stayArrayColumn, &entry.startDateColumn,
                                    &entry.endDateColumn};
            static const char *const kinds[] = {"index", "constructSit", "testPiceNumber", "maintainWay",
                                                "makerDate", "designStrang", "ageDays", "actPressStrang",
                                                "reachStrang", "docNumber", "stayArray", "startDate", "endDate"};
            for (int k = 0; k < 13; ++k) {
                if (isNamed(child, QLatin1String(kinds[k])))
                    *columns[k] = intAttribute(child, QStringLiteral("y"));
            }
            m_keyIndex.insert(child.name(), section);
        });
    });
}

void YDKCllConfig::parseCountDisLayout()
{
    forEachChild(m_document.documentElement(), [&](const IRVNXMLNodePtr &section) {
        if (!isNamed(section, QStringLiteral("countDis")) || childCount(section) < 1)
            return;
        forEachChild(section, [&](const IRVNXMLNodePtr &child) {
            CountDisLayout &layout = m_countDisLayout;
            layout.sectionName = section.name();
            const CellPos cell{intAttribute(child, QStringLiteral("y")), intAttribute(child, QStringLiteral("x"))};
            const struct
            {
                const char *kind;
                CellPos *target;
            } places[] = {{"constructSit", &layout.constructSit}, {"testPiceNumber", &layout.testPiceNumber},
                          {"maintainWay", &layout.maintainWay},   {"makerDate", &layout.makerDate},
                          {"designStrang", &layout.designStrang}, {"ageDays", &layout.ageDays},
                          {"reachStrang", &layout.reachStrang},   {"docNumber", &layout.docNumber},
                          {"startDate", &layout.startDate},       {"endDate", &layout.endDate}};
            if (isNamed(child, QStringLiteral("actPressStrang"))) {
                insertCellSorted(cell, m_actPressStrangCells);
            } else {
                for (const auto &place : places) {
                    if (isNamed(child, QLatin1String(place.kind)))
                        *place.target = cell;
                }
            }
            m_keyIndex.insert(layout.sectionName, section);
        });
    });
}

void YDKCllConfig::ensureCountDisRow(int row)
{
    if (!m_countDisRows.contains(row))
        m_countDisRows.insert(row, CountDisRowInfo());
}

void YDKCllConfig::insertCellSorted(const CellPos &cell, QList<CellPos> &list)
{
    for (int i = 0;; ++i) {
        if (i >= list.size()) {
            list.append(cell);
            return;
        }
        const CellPos current = list.at(i);
        const bool hasNext = i + 1 < list.size();
        const bool beforeNext = hasNext && cell.row < list.at(i + 1).row;
        if (cell.row > current.row) {
            if (beforeNext) {
                list.insert(i + 1, cell);
                return;
            }
        } else if (cell.column < current.column) {
            list.insert(i, cell);
            return;
        } else if (beforeNext) {
            list.insert(i + 1, cell);
            return;
        }
    }
}

// ---- table of contents

void YDKCllConfig::parseTableContent(const IRVNXMLDocumentPtr &document)
{
    forEachChild(document.documentElement(), [&](const IRVNXMLNodePtr &section) {
        if (!isNamed(section, QStringLiteral("tcContent")))
            return;
        const IRVNXMLNodePtr pos = findChildNode(section, QStringLiteral("tcContentPos"));
        m_tcContentCell = {intAttribute(pos, QStringLiteral("y")), intAttribute(pos, QStringLiteral("x"))};
        const IRVNXMLNodePtr summary = findChildNode(section, QStringLiteral("tcSummaryPos"));
        m_tcSummaryCell = {intAttribute(summary, QStringLiteral("y")), intAttribute(summary, QStringLiteral("x"))};
        const IRVNXMLNodePtr end = findChildNode(section, QStringLiteral("tcContentEndPos"));
        m_tcContentEndRows.append({0, intAttribute(end, QStringLiteral("x"))});
    });
}

int YDKCllConfig::setContentEndRow(int sheet, int row)
{
    for (ContentEndRow &entry : m_tcContentEndRows) {
        if (entry.sheet == sheet) {
            entry.row = row;
            return row;
        }
    }
    return m_tcContentEndRows.size();
}

// ---- write-back

IRVNXMLNodePtr YDKCllConfig::keyElement(const QString &key) const
{
    return m_keyIndex.value(key);
}

int YDKCllConfig::setElementValue(const QString &key, const QString &value, bool userChanged)
{
    const IRVNXMLNodePtr element = keyElement(key);
    if (element.isNull())
        return -1;
    element.setAttribute(QStringLiteral("value"), value);
    if (element.hasAttribute(QStringLiteral("userChanged")))
        element.setAttribute(QStringLiteral("userChanged"), userChanged ? QStringLiteral("1") : QStringLiteral("0"));
    return 1;
}

int YDKCllConfig::renameElement(const QString &oldKey, const QString &newKey, const QString &value, bool userChanged)
{
    const IRVNXMLNodePtr element = keyElement(oldKey);
    if (element.isNull() || !isElementName(newKey))
        return -1;
    m_keyIndex.insert(newKey, element);
    element.setNodeName(newKey);
    setElementValue(newKey, value, userChanged);
    if (oldKey.compare(newKey, Qt::CaseInsensitive) != 0)
        m_keyIndex.remove(oldKey);
    return 1;
}

int YDKCllConfig::setDigits(const QString &key, int digits)
{
    const IRVNXMLNodePtr element = keyElement(key);
    if (element.isNull())
        return -1;
    element.setAttribute(QStringLiteral("digits"), QString::number(digits));
    return 1;
}

int YDKCllConfig::setPassRate(const QString &key, int rate)
{
    const IRVNXMLNodePtr element = keyElement(key);
    if (element.isNull())
        return -1;
    element.setAttribute(QStringLiteral("passrate"), QString::number(rate));
    return 1;
}

void YDKCllConfig::writeXml(QByteArray &bytes) const
{
    if (!m_loaded || m_document.documentElement().isNull()) {
        bytes += m_xmlBytes;
        return;
    }
    bytes += m_document.xmlText().toUtf8();
}

int YDKCllConfig::getDecimalNumber(QString range) const
{
    QString evaluated;
    try {
        evaluated = evaluateRangeFormula(range);
    } catch (const RVNException &) {
        // A min/max argument that is no number: the range does not evaluate, which must not
        // stop a table from opening.
        return -100;
    }
    if (evaluated.isEmpty())
        return -100;
    const QStringList pieces = evaluated.split(QLatin1Char(','));
    int count = 0;
    if (pieces.size() >= 2)
        count = qMax(decimalCount(pieces.at(0).mid(1)), decimalCount(pieces.at(1).chopped(qMin(1, pieces.at(1).size()))));
    qDebug() << evaluated << count << "SGIKJHUIG";
    return qMin(count, 3);
}

// ---- counts and items

int YDKCllConfig::fillingRuleCount() const { return m_fillingRules.size(); }
YDKCllConfig::FillingRuleInfo &YDKCllConfig::fillingRuleAt(int index) { return itemAt(m_fillingRules, index); }
int YDKCllConfig::inspectionLotUnitCount() const { return m_inspectionUnits.size(); }
YDKCllConfig::CellValueInfo &YDKCllConfig::inspectionLotUnitAt(int index) { return itemAt(m_inspectionUnits, index); }
int YDKCllConfig::inspectionLotItemCount() const { return m_samplingItems.size(); }
YDKCllConfig::SamplingInfo &YDKCllConfig::inspectionLotItemAt(int index) { return itemAt(m_samplingItems, index); }
int YDKCllConfig::jypSummaryCount() const { return m_jypSummaries.size(); }
YDKCllConfig::SummaryInfo &YDKCllConfig::jypSummaryAt(int index) { return itemAt(m_jypSummaries, index); }
int YDKCllConfig::jypSummaryCellCount() const { return m_jypSummaryCells.size(); }
YDKCllConfig::CellValueInfo &YDKCllConfig::jypSummaryCellAt(int index) { return itemAt(m_jypSummaryCells, index); }
int YDKCllConfig::fxSummaryCount() const { return m_fxSummaries.size(); }
YDKCllConfig::SummaryInfo &YDKCllConfig::fxSummaryAt(int index) { return itemAt(m_fxSummaries, index); }
int YDKCllConfig::fxSummaryCellCount() const { return m_fxSummaryCells.size(); }
YDKCllConfig::CellValueInfo &YDKCllConfig::fxSummaryCellAt(int index) { return itemAt(m_fxSummaryCells, index); }
int YDKCllConfig::inspectionResultCount() const { return m_inspectionResults.size(); }
YDKCllConfig::CellNumberInfo &YDKCllConfig::inspectionResultAt(int index) { return itemAt(m_inspectionResults, index); }
int YDKCllConfig::requestFormCount() const { return m_requestForms.size(); }
YDKCllConfig::RequestFormInfo &YDKCllConfig::requestFormAt(int index) { return itemAt(m_requestForms, index); }
int YDKCllConfig::requestFillingCount() const { return m_numberCells.size(); }
YDKCllConfig::CellNumberInfo &YDKCllConfig::requestFillingAt(int index) { return itemAt(m_numberCells, index); }
int YDKCllConfig::dateCellCount() const { return m_dateCells.size(); }
YDKCllConfig::CellInfo &YDKCllConfig::dateCellAt(int index) { return itemAt(m_dateCells, index); }
int YDKCllConfig::measuredCount() const { return m_measuredGroups.size(); }
YDKCllConfig::MeasuredInfo &YDKCllConfig::measuredAt(int index) { return itemAt(m_measuredGroups, index); }

int YDKCllConfig::samplingRecordCount()
{
    if (!m_samplingRecords.isEmpty()) {
        std::stable_sort(m_samplingRecords.begin(), m_samplingRecords.end(),
                  [](const SamplingRecordInfo &a, const SamplingRecordInfo &b) { return a.recordRow < b.recordRow; });
    }
    return m_samplingRecords.size();
}

YDKCllConfig::SamplingRecordInfo &YDKCllConfig::samplingRecordAt(int index)
{
    if (index < 0 || index >= samplingRecordCount())
        throw YDKException(QStringLiteral("下标错误"));
    return m_samplingRecords[index];
}

int YDKCllConfig::tableTitleCellCount() const { return m_tableTitles.size(); }
YDKCllConfig::CellInfo &YDKCllConfig::tableTitleCellAt(int index) { return itemAt(m_tableTitles, index); }
int YDKCllConfig::tableTitleCount() const { return m_ybjcCells.size(); }
YDKCllConfig::YbjcInfo &YDKCllConfig::tableTitleAt(int index) { return itemAt(m_ybjcCells, index); }
int YDKCllConfig::generalFillingCount() const { return m_generalFillings.size(); }
YDKCllConfig::GeneralFillingInfo &YDKCllConfig::generalFillingAt(int index) { return itemAt(m_generalFillings, index); }

YDKCllConfig::CountDisRowInfo &YDKCllConfig::countDisRowAt(int index)
{
    if (index < 0 || index >= m_countDisRows.size())
        throw YDKException(QStringLiteral("下标错误"));
    return std::next(m_countDisRows.begin(), index).value();
}

YDKCllConfig::CellPos &YDKCllConfig::actPressStrangCellAt(int index) { return itemAt(m_actPressStrangCells, index); }
int YDKCllConfig::serialNumberCount() const { return m_serialNumbers.size(); }
YDKCllConfig::CellInfo &YDKCllConfig::serialNumberAt(int index) { return itemAt(m_serialNumbers, index); }
int YDKCllConfig::constructLogCount() const { return m_constructLogFields.size(); }
YDKCllConfig::FillingRuleInfo &YDKCllConfig::constructLogAt(int index) { return itemAt(m_constructLogFields, index); }

// ---- measured values

int YDKCllConfig::setMeasuredValue(const QString &name, float value)
{
    // Only measured values are candidates: the shared key index may map the name to an element
    // of another section (a construction-log field, say), which must not receive "data".
    const bool known = std::any_of(m_measuredValueElements.cbegin(), m_measuredValueElements.cend(), [&](const auto &group) {
        return std::any_of(group.cbegin(), group.cend(), [&](const IRVNXMLNodePtr &element) {
            return element.attribute(QStringLiteral("name")) == name;
        });
    });
    if (!known)
        return -1;
    updateMeasuredValue(name, value);
    return 1;
}

void YDKCllConfig::updateMeasuredValue(const QString &name, float value)
{
    // Every matching element is written and its record rebuilt from it, so what the groups hold
    // is what the saved configuration reads back. The elements decide, not the records, which
    // callers may have changed through measuredAt.
    for (int g = 0; g < m_measuredValueElements.size() && g < m_measuredGroups.size(); ++g) {
        const QList<IRVNXMLNodePtr> &elements = m_measuredValueElements.at(g);
        QList<MeasuredValueInfo> &values = m_measuredGroups[g].values;
        for (int i = 0; i < elements.size(); ++i) {
            const IRVNXMLNodePtr &element = elements.at(i);
            if (element.attribute(QStringLiteral("name")).compare(name, Qt::CaseInsensitive) != 0)
                continue;
            element.setAttribute(QStringLiteral("data"), numberText15(value));
            MeasuredValueInfo info;
            info.tag = element.name();
            info.name = element.attribute(QStringLiteral("name"));
            info.data = element.attribute(QStringLiteral("data")).toFloat();
            if (i < values.size())
                values[i] = info;
        }
    }
}

// ---- row and column edits

namespace {

void moveAt(int &coordinate, int index, int delta)
{
    if (coordinate >= index)
        coordinate += delta;
}

template<typename T, typename P> void dropWhere(QList<T> &list, P predicate)
{
    list.erase(std::remove_if(list.begin(), list.end(), predicate), list.end());
}

// The sheet an element's cell lies on in the document walks: its own "sheet", else the sheet
// of the sampling item it belongs to (the lists place all of an item's cells on its result
// cell's sheet), else 0.
int walkSheet(const IRVNXMLNodePtr &node, int inheritedSheet)
{
    if (inheritedSheet >= 0)
        return inheritedSheet;
    return sheetOf(node);
}

bool isSamplingItem(const IRVNXMLNodePtr &node)
{
    return isNamed(node, QStringLiteral("sampling")) && isNamed(node.parent(), QStringLiteral("inspectionlot"));
}

int childSheet(const IRVNXMLNodePtr &node, int inheritedSheet)
{
    if (inheritedSheet < 0 && isSamplingItem(node))
        return sheetOf(findChildNode(node, QStringLiteral("result")));
    return inheritedSheet;
}

// A childless element's attribute as the walks compare it; empty texts take no part.
std::optional<int> walkValue(const IRVNXMLNodePtr &node, const QString &attribute)
{
    if (node.hasChildNodes() || !node->isElement() || !node.hasAttribute(attribute))
        return std::nullopt;
    const QString text = node.attribute(attribute);
    if (text.isEmpty())
        return std::nullopt;
    return toInt(text);
}

// The rows of the sheet's entries, in list order.
template<typename R> QList<int> rowsOn(const QList<R> &list, int sheet)
{
    QList<int> rows;
    for (const R &r : list) {
        if (r.sheet == sheet)
            rows.append(r.row);
    }
    return rows;
}

} // namespace

void YDKCllConfig::updateConfInfo(const QVariantList &values)
{
    if (values.size() < 4 || m_tableName.isEmpty() || values.at(3).toString() != m_tableName)
        return;
    const int sheet = values.at(0).toInt();
    const int index = values.at(2).toInt();
    switch (static_cast<YDKTableShiftKind>(values.at(1).toInt())) {
    case YDKTableShiftKind::RowDeleted: onDeleted(Axis::Row, sheet, index); break;
    case YDKTableShiftKind::ColumnDeleted: onDeleted(Axis::Column, sheet, index); break;
    case YDKTableShiftKind::RowInserted: onInserted(Axis::Row, sheet, index); break;
    case YDKTableShiftKind::ColumnInserted: onInserted(Axis::Column, sheet, index); break;
    default: // other kinds are not edits of ours
        return;
    }
    rekeyMeasuredFormulas();
}

// A formula's key is its cell. After an edit every key must name the formula now on that cell,
// or settings written for a moved formula would land on the one that moved onto its old cell.
void YDKCllConfig::rekeyMeasuredFormulas()
{
    for (const QString &key : qAsConst(m_formulaKeys))
        m_keyIndex.remove(key);
    m_formulaKeys.clear();
    forEachChild(m_document.documentElement(), [&](const IRVNXMLNodePtr &section) {
        if (!isNamed(section, QStringLiteral("measured")))
            return;
        forEachChild(section, [&](const IRVNXMLNodePtr &item) {
            if (!isNamed(item, QStringLiteral("item")))
                return;
            forEachChild(item, [&](const IRVNXMLNodePtr &part) {
                if (!isNamed(part, QStringLiteral("formula")))
                    return;
                const CellInfo cell = cellInfo(part);
                const QString key = measuredFormulaKey(cell.row, cell.column, cell.sheet);
                m_keyIndex.insert(key, part);
                m_formulaKeys.insert(key);
            });
        });
    });
}

QString YDKCllConfig::axisAttribute(Axis axis)
{
    return axis == Axis::Row ? QStringLiteral("x") : QStringLiteral("y");
}

void YDKCllConfig::onInserted(Axis axis, int sheet, int index)
{
    shiftRecords(axis, sheet, index, 1);
    const IRVNXMLNodePtr root = m_document.documentElement();
    shiftAttribute(root, axis, sheet, index, 1);
    if (axis != Axis::Row)
        return;
    syncSerialNumberElements(root, sheet);
    syncSerialNumSections(root, sheet);
    syncContentEndElements(root, sheet);
}

void YDKCllConfig::onDeleted(Axis axis, int sheet, int index)
{
    dropRecordsAt(axis, sheet, index);
    shiftRecords(axis, sheet, index, -1);
    const IRVNXMLNodePtr root = m_document.documentElement();
    removeElementsAt(root, axis, sheet, index);
    shiftAttribute(root, axis, sheet, index, -1);
}

void YDKCllConfig::dropRecordsAt(Axis axis, int sheet, int index)
{
    const bool rows = axis == Axis::Row;
    const auto at = [&](const auto &r) { return r.sheet == sheet && (rows ? r.row : r.column) == index; };
    dropWhere(m_fillingRules, at);
    dropWhere(m_inspectionUnits, at);
    dropWhere(m_jypSummaryCells, at);
    dropWhere(m_fxSummaryCells, at);
    dropWhere(m_inspectionResults, at);
    dropWhere(m_numberCells, at);
    dropWhere(m_dateCells, at);
    for (MeasuredInfo &group : m_measuredGroups) {
        dropWhere(group.selections, at);
        dropWhere(group.formulas, at);
        dropWhere(group.randoms, at);
    }
    if (!rows)
        return;
    dropWhere(m_samplingItems, [&](const SamplingInfo &r) { return r.sheet == sheet && r.actualRow == index; });
    // A record comes from its item's element, which leaves the document with the item. A
    // record keeps no column of its record cell, so a column deletion keeps it.
    dropWhere(m_samplingRecords, [&](const SamplingRecordInfo &r) {
        return r.sheet == sheet && (r.recordRow == index || r.actualRow == index);
    });
    dropWhere(m_serialNumbers, at);
}

void YDKCllConfig::shiftRecords(Axis axis, int sheet, int index, int delta)
{
    const bool rows = axis == Axis::Row;
    const auto move = [&](int &row, int &column) { moveAt(rows ? row : column, index, delta); };
    const auto moveList = [&](auto &list) {
        for (auto &r : list) {
            if (r.sheet == sheet)
                move(r.row, r.column);
        }
    };
    moveList(m_fillingRules);
    moveList(m_inspectionUnits);
    for (SamplingInfo &r : m_samplingItems) {
        if (r.sheet != sheet)
            continue;
        move(r.minimumRow, r.minimumColumn);
        move(r.actualRow, r.actualColumn);
        move(r.recordRow, r.recordColumn);
        move(r.resultRow, r.resultColumn);
    }
    moveList(m_jypSummaryCells);
    moveList(m_fxSummaryCells);
    moveList(m_inspectionResults);
    moveList(m_numberCells);
    moveList(m_dateCells);
    for (MeasuredInfo &group : m_measuredGroups) {
        moveList(group.selections);
        moveList(group.formulas);
        moveList(group.randoms);
    }
    for (SamplingRecordInfo &r : m_samplingRecords) {
        if (r.sheet != sheet)
            continue;
        move(r.minimumRow, r.minimumColumn);
        move(r.actualRow, r.actualColumn);
        if (rows) // a record keeps no column of its record cell
            moveAt(r.recordRow, index, delta);
    }
    if (!rows)
        return;
    shiftSerialNumbers(sheet, index, delta);

    // The content grows and shrinks with every row edit of its sheet.
    const auto end = std::find_if(m_tcContentEndRows.begin(), m_tcContentEndRows.end(),
                                  [&](const ContentEndRow &e) { return e.sheet == sheet; });
    if (end != m_tcContentEndRows.end())
        end->row += delta;
    else
        m_tcContentEndRows.append({sheet, index});
}

void YDKCllConfig::shiftSerialNumbers(int sheet, int row, int delta)
{
    if (delta < 0) {
        for (CellInfo &r : m_serialNumbers) {
            if (r.sheet == sheet)
                moveAt(r.row, row, delta);
        }
        return;
    }
    // A series grows at its end when a row goes in from its first row to just below its last,
    // and moves down as a whole when the row goes in above it.
    QMap<int, int> standing; // row -> position of the last entry on it
    for (int i = 0; i < m_serialNumbers.size(); ++i) {
        if (m_serialNumbers.at(i).sheet == sheet)
            standing.insert(m_serialNumbers.at(i).row, i);
    }
    if (standing.isEmpty())
        return;
    const int lowest = standing.firstKey();
    const int highest = standing.lastKey();
    if (row > highest + 1)
        return;
    CellInfo added = m_serialNumbers.at(standing.last());
    added.row = highest + 1;
    if (row < lowest)
        m_serialNumbers.removeAt(standing.first());
    m_serialNumbers.append(added);
}

// The document walks look at childless elements only (a section keeps its own "x" and "y"),
// and only at those on the edited sheet, so an edit of one sheet never moves the cells of
// another. A text that is no integer counts as 0; an empty text is never touched.
void YDKCllConfig::shiftAttribute(
    const IRVNXMLNodePtr &node, Axis axis, int sheet, int threshold, int delta, int inheritedSheet)
{
    if (node.isNull())
        return;
    if (node.hasChildNodes()) {
        const int inner = childSheet(node, inheritedSheet);
        forEachChild(
            node, [&](const IRVNXMLNodePtr &child) { shiftAttribute(child, axis, sheet, threshold, delta, inner); });
        return;
    }
    const QString attribute = axisAttribute(axis);
    const std::optional<int> value = walkValue(node, attribute);
    if (value && *value >= threshold && walkSheet(node, inheritedSheet) == sheet)
        node.setAttributeInt(attribute, *value + delta);
}

void YDKCllConfig::removeElementsAt(const IRVNXMLNodePtr &node, Axis axis, int sheet, int index, int inheritedSheet)
{
    if (node.isNull() || !node.hasChildNodes())
        return;
    const int inner = childSheet(node, inheritedSheet);
    IRVNXMLNodePtr child = node.childNode(QString());
    while (!child.isNull()) {
        // Step on before the child may leave the document.
        const IRVNXMLNodePtr next = child.nextSiblingNamed(QString());
        if (isSamplingItem(child)) {
            // A sampling item is one unit: it leaves with its actual cell's row, as it leaves
            // the list; otherwise its cells only move. Dropping a single cell would bring the
            // item back at cell (0, 0) when the table is opened again.
            const int itemSheet = sheetOf(findChildNode(child, QStringLiteral("result")));
            if (axis == Axis::Row && itemSheet == sheet
                && intAttribute(findChildNode(child, QStringLiteral("actual")), QStringLiteral("x")) == index)
                node.removeChild(child);
        } else if (isNamed(child, QStringLiteral("tcContentEndPos")) && isNamed(node, QStringLiteral("tcContent"))) {
            // The content end row outlives every deletion in the list; the document keeps it too,
            // or the table would reopen with its content ending at row 0.
        } else if (child.hasChildNodes()) {
            removeElementsAt(child, axis, sheet, index, inner);
        } else {
            const std::optional<int> value = walkValue(child, axisAttribute(axis));
            if (value && *value == index && walkSheet(child, inner) == sheet)
                node.removeChild(child);
        }
        child = next;
    }
}

namespace {

// Appends (or, with inOrder, places by row among the sheet's children) a deep copy of the
// last child on the sheet for every serial row of the sheet that no child holds yet.
void addMissingRows(const IRVNXMLNodePtr &section, const QList<IRVNXMLNodePtr> &children, int sheet,
                    const QList<int> &rows, bool inOrder)
{
    IRVNXMLNodePtr templ;
    QSet<int> present;
    for (const IRVNXMLNodePtr &child : children) {
        if (sheetOf(child) != sheet)
            continue;
        templ = child;
        present.insert(intAttribute(child, QStringLiteral("x")));
    }
    if (templ.isNull())
        return;
    QList<int> missing;
    for (int row : rows) {
        if (!present.contains(row) && !missing.contains(row))
            missing.append(row);
    }
    std::sort(missing.begin(), missing.end());
    for (int row : qAsConst(missing)) {
        const IRVNXMLNodePtr clone = templ.cloneNode(true);
        clone.setAttributeInt(QStringLiteral("x"), row);
        IRVNXMLNodePtr before;
        if (inOrder) {
            for (const IRVNXMLNodePtr &child : children) {
                if (sheetOf(child) == sheet && intAttribute(child, QStringLiteral("x")) > row) {
                    before = child;
                    break;
                }
            }
        }
        if (before.isNull())
            section.appendChild(clone);
        else
            IRVNXMLNodePtr(section->insertBefore(clone.get(), before.get()), false);
    }
}

// A section of one element per entry of a list: once the list holds more entries than the
// section has children, each row of the sheet the children lack gets a copy appended.
template<typename R> void appendMissingRows(const IRVNXMLNodePtr &section, const QList<R> &list, int sheet)
{
    if (section.isNull() || childCount(section) >= list.size())
        return;
    QList<IRVNXMLNodePtr> children;
    forEachChild(section, [&](const IRVNXMLNodePtr &child) { children.append(child); });
    addMissingRows(section, children, sheet, rowsOn(list, sheet), false);
}

} // namespace

void YDKCllConfig::syncSerialNumberElements(const IRVNXMLNodePtr &root, int sheet)
{
    appendMissingRows(findChildNode(root, QStringLiteral("Xuhao")), m_serialNumbers, sheet);
}

// The serial cells are read from "SerialNum" / "SerialNumAct": a row added to a series goes
// there too, next to its neighbours, so the series survives saving and reopening.
void YDKCllConfig::syncSerialNumSections(const IRVNXMLNodePtr &root, int sheet)
{
    QList<int> rows = rowsOn(m_serialNumbers, sheet);
    if (rows.isEmpty())
        return;
    IRVNXMLNodePtr section;
    QList<IRVNXMLNodePtr> children;
    forEachChild(root, [&](const IRVNXMLNodePtr &s) {
        if (!isNamed(s, QStringLiteral("SerialNum")))
            return;
        forEachChild(s, [&](const IRVNXMLNodePtr &child) {
            if (!isNamed(child, QStringLiteral("SerialNumAct")) || sheetOf(child) != sheet)
                return;
            if (section.isNull() || section.get() != s.get()) {
                section = s; // the last section holding the sheet's series receives the rows
                children.clear();
            }
            children.append(child);
        });
    });
    if (section.isNull())
        return;
    // Rows other sections already hold count as present.
    forEachChild(root, [&](const IRVNXMLNodePtr &s) {
        if (!isNamed(s, QStringLiteral("SerialNum")) || s.get() == section.get())
            return;
        forEachChild(s, [&](const IRVNXMLNodePtr &child) {
            if (isNamed(child, QStringLiteral("SerialNumAct")) && sheetOf(child) == sheet)
                rows.removeAll(intAttribute(child, QStringLiteral("x")));
        });
    });
    addMissingRows(section, children, sheet, rows, true);
}

void YDKCllConfig::syncContentEndElements(const IRVNXMLNodePtr &root, int sheet)
{
    const IRVNXMLNodePtr end = findChildNode(findChildNode(root, QStringLiteral("tcContent")), QStringLiteral("tcContentEndPos"));
    appendMissingRows(end, m_tcContentEndRows, sheet);
}
