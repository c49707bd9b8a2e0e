// Builds filling configurations from arbitrary bytes: as raw text (the seeds are real
// configurations, so mutations stay close to them) and, when the first byte is odd, as a
// document assembled from the section and attribute vocabulary, which reaches every parser.
// The constructor must neither crash nor hang, every query must stay inside its list, and a
// configuration saved and parsed again must give the same records.
#include "LumoObserver.h"
#include "LumoTopics.h"
#include "YDKCllConfig.h"
#include "YDKException.h"
#include "cllconfigrecords.h"

#include <QCoreApplication>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

const char *const Sections[] = {"fillingRule", "ConstructLog", "inspectionlot", "jyp-summary", "jyp-summary-filling",
    "fx-summary", "fx-summary-filling", "byd-filling", "number", "date", "SerialNum", "tableTitle", "ybjc",
    "zlglGeneralFilling", "measured", "countDis", "tcContent", "MEASURED", "other"};
const char *const Children[] = {"project-name", "tester", "construction-site", "supervisor-company2", "unit",
    "sampling", "minimum", "actual", "record", "result", "orignal", "constructtion-result", "supervisor-result",
    "fxname", "fbname", "conclusion", "jyp-fxname", "jyp-table-fxname", "jyp-fx-jyp", "SerialNumAct", "title",
    "ybjcProj", "ybjcSite", "index", "memo", "selection", "item", "formula", "random", "value", "ageDays",
    "actPressStrang", "constructSit", "tcContentPos", "tcSummaryPos", "tcContentEndPos", "a1"};
const char *const Attributes[]
    = {"x", "y", "sheet", "value", "type", "userChanged", "data", "name", "digits", "passrate", "min", "limit"};
const char *const Values[] = {"0", "1", "12", "-3", "2147483647", "a", "", "0-50-1-A", "10-200-2-B", "[1.25,3.5]",
    "[{a}-0.5,{a}+0.5]", "[min(1.2.3,2),5]", "5%", "a&b<c\"d", "  3号楼", "1e3", "[(1/0),5]"};

template<typename T, std::size_t N> const char *pick(const T (&list)[N], std::uint8_t b)
{
    return list[b % N];
}

class Bytes
{
public:
    Bytes(const std::uint8_t *data, std::size_t size)
        : m_data(data)
        , m_size(size)
    {
    }
    bool atEnd() const { return m_pos >= m_size; }
    std::uint8_t next() { return atEnd() ? 0 : m_data[m_pos++]; }

private:
    const std::uint8_t *m_data;
    std::size_t m_size;
    std::size_t m_pos = 0;
};

QString escaped(const char *text)
{
    return QString::fromUtf8(text).toHtmlEscaped();
}

// One element with up to three attributes and, up to depth 3, children.
QString element(Bytes &in, int depth)
{
    const std::uint8_t kind = in.next();
    QString name = QString::fromLatin1(depth == 0 ? pick(Sections, kind) : pick(Children, kind));
    QString text = QLatin1Char('<') + name;
    const int attributes = in.next() % 4;
    for (int i = 0; i < attributes; ++i)
        text += QStringLiteral(" %1=\"%2\"")
                    .arg(QLatin1String(pick(Attributes, in.next())), escaped(pick(Values, in.next())));
    const int children = depth < 3 ? in.next() % 5 : 0;
    if (children == 0)
        return text + QStringLiteral("/>");
    text += QLatin1Char('>');
    for (int i = 0; i < children && !in.atEnd(); ++i)
        text += element(in, depth + 1);
    return text + QStringLiteral("</") + name + QLatin1Char('>');
}

void exercise(YDKCllConfig &config)
{
    records(config);
    for (int i = 0; i < config.fillingRuleCount(); ++i) {
        const QString key = config.fillingRuleAt(i).name;
        config.setElementValue(key, QStringLiteral("v&<"), true);
        config.setDigits(key, 2);
        config.setPassRate(key, 90);
    }
    if (config.fillingRuleCount() > 0)
        config.renameElement(config.fillingRuleAt(0).name, QStringLiteral("renamed"), QString(), false);
    for (int g = 0; g < config.measuredCount(); ++g) {
        for (const auto &formula : config.measuredAt(g).formulas)
            config.getDecimalNumber(formula.data);
    }
    config.setContentEndRow(0, 1);
    try {
        config.fillingRuleAt(config.fillingRuleCount());
        std::abort();
    } catch (const YDKException &) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static int argc = 1;
    static char name[] = "fuzz_cllconfig";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv); // the bus the constructor subscribes to wants one
    QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});

    // Configurations are small; long inputs only slow the run down under the sanitizers.
    if (size > 8192)
        return 0;
    const bool structured = size > 0 && (data[0] & 1);
    QByteArray xml;
    if (structured) {
        Bytes in(data + 1, size - 1);
        QString text = QStringLiteral("<config>");
        while (!in.atEnd())
            text += element(in, 0);
        xml = (text + QStringLiteral("</config>")).toUtf8();
    } else {
        xml = QByteArray(reinterpret_cast<const char *>(data), int(size));
    }

    YDKCllConfig config(nullptr, xml, QStringLiteral(" site"));
    const QStringList before = records(config);
    QByteArray saved;
    config.writeXml(saved);
    YDKCllConfig again(nullptr, saved, QStringLiteral(" site"));
    if (structured && records(again) != before) {
        std::fprintf(stderr, "records changed after save and load:\n%s\n", saved.constData());
        std::abort();
    }
    exercise(config);

    // Row and column edits on both sheets, addressed to the two configurations above, then
    // measured values, and what they leave must still save and read.
    const int index = size > 1 ? data[size - 1] % 8 : 0;
    for (int kind = 0; kind <= 5; ++kind)
        publishTopic(LumoTopics::ExcelWidgetUpdateIntelligentize, {kind % 2, kind, index, QStringLiteral(" site")});
    for (int g = 0; g < again.measuredCount(); ++g) {
        for (const auto &value : again.measuredAt(g).values)
            again.setMeasuredValue(value.name, 1.5f);
    }
    records(again);
    QByteArray shifted;
    again.writeXml(shifted);
    YDKCllConfig reopened(nullptr, shifted, QString());
    records(reopened);
    qInstallMessageHandler(previous);
    return 0;
}
