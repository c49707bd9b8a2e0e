// YDKCllConfig: parsing the configuration into its records, the queries and the write-back.
#include "YDKCllConfig.h"
#include "YDKCllConfig_p.h"
#include "YDKTableLog.h"

#include "LumoObserver.h"
#include "LumoTopics.h"
#include "RVNException.h"
#include "YDKException.h"
#include "YDKProjectSource.h"
#include "YDKRangeFormula.h"
#include "YDKRegion.h"

#include <QDebug>
#include <QRegularExpression>
#include <QStringView>
#include <algorithm>

using namespace YDKCllConfigXml;

namespace {

// Attribute y holds the column and x the row throughout this configuration, as parseRuleSection()
// spells out. Swapping the two reads here would transpose each cell taken from the XML.
YDKCllConfig::CellValueInfo cellValueInfo(const IRVNXMLNodePtr &node)
{
    return {node.name(), intAttribute(node, QStringLiteral("y")), intAttribute(node, QStringLiteral("x")),
        sheetOf(node), node.attribute(QStringLiteral("value"))};
}

// The caller names the attribute that carries the number: "value" for inspection results and
// "type" for the cells of a number section.
YDKCllConfig::CellNumberInfo cellNumberInfo(const IRVNXMLNodePtr &node, const QString &numberAttribute)
{
    return {node.name(), intAttribute(node, QStringLiteral("y")), intAttribute(node, QStringLiteral("x")),
        sheetOf(node), intAttribute(node, numberAttribute)};
}

// Gives a reference into the list itself, so a caller can change the record in place. A negative
// index or one equal to the size throws YDKException, which also covers an empty list.
template<typename L> auto &itemAt(L &list, int index)
{
    if (index < 0 || index >= list.size())
        throw YDKException(QStringLiteral("下标错误"));
    return list[index];
}

struct KeyText
{
    const char *key;
    const char *text;
};

// The key is compared without regard to case, and the text is the position title that
// contactNamesForPosition() looks for among the project's contacts. A title must therefore match
// the wording stored with the contacts, brackets included, or the drop list comes out empty.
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

// Searched after SignerRoles. Keys are compared whole, so "construction-project-manager" is not
// caught by the shorter "project-manager" of the first table.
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
    // Case folding keeps the length, so most keys are told apart without folding.
    const QLatin1String latin(name);
    return key.size() == latin.size() && key.compare(latin, Qt::CaseInsensitive) == 0;
}

// The key without its trailing digits, as the expression \d*$ removes them.
QString withoutTrailingDigits(const QString &key)
{
    // A tail of ASCII digits after an ASCII character, or a key ending in a printable ASCII
    // character, is cut here; anything else (another script's digits, a line break that "$"
    // may stand before) is left to the expression.
    const int size = key.size();
    int end = size;
    while (end > 0 && key.at(end - 1).unicode() >= '0' && key.at(end - 1).unicode() <= '9')
        --end;
    const ushort before = end > 0 ? key.at(end - 1).unicode() : 0;
    // For "project-name2" the loop stops at 12, the character before the digit is a plain "e", and
    // the first 12 characters are returned. A key made up of digits alone gives an empty text, and
    // a key without trailing digits comes back unchanged.
    if (end == 0 || (end < size ? before < 0x80 : before >= 0x20 && before < 0x7F))
        return end == size ? key : key.left(end);
    static const QRegularExpression trailingDigits(QStringLiteral("\\d*$"));
    QString base = key;
    base.remove(trailingDigits);
    return base;
}

// Whether a text can stand as an element name in the saved document. The document model takes
// any name, but the file must read back, so a rename to anything else is refused.
bool isElementName(const QString &name)
{
    // XML bars these characters at the start of a name but allows them later: "row-2" passes,
    // "2-row" is refused.
    if (name.isEmpty() || name.at(0).isDigit() || name.at(0) == QLatin1Char('-') || name.at(0) == QLatin1Char('.'))
        return false;
    static const QString forbidden = QStringLiteral("<>&\"'/=?!");
    return std::none_of(name.begin(), name.end(),
        [](QChar c) { return c.isSpace() || c.category() == QChar::Other_Control || forbidden.contains(c); });
}

// Number of decimals of one end of an evaluated range.
// The digits between the first point and the next one (or the end).
int decimalCount(QStringView end)
{
    // "12.50" gives 2 and "7" gives 0. In "1.25.3" the second point ends the count, so the result
    // is 2 as well.
    const qsizetype point = end.indexOf(QLatin1Char('.'));
    if (point < 0)
        return 0;
    const qsizetype next = end.indexOf(QLatin1Char('.'), point + 1);
    return int((next < 0 ? end.size() : next) - point - 1);
}

} // namespace

// The raw bytes are kept beside the parsed document because writeXml() hands them back when
// parsing fails and isRefused() inspects them. The project may be null; keys that draw on its
// values then offer an empty drop list.
YDKCllConfig::YDKCllConfig(
    YDKProjectSource *project, const QByteArray &xml, const QString &constructionSite, QObject *parent)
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

// The passes walk the root's children for one kind of section after another, fill the record lists
// and enter elements in m_keyIndex, through which the write-back methods find them by name. A
// failed load returns before any pass, so no records are added, and m_loaded remembers the failure
// for writeXml() and isRefused().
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

void YDKCllConfig::parseRuleSection(const IRVNXMLNodePtr &section, QVector<FillingRuleInfo> &list)
{
    // Shared by the fillingRule and ConstructLog sections. Each child becomes a record for reading
    // and an entry in m_keyIndex for writing; the two are separate, so a later change to the
    // element does not by itself change the record.
    forEachChild(section, [&](const IRVNXMLNodePtr &child) {
        FillingRuleInfo info;
        info.name = child.name();
        info.value = child.attribute(QStringLiteral("value"));
        info.column = intAttribute(child, QStringLiteral("y"));
        info.row = intAttribute(child, QStringLiteral("x"));
        info.sheet = sheetOf(child);
        // A missing attribute and a value of 0 both count as not changed by the user. The
        // difference matters on write-back, since setElementValue() updates this attribute just
        // where it already exists.
        info.userChanged = child.hasAttribute(QStringLiteral("userChanged"))
            && intAttribute(child, QStringLiteral("userChanged")) != 0;
        // The choices are taken from the project at the moment of parsing and stored in the record
        // as one text.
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

// Construction-log fields use the record type and the drop lists of the filling rules but land in
// m_constructLogFields, so the two kinds are counted and indexed apart.
void YDKCllConfig::parseConstructLog()
{
    forEachChild(m_document.documentElement(), [&](const IRVNXMLNodePtr &section) {
        if (isNamed(section, QStringLiteral("ConstructLog")))
            parseRuleSection(section, m_constructLogFields);
    });
}

// Tries project values, then company names, then the two signer tables. The helpers return an
// empty optional for a key they do not know and an empty string for a known key without data; the
// second ends the search. "project-manager2" loses its digit, is no project value and no company
// key unless kProjectUnitKeys lists it, and then finds its title in SignerRoles.
QString YDKCllConfig::dropListForKey(const QString &key)
{
    // Trailing digits let one table hold several cells for one value under distinct keys.
    const QString base = withoutTrailingDigits(key);

    const bool projectKey = keyIs(base, "project-name") || keyIs(base, "project-location")
        || keyIs(base, "project-addressn") || keyIs(base, "construction-area") || keyIs(base, "structure-type")
        || keyIs(base, "base-type") || keyIs(base, "construction-permit");
    if (projectKey) {
        // A configuration built without a project offers nothing.
        if (!m_project || !m_project->hasProjectValues())
            return QString();
        // The location comes from the info record and goes through regionName(), while the
        // remaining project values are read from the details record fetched below.
        if (keyIs(base, "project-location"))
            return regionName(m_project->projectValuesInfo().location);
        const YDKProjectDetails details = m_project->projectValuesDetails();
        // Among the project values this one ends with a line break, like the entries of the
        // company and contact lists. The values returned below come without one.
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
        // Of the seven keys tested above, construction-permit is the one left here. A key added to
        // that test without a branch of its own would be answered with the permit.
        return details.constructionPermit;
    }
    if (std::optional<QString> text = companyNamesForKey(base))
        return *text;
    if (std::optional<QString> text = signerNamesForKey(base))
        return *text;
    // A key that no table knows ends up with an empty drop list, which is no error.
    return otherSignerNamesForKey(base).value_or(QString());
}

std::optional<QString> YDKCllConfig::companyNamesForKey(const QString &key) const
{
    const auto &keys = kProjectUnitKeys;
    const auto found = std::find_if(std::begin(keys), std::end(keys), [&](const char *k) { return keyIs(key, k); });
    if (found == std::end(keys))
        return std::nullopt;
    // The key is known at this point, so the answer is an empty string and not an empty optional;
    // dropListForKey() then stops instead of trying the signer tables.
    if (!m_project || !m_project->hasProjectValues())
        return QString();
    const YDKProjectDetails details = m_project->projectValuesDetails();
    // The key's position in kProjectUnitKeys picks the list, so these entries must stand in the
    // order of that array: its third key yields buildingCompany. A key added there needs a list at
    // the same position here, or the index runs past the end. The pointers refer to the local
    // details, which must live until the names are joined.
    const QStringList *lists[] = {&details.constructionCompany, &details.subContractorCompany, &details.buildingCompany,
        &details.designCompany, &details.supervisorCompany, &details.surveyCompany, &details.experimentCompany,
        &details.qualitySupervisionCompany};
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
        // The member itself is trimmed, which is why this method and dropListForKey() are not
        // const. A site stored as two blanks and "A3" becomes "A3", and the drop list holds "A3"
        // followed by a line break.
        m_constructionSite.remove(leadingSpace);
        return m_constructionSite + QLatin1Char('\n');
    }
    return std::nullopt;
}

// Builds the drop list of a position: the names of contacts whose position matches without regard
// to case, one per line, with a default contact first. No project, no contact list or no match
// gives an empty text.
QString YDKCllConfig::contactNamesForPosition(QString position) const
{
    if (!m_project || !m_project->hasProjectValues())
        return QString();
    const YDKContactListPtr contacts = m_project->projectValuesContacts();
    if (!contacts)
        return QString();
    // These are plain pointers into the contact list, so contacts has to stay in scope until the
    // names are put together.
    QList<const YDKContactInfo *> matched;
    for (const YDKContactInfo *contact : *contacts) {
        if (contact && contact->position.compare(position, Qt::CaseInsensitive) == 0)
            matched.append(contact);
    }
    for (int i = 0; i < matched.size(); ++i) {
        if (matched.at(i)->isDefault) {
            // The first default contact changes places with the head of the list and the others
            // are not shifted: A, B, C with C as default becomes C, B, A. Further contacts marked
            // as default keep the place they have.
            matched.swapItemsAt(0, i);
            break;
        }
    }
    QString names;
    for (const YDKContactInfo *contact : qAsConst(matched))
        names += contact->contactName + QLatin1Char('\n');
    return names;
}

// The last item gets a line break too, so "A" and "B" give two closed lines, while an empty list
// gives an empty text.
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
            // One sampling element feeds two records: the item holds the settings of its cells,
            // the record holds positions and the parsed orignal value. They are appended in step,
            // but samplingRecordCount() later sorts the records alone, so an index into one list
            // must not be used for the other.
            SamplingInfo item;
            item.name = child.name();
            SamplingRecordInfo record;

            const IRVNXMLNodePtr minimum = findChildNode(child, QStringLiteral("minimum"));
            // A sampling without a minimum node gets type 1. The reads that follow use the same
            // node even when it is null, so intAttribute() has to accept a null node.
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
            // This row is the sort key that samplingRecordCount() uses.
            record.recordRow = item.recordRow;
            item.recordValue = intAttribute(recordCell, QStringLiteral("value"));

            const IRVNXMLNodePtr result = findChildNode(child, QStringLiteral("result"));
            item.resultColumn = intAttribute(result, QStringLiteral("y"));
            item.resultRow = intAttribute(result, QStringLiteral("x"));
            item.resultValue = intAttribute(result, QStringLiteral("value"));
            item.resultType = intAttribute(result, QStringLiteral("type"));
            // The sheet of the result cell stands for the whole sampling; the minimum, actual and
            // record cells have no sheet of their own in these records.
            item.sheet = sheetOf(result);
            record.sheet = item.sheet;

            // "first-second-mode-text" (exactly three '-'); anything else takes the defaults 4, 6
            // and mode 0.
            const IRVNXMLNodePtr orignal = findChildNode(child, QStringLiteral("orignal"));
            const QString value = orignal.attribute(QStringLiteral("value"));
            // "4-6-1-C30" has its hyphens at 1, 3 and 5 and gives first 4, second 6, mode 1 and
            // the text "C30". A text that itself holds a hyphen, as in "4-6-1-C30-P6", makes a
            // fourth one, so the whole value falls back to the defaults and orignalText is not
            // set.
            const int dash1 = value.indexOf(QLatin1Char('-'));
            const int dash2 = dash1 < 0 ? -1 : value.indexOf(QLatin1Char('-'), dash1 + 1);
            const int dash3 = dash2 < 0 ? -1 : value.indexOf(QLatin1Char('-'), dash2 + 1);
            if (dash3 >= 0 && value.indexOf(QLatin1Char('-'), dash3 + 1) < 0) {
                record.orignalFirst = toInt(value.midRef(0, dash1));
                if (record.orignalFirst == 0)
                    record.orignalFirst = 4;
                record.orignalSecond = toInt(value.midRef(dash1 + 1, dash2 - dash1 - 1));
                // The subtraction is done in 64 bits so that extreme numbers cannot overflow. A
                // distance above 100 puts the second number back to 6: "4-200-0-x" differs by 196
                // and ends as 4 and 6, while "4-104-0-x" differs by exactly 100 and is kept.
                if (qint64(record.orignalSecond) - record.orignalFirst > 100)
                    record.orignalSecond = 6;
                record.orignalMode = toInt(value.midRef(dash2 + 1, dash3 - dash2 - 1));
                record.orignalText = value.mid(dash3 + 1);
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
            // Both kinds of result share one list in document order, so a reader tells them apart
            // by the stored name and not by the index.
            m_inspectionResults.append(cellNumberInfo(child, QStringLiteral("value")));
            m_keyIndex.insert(child.name(), child);
        }
    });
}

void YDKCllConfig::parseSummaries()
{
    // Builds the record for a section that points to two cells by child name. The caller supplies
    // the names: fxname and fbname for jyp-summary, result and conclusion for fx-summary.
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
    // In the filling sections each child is a cell of its own and is indexed under its own name,
    // whereas a summary record is indexed under the name of its section.
    const auto cells = [this](const IRVNXMLNodePtr &section, QList<CellValueInfo> &list) {
        forEachChild(section, [&](const IRVNXMLNodePtr &child) {
            list.append(cellValueInfo(child));
            m_keyIndex.insert(child.name(), child);
        });
    };

    forEachChild(m_document.documentElement(), [&](const IRVNXMLNodePtr &section) {
        if (isNamed(section, QStringLiteral("jyp-summary"))) {
            // An empty section makes no record, so jypSummaryCount() stays 0 for it. The
            // fx-summary branch follows the same rule.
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
            // The return leaves the lambda and not the method, so it ends the work on this section
            // alone.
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
            // One sheet is kept for the three cells of the form, taken from the jyp-fx-jyp node.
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

// A number section comes in two shapes. With y, x and type present and both positions other than 0
// it is itself the cell; otherwise its children are the cells. For example y 3, x 5 and type 1
// give one record at column 3, row 5, while a y of 0 sends the method to the children even if a
// type is present.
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
        // Children with a name other than SerialNumAct are passed over, so serialNumberCount() may
        // be smaller than the number of children in the section.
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
            // The record keeps one sheet, that of the ybjcProj cell; the site cell is stored with
            // its column and row alone.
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
        // Reads one child's position by name. A child that is absent is still looked up as a null
        // node, so a section with a few of the six cells makes a full record.
        const auto cell = [&](const char *name) {
            const IRVNXMLNodePtr node = findChildNode(section, QLatin1String(name));
            return CellPos {intAttribute(node, QStringLiteral("y")), intAttribute(node, QStringLiteral("x"))};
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

// ---- specimen columns

void YDKCllConfig::parseCountDisRows()
{
    forEachChild(m_document.documentElement(), [&](const IRVNXMLNodePtr &section) {
        if (!isNamed(section, QStringLiteral("countDis")) || childCount(section) < 1)
            return;
        forEachChild(section, [&](const IRVNXMLNodePtr &child) {
            // Children that lie in the same row are gathered into one entry of m_countDisRows. An
            // "index" at y 1, x 5 and an "ageDays" at y 7, x 5 give a single entry for row 5 with
            // indexColumn 1 and ageDaysColumn 7. A child of an unlisted kind still creates the
            // entry for its row but sets no column.
            const int row = intAttribute(child, QStringLiteral("x"));
            ensureCountDisRow(row);
            CountDisRowInfo &entry = m_countDisRows[row];
            entry.row = row;
            int *const columns[] = {&entry.indexColumn, &entry.constructSitColumn, &entry.testPiceNumberColumn,
                &entry.maintainWayColumn, &entry.makerDateColumn, &entry.designStrangColumn, &entry.ageDaysColumn,
                &entry.actPressStrangColumn, &entry.reachStrangColumn, &entry.docNumberColumn, &entry.stayArrayColumn,
                &entry.startDateColumn, &entry.endDateColumn};
            // Names and targets are paired by position, so the two arrays must keep the same order
            // and length, and the bound of 13 in the loop has to change along with them.
            static const char *const kinds[]
                = {"index", "constructSit", "testPiceNumber", "maintainWay", "makerDate", "designStrang", "ageDays",
                    "actPressStrang", "reachStrang", "docNumber", "stayArray", "startDate", "endDate"};
            for (int k = 0; k < 13; ++k) {
                if (isNamed(child, QLatin1String(kinds[k])))
                    *columns[k] = intAttribute(child, QStringLiteral("y"));
            }
            m_keyIndex.insert(child.name(), section);
        });
    });
}

// Reads the countDis sections a second time for another view: one cell per kind instead of one
// entry per row. If a kind occurs more than once, the later cell replaces the earlier, except for
// actPressStrang, whose cells are collected in a list. The kinds index and stayArray have no place
// in this layout.
void YDKCllConfig::parseCountDisLayout()
{
    forEachChild(m_document.documentElement(), [&](const IRVNXMLNodePtr &section) {
        if (!isNamed(section, QStringLiteral("countDis")) || childCount(section) < 1)
            return;
        forEachChild(section, [&](const IRVNXMLNodePtr &child) {
            CountDisLayout &layout = m_countDisLayout;
            layout.sectionName = section.name();
            const CellPos cell {intAttribute(child, QStringLiteral("y")), intAttribute(child, QStringLiteral("x"))};
            const struct
            {
                const char *kind;
                CellPos *target;
            } places[] = {{"constructSit", &layout.constructSit}, {"testPiceNumber", &layout.testPiceNumber},
                {"maintainWay", &layout.maintainWay}, {"makerDate", &layout.makerDate},
                {"designStrang", &layout.designStrang}, {"ageDays", &layout.ageDays},
                {"reachStrang", &layout.reachStrang}, {"docNumber", &layout.docNumber},
                {"startDate", &layout.startDate}, {"endDate", &layout.endDate}};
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
    // The loop needs no end condition because reaching the size appends the cell and returns; the
    // first cell of an empty list goes in that way.
    for (int i = 0;; ++i) {
        if (i >= list.size()) {
            list.append(cell);
            return;
        }
        const CellPos current = list.at(i);
        const bool hasNext = i + 1 < list.size();
        const bool beforeNext = hasNext && cell.row < list.at(i + 1).row;
        // A cell moves past entries of smaller rows until the next entry's row is greater than its
        // own. With column 2, row 5 and column 1, row 7 in the list, a cell at column 3, row 6
        // passes the first entry and is put before the second.
        if (cell.row > current.row) {
            if (beforeNext) {
                list.insert(i + 1, cell);
                return;
            }
        } else if (cell.column < current.column) {
            // Reached when the cell's row is not greater than the current one. In a shared row the
            // column decides: column 1, row 5 goes before column 2, row 5.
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
        // The configured end row is entered for sheet 0. setContentEndRow() can replace it later
        // but adds no entries for other sheets.
        m_tcContentEndRows.append({0, intAttribute(end, QStringLiteral("x"))});
    });
}

// Returns the row when the sheet has an entry, and otherwise the number of entries with nothing
// changed. With one entry, for sheet 0, the call (0, 40) stores and returns 40, while (2, 40)
// returns 1 and stores nothing.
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
    // An unknown key gives a null node, which callers have to test before they set an attribute.
    return m_keyIndex.value(key);
}

// Changes the element in the document, so the value appears in the next writeXml(); records
// already parsed keep what they had. Returns -1 for an unknown key and 1 otherwise.
int YDKCllConfig::setElementValue(const QString &key, const QString &value, bool userChanged)
{
    const IRVNXMLNodePtr element = keyElement(key);
    if (element.isNull())
        return -1;
    element.setAttribute(QStringLiteral("value"), value);
    // An element without this attribute does not gain one, so the userChanged argument has no
    // effect there. setUserValue() is the method that adds it.
    if (element.hasAttribute(QStringLiteral("userChanged")))
        element.setAttribute(QStringLiteral("userChanged"), userChanged ? QStringLiteral("1") : QStringLiteral("0"));
    return 1;
}

// Unlike setElementValue(), this sets userChanged even on an element that had no such attribute,
// so the value reads as changed by the user the next time the configuration is parsed.
int YDKCllConfig::setUserValue(const QString &key, const QString &value)
{
    const IRVNXMLNodePtr element = keyElement(key);
    if (element.isNull())
        return -1;
    element.setAttribute(QStringLiteral("value"), value);
    element.setAttribute(QStringLiteral("userChanged"), QStringLiteral("1"));
    return 1;
}

int YDKCllConfig::renameElement(const QString &oldKey, const QString &newKey, const QString &value, bool userChanged)
{
    const IRVNXMLNodePtr element = keyElement(oldKey);
    // Both tests come before any change, so a refused rename leaves the index and the document as
    // they were.
    if (element.isNull() || !isElementName(newKey))
        return -1;
    // The new key has to be in the index before setElementValue() is called, because that method
    // looks the element up by it.
    m_keyIndex.insert(newKey, element);
    element.setNodeName(newKey);
    setElementValue(newKey, value, userChanged);
    // When the names differ in case alone, as "Tester" and "tester", they count as one key, and
    // removing the old one would take out the entry just made.
    if (oldKey.compare(newKey, Qt::CaseInsensitive) != 0)
        m_keyIndex.remove(oldKey);
    return 1;
}

// Updates both the parsed formulas and the XML element. The formulas come first and do not depend
// on the element, so a result of -1 means that no attribute was written, not that nothing changed.
int YDKCllConfig::setDigits(const QString &key, int digits)
{
    setFormulaSetting(key, &MeasuredFormulaInfo::digits, digits);
    const IRVNXMLNodePtr element = keyElement(key);
    if (element.isNull())
        return -1;
    element.setAttribute(QStringLiteral("digits"), QString::number(digits));
    return 1;
}

// Works like setDigits(), for the pass rate. The attribute is spelt "passrate" in the XML, while
// the record's field is passRate.
int YDKCllConfig::setPassRate(const QString &key, int rate)
{
    setFormulaSetting(key, &MeasuredFormulaInfo::passRate, rate);
    const IRVNXMLNodePtr element = keyElement(key);
    if (element.isNull())
        return -1;
    element.setAttribute(QStringLiteral("passrate"), QString::number(rate));
    return 1;
}

// The member pointer picks the field, digits or passRate, so one search serves both setters. A
// formula is recognised by the key made from its row, column and sheet, and the search does not
// stop at the first match.
void YDKCllConfig::setFormulaSetting(const QString &key, int MeasuredFormulaInfo::*setting, int value)
{
    for (MeasuredInfo &group : m_measuredGroups) {
        for (MeasuredFormulaInfo &formula : group.formulas) {
            if (measuredFormulaKey(formula.row, formula.column, formula.sheet) == key)
                formula.*setting = value;
        }
    }
}

// Appends to the given bytes and does not clear them. If the configuration did not load or has no
// root, the original bytes go out unchanged, so saving a table does not lose a configuration that
// could not be read.
void YDKCllConfig::writeXml(QByteArray &bytes) const
{
    if (!m_loaded || m_document.documentElement().isNull()) {
        bytes += m_xmlBytes;
        return;
    }
    bytes += m_document.xmlText().toUtf8();
}

bool YDKCllConfig::isRefused() const
{
    if (m_loaded && !m_document.documentElement().isNull())
        return false;
    // Nothing, blanks or a bare declaration is a table without a configuration, not a damaged one.
    const QByteArray bytes = m_xmlBytes.trimmed();
    // A bare declaration passes the three tests and is not refused. Counting the opening brackets
    // rules out a declaration followed by another processing instruction, which would also end in
    // "?>".
    return !bytes.isEmpty() && !(bytes.startsWith("<?xml") && bytes.endsWith("?>") && bytes.count('<') == 1);
}

namespace {
const char *const kFormTextsAttribute = "formTexts";
}

// The mark is an attribute of the root element, so it travels with the configuration through
// writeXml(). A configuration that did not load counts as unmarked.
bool YDKCllConfig::formTextsMarked() const
{
    if (!m_loaded)
        return false;
    const IRVNXMLNodePtr root = m_document.documentElement();
    return !root.isNull() && root.attribute(QLatin1String(kFormTextsAttribute)) == QLatin1String("marked");
}

// Returns false when there is no root element to carry the mark; formTextsMarked() then goes on
// answering false.
bool YDKCllConfig::markFormTextsDone()
{
    if (!m_loaded)
        return false;
    const IRVNXMLNodePtr root = m_document.documentElement();
    if (root.isNull())
        return false;
    root.setAttribute(QLatin1String(kFormTextsAttribute), QStringLiteral("marked"));
    return true;
}

// Gives the larger number of decimals found at the two ends of the range, at most 3. The value
// -100 means that the formula could not be evaluated or came out empty, and must be told apart
// from 0, which means whole numbers or a text without a comma.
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
    // "[low,high]": the low end without its bracket, the high end without its last character.
    const int comma = evaluated.indexOf(QLatin1Char(','));
    int count = 0;
    if (comma >= 0) {
        const QStringView text(evaluated);
        const int next = evaluated.indexOf(QLatin1Char(','), comma + 1);
        const QStringView high = text.mid(comma + 1, (next < 0 ? evaluated.size() : next) - comma - 1);
        // For "[1.25,3.5]" the low end is "1.25" with 2 decimals and the high end "3.5" with 1, so
        // the count is 2. The test for an empty high end is needed because chopped(1) requires at
        // least one character, which "[1.5," does not offer.
        count = qMax(decimalCount(text.left(comma).mid(1)), decimalCount(high.isEmpty() ? high : high.chopped(1)));
    }
    qCDebug(lcTable) << evaluated << count << "SGIKJHUIG";
    // "[0.12345,1]" counts 5 decimals and returns 3.
    return qMin(count, 3);
}

// ---- counts and items

int YDKCllConfig::fillingRuleCount() const
{
    return m_fillingRules.size();
}
// The caller may edit the record through the reference, but this does not reach the XML; the
// element is changed through setElementValue() or setUserValue() with the record's name as key.
YDKCllConfig::FillingRuleInfo &YDKCllConfig::fillingRuleAt(int index)
{
    return itemAt(m_fillingRules, index);
}
int YDKCllConfig::inspectionLotUnitCount() const
{
    return m_inspectionUnits.size();
}
YDKCllConfig::CellValueInfo &YDKCllConfig::inspectionLotUnitAt(int index)
{
    return itemAt(m_inspectionUnits, index);
}
int YDKCllConfig::inspectionLotItemCount() const
{
    return m_samplingItems.size();
}
YDKCllConfig::SamplingInfo &YDKCllConfig::inspectionLotItemAt(int index)
{
    return itemAt(m_samplingItems, index);
}
int YDKCllConfig::jypSummaryCount() const
{
    return m_jypSummaries.size();
}
YDKCllConfig::SummaryInfo &YDKCllConfig::jypSummaryAt(int index)
{
    return itemAt(m_jypSummaries, index);
}
int YDKCllConfig::jypSummaryCellCount() const
{
    return m_jypSummaryCells.size();
}
YDKCllConfig::CellValueInfo &YDKCllConfig::jypSummaryCellAt(int index)
{
    return itemAt(m_jypSummaryCells, index);
}
int YDKCllConfig::fxSummaryCount() const
{
    return m_fxSummaries.size();
}
YDKCllConfig::SummaryInfo &YDKCllConfig::fxSummaryAt(int index)
{
    return itemAt(m_fxSummaries, index);
}
int YDKCllConfig::fxSummaryCellCount() const
{
    return m_fxSummaryCells.size();
}
YDKCllConfig::CellValueInfo &YDKCllConfig::fxSummaryCellAt(int index)
{
    return itemAt(m_fxSummaryCells, index);
}
int YDKCllConfig::inspectionResultCount() const
{
    return m_inspectionResults.size();
}
YDKCllConfig::CellNumberInfo &YDKCllConfig::inspectionResultAt(int index)
{
    return itemAt(m_inspectionResults, index);
}
int YDKCllConfig::requestFormCount() const
{
    return m_requestForms.size();
}
YDKCllConfig::RequestFormInfo &YDKCllConfig::requestFormAt(int index)
{
    return itemAt(m_requestForms, index);
}
// Counts the cells read from the number sections and belongs with requestFillingAt(). The
// byd-filling records are counted by requestFormCount().
int YDKCllConfig::requestFillingCount() const
{
    return m_numberCells.size();
}
YDKCllConfig::CellNumberInfo &YDKCllConfig::requestFillingAt(int index)
{
    return itemAt(m_numberCells, index);
}
int YDKCllConfig::dateCellCount() const
{
    return m_dateCells.size();
}
YDKCllConfig::CellInfo &YDKCllConfig::dateCellAt(int index)
{
    return itemAt(m_dateCells, index);
}
int YDKCllConfig::measuredCount() const
{
    return m_measuredGroups.size();
}
YDKCllConfig::MeasuredInfo &YDKCllConfig::measuredAt(int index)
{
    return itemAt(m_measuredGroups, index);
}

// Sorts the records by recordRow before counting, which is why it is not const. The sort is
// stable, so records of the same row keep the order they had.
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
    // Asking for the count also sorts, so the index refers to row order even if the caller never
    // asked for the count. Changing recordRow through the returned reference can move records on
    // the next call, so an index kept from before may then lead to another record.
    if (index < 0 || index >= samplingRecordCount())
        throw YDKException(QStringLiteral("下标错误"));
    return m_samplingRecords[index];
}

int YDKCllConfig::tableTitleCellCount() const
{
    return m_tableTitles.size();
}
YDKCllConfig::CellInfo &YDKCllConfig::tableTitleCellAt(int index)
{
    return itemAt(m_tableTitles, index);
}
// Counts the ybjc records and belongs with tableTitleAt(). The cells of the tableTitle sections
// have their own pair, tableTitleCellCount() and tableTitleCellAt(), and the indexes of the two
// are not interchangeable.
int YDKCllConfig::tableTitleCount() const
{
    return m_ybjcCells.size();
}
YDKCllConfig::YbjcInfo &YDKCllConfig::tableTitleAt(int index)
{
    return itemAt(m_ybjcCells, index);
}
int YDKCllConfig::generalFillingCount() const
{
    return m_generalFillings.size();
}
YDKCllConfig::GeneralFillingInfo &YDKCllConfig::generalFillingAt(int index)
{
    return itemAt(m_generalFillings, index);
}

// The index counts the entries of the map and is not a row of the sheet. If the one entry is for
// row 12, index 0 returns it and index 12 throws; the row itself is in the entry's row field.
YDKCllConfig::CountDisRowInfo &YDKCllConfig::countDisRowAt(int index)
{
    if (index < 0 || index >= m_countDisRows.size())
        throw YDKException(QStringLiteral("下标错误"));
    return std::next(m_countDisRows.begin(), index).value();
}

// The index follows the order in which insertCellSorted() placed the cells, which need not be the
// order of the elements in the XML.
YDKCllConfig::CellPos &YDKCllConfig::actPressStrangCellAt(int index)
{
    return itemAt(m_actPressStrangCells, index);
}
int YDKCllConfig::serialNumberCount() const
{
    return m_serialNumbers.size();
}
YDKCllConfig::CellInfo &YDKCllConfig::serialNumberAt(int index)
{
    return itemAt(m_serialNumbers, index);
}
int YDKCllConfig::constructLogCount() const
{
    return m_constructLogFields.size();
}
YDKCllConfig::FillingRuleInfo &YDKCllConfig::constructLogAt(int index)
{
    return itemAt(m_constructLogFields, index);
}
