// The demo library filled as users fill it: every configuration-named cell gets what its name
// says it holds, either an ordinary value or an over-long one, for the print tests and benches.
#pragma once

#include "CellControl.h"

#include <QXmlStreamReader>

#include <algorithm>
#include <initializer_list>

namespace demofill {

inline QString u(const char *text)
{
    return QString::fromUtf8(text);
}

// A configuration-named cell: its element's name and section, and where it is.
struct NamedCell
{
    QString key, section;
    int col = 0, row = 0, sheet = 0;
};

inline QVector<NamedCell> namedCells(const QByteArray &config)
{
    QVector<NamedCell> out;
    QXmlStreamReader xml(config);
    QStringList open;
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::EndElement) {
            open.removeLast();
            continue;
        }
        if (token != QXmlStreamReader::StartElement)
            continue;
        const QXmlStreamAttributes a = xml.attributes();
        if (a.hasAttribute(QLatin1String("x")) && a.hasAttribute(QLatin1String("y"))) {
            NamedCell n;
            n.key = xml.name().toString();
            n.section = open.value(1);
            n.col = a.value(QLatin1String("y")).toInt();
            n.row = a.value(QLatin1String("x")).toInt();
            n.sheet = a.hasAttribute(QLatin1String("sheet")) ? a.value(QLatin1String("sheet")).toInt() : 0;
            out.append(n);
        }
        open.append(xml.name().toString());
    }
    return out;
}

// Values: numbers, dates and codes too long for their cells, measured values included. Readings:
// the demo values, and a reading of one to three decimals in every measured cell, one of them a
// 14-digit number pasted among them.
enum class Filling { Demo, Long, Values, Readings };

// What a user or the program writes into a named cell, by what the name says it holds.
inline QString valueFor(const NamedCell &n, Filling filling)
{
    const QString k = n.key.toLower();
    const bool longer = filling == Filling::Long;
    if (filling == Filling::Values) {
        if (n.section == QLatin1String("measured"))
            return QStringLiteral("731.123456789");
        if (k.contains(QLatin1String("date")))
            return QStringLiteral("2026-12-14");
        if (k.contains(QLatin1String("number")) || k.contains(QLatin1String("index")))
            return QStringLiteral("1234567.891234");
        return QStringLiteral("BG-2026-12-0001-0042-A");
    }
    auto has = [&k](std::initializer_list<const char *> parts) {
        return std::any_of(parts.begin(), parts.end(), [&k](const char *p) { return k.contains(QLatin1String(p)); });
    };
    if (has({"date", "daysoftheweek"}))
        return u("2026年12月13日");
    if (has({"number", "index", "serial", "minimum", "actual", "capacity", "random", "formula", "selection",
            "temperature", "jypnumber"}))
        return QStringLiteral("12");
    if (has({"company", "unit", "fbname", "fxname", "jypname", "site", "location", "address", "area", "type",
            "permit"}))
        return longer ? u("北京市第三建筑工程有限公司城市副中心住宅项目第五项目经理部（联合体牵头单位）")
                      : u("北京城建建设工程有限公司");
    if (has({"manager", "director", "engineer", "inspector", "foreman", "tester", "creator"}))
        return longer ? u("欧阳建国、司马振华（代签）") : u("张建国");
    if (k == QLatin1String("project-name"))
        return longer ? u("城市副中心A区3号住宅楼及地下车库工程（一期）主体结构与装配式构件") : u("演示住宅楼工程");
    if (longer) {
        QString record = u("主控项目全部检查，钢筋的牌号、规格、数量、安装位置和锚固方式符合设计要求及规范规定，"
                           "受力钢筋连接接头质量合格，箍筋、横向钢筋的间距偏差在允许范围内；");
        while (record.size() < 200)
            record += record;
        return record.left(200);
    }
    return u("符合设计及规范要求");
}

inline void fill(CellControl *control, const QByteArray &config, Filling filling)
{
    CellWorkbook book = control->workbook();
    quint32 seed = 145;
    int readings = 0;
    for (const NamedCell &n : namedCells(config)) {
        if (n.section == QLatin1String("measured") && filling == Filling::Readings && n.sheet >= 0
            && n.sheet < book.sheets.size() && book.sheets[n.sheet].isCell(n.col, n.row)) {
            const Cell &c = book.sheets[n.sheet].cell(n.col, n.row);
            if (c.type == 4 || c.picture >= 0)
                continue;
            // The third row's first reading is the long number.
            seed = seed * 1103515245u + 12345u;
            const int decimals = 1 + int((seed >> 16) % 3);
            book.sheets[n.sheet].cell(n.col, n.row).text = readings++ == 16
                ? QStringLiteral("13800000019562")
                : QString::number(10 + ((seed >> 4) % 20000) / 1000.0, 'f', decimals);
            continue;
        }
        if ((n.section == QLatin1String("measured") && filling != Filling::Values) || n.sheet < 0
            || n.sheet >= book.sheets.size())
            continue;
        CellSheet &s = book.sheets[n.sheet];
        if (!s.isCell(n.col, n.row))
            continue;
        Cell &c = s.cell(n.col, n.row);
        if (!c.text.isEmpty() || c.type == 4 || c.picture >= 0)
            continue;
        c.text = valueFor(n, filling);
    }
    control->setWorkbook(book);
}

} // namespace demofill
