// YDKCllConfig: the measured values, their tolerance formulas and the key index of the formulas.
#include "YDKCllConfig.h"
#include "YDKCllConfig_p.h"

#include <algorithm>

using namespace YDKCllConfigXml;

namespace {

QString numberText15(float value)
{
    return QString::number(double(value), 'g', 15);
}

} // namespace

QString YDKCllConfig::measuredFormulaKey(int row, int column, int sheet)
{
    // Asked for every measured cell at every open: formatted in place, the same text as
    // "%d,%d,%d" without going through the C library's formatting.
    QChar text[3 * 12];
    int length = 0;
    const auto put = [&](int value) {
        if (value < 0)
            text[length++] = QLatin1Char('-');
        unsigned magnitude = value < 0 ? 0u - unsigned(value) : unsigned(value);
        char digits[10];
        int count = 0;
        do {
            digits[count++] = char('0' + magnitude % 10);
            magnitude /= 10;
        } while (magnitude != 0);
        while (count > 0)
            text[length++] = QLatin1Char(digits[--count]);
    };
    put(row);
    text[length++] = QLatin1Char(',');
    put(column);
    text[length++] = QLatin1Char(',');
    put(sheet);
    return QString(text, length);
}

// ---- the records and their completion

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

// ---- editing values

int YDKCllConfig::setMeasuredValue(const QString &name, float value)
{
    // Only measured values are candidates: the shared key index may map the name to an element
    // of another section (a construction-log field, say), which must not receive "data".
    const bool known
        = std::any_of(m_measuredValueElements.cbegin(), m_measuredValueElements.cend(), [&](const auto &group) {
              return std::any_of(group.cbegin(), group.cend(),
                  [&](const IRVNXMLNodePtr &element) { return element.attribute(QStringLiteral("name")) == name; });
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
        QVector<MeasuredValueInfo> &values = m_measuredGroups[g].values;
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
