/*
 * Lays out the same ruled form on every requested sheet of one document and records its filling
 * cells in one configuration. A FormSheet per sheet writes through the shared builder, while the
 * single ConfigXml gathers the header cells of all sheets inside one fillingRule element. The two
 * byte arrays are taken only after the last sheet, so they describe the same layout.
 */
#include "RealisticTable.h"

#include "TemplateForm.h"

#include <QRandomGenerator>

using namespace templateform;

namespace {

QString u(const char *text)
{
    return QString::fromUtf8(text);
}

const char *const kItems[] = {"受力钢筋的牌号、规格和数量", "绑扎钢筋网长、宽", "网眼尺寸", "绑扎钢筋骨架长", "宽、高",
    "纵向受力钢筋锚固长度", "间距", "排距", "保护层厚度(基础)", "保护层厚度(柱、梁)", "保护层厚度(板、墙、壳)",
    "绑扎箍筋、横向钢筋间距", "钢筋弯起点位置", "预埋件中心线位置", "水平高差"};
const char *const kRemarks[] = {"", "符合设计要求", "见附图", "复查合格，已整改完毕并经监理单位确认",
    "按《混凝土结构工程施工质量验收规范》GB 50204-2015 第5.5.3条抽查"};

// Long enough that some filling cells need a smaller font or a taller row.
const char *const kFilled[][2] = {{"project-name", "某某市第一中学教学楼及附属用房建设工程"},
    {"construction-company", "某某建设集团有限公司第三工程公司"}, {"project-director", "张三"},
    {"subcontractor-company", "某某钢筋加工劳务分包有限公司（分包单位项目部）"},
    {"subcontracting-project-manager", "李四"}, {"professional-foreman", "王五"}, {"quality-inspector", "赵六"},
    {"professional-supervision-engineer", "孙七"}, {"supervisor-company", "某某工程建设监理咨询有限责任公司"}};

} // namespace

RealisticTable buildRealisticTable(int sheets, int rows, int cols)
{
    // The fixed seed makes two calls with the same arguments draw the same items, values and
    // remarks, so timings stay comparable. An added or moved draw shifts everything drawn after
    // it.
    QRandomGenerator rng(91);
    CellDocumentBuilder b;
    QVector<int> widths(cols, 42);
    widths[0] = 34;
    widths[1] = 128;
    widths[cols - 1] = 110;
    ConfigXml x;
    x.open(QStringLiteral("fillingRule"));
    for (int s = 0; s < sheets; ++s) {
        FormSheet f(b, s, widths, rows, QStringLiteral("Sheet%1").arg(s + 1));
        f.height(1, 40).span(1, 1, cols, 1, u("钢筋安装检验批质量验收记录"), Style::Title);
        // Header rows: a label and a filling cell across a third of the columns each.
        const int third = cols / 3;
        for (int k = 0; k < 9; ++k) {
            // With 30 columns third is 10, so k = 4 lands in row 3 with c1 = 11: label in columns
            // 11 and 12, filling cell in 13 to 20.
            const int row = 2 + k / 3, c1 = 1 + (k % 3) * third;
            f.span(c1, row, c1 + 1, row, QString::fromUtf8(kFilled[k][0]), Style::Label);
            f.span(c1 + 2, row, c1 + third - 1, row, QString(), Style::Body);
            x.cell(QString::fromUtf8(kFilled[k][0]), c1 + 2, row, s,
                attr("value", u(kFilled[k][1])) + attr("userChanged", 1));
        }
        for (int c = 1; c <= cols; ++c)
            f.put(c, 5, c <= 2 ? u("验收项目") : QString::number(c - 2), Style::Heading);
        for (int r = 6; r <= rows; ++r) {
            f.put(1, r, QString::number(r - 5), Style::Centre);
            f.put(2, r, u(kItems[rng.bounded(int(std::size(kItems)))]), Style::Body);
            for (int c = 3; c < cols - 1; ++c) {
                // The draw runs from -20.00 to 19.99; the random 0 to 2 decimals vary the text
                // lengths.
                const double v = rng.bounded(4000) / 100.0 - 20;
                f.put(c, r, QString::number(v, 'f', rng.bounded(3)), Style::Centre);
            }
            f.put(cols - 1, r, rng.bounded(10) ? u("合格") : u("不合格"), Style::Centre);
            f.put(cols, r, u(kRemarks[rng.bounded(int(std::size(kRemarks)))]), Style::Small);
        }
        f.grid(1, 2, cols, rows);
    }
    x.close(QStringLiteral("fillingRule"));
    return {b.bytes(), x.bytes()};
}
