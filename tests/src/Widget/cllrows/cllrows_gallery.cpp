// Shows generated sheets for screenshots:
//   cllrows_gallery lots SHEET        the library's lot summary filled with 20 lots (two sheets)
//   cllrows_gallery disclosure SHEET  a three-sheet disclosure after line 8 of sheet 0 was shortened
#include "CellControl.h"
#include "CellDocument.h"
#include "CellView.h"
#include "FontSubstitutions.h"
#include "QAxWidget.h"
#include "YDKCllConfig.h"
#include "YDKCllWidget.h"
#include "YDKTableFile.h"

#include <QApplication>
#include <QTextStream>

namespace {

// Opens one of two templates in a real window so that the sheets the controller generates can be
// looked at. The command line picks the template and the sheet shown. The template's book goes
// into the control and its config to the controller, which then either generates the lot sheets or
// reacts to a simulated edit of a disclosure. The control class has to be registered before a
// widget is created from its class id, and the controller is initialised before it is asked to
// generate.
bool load(const QString &id, CellWorkbook &book, QByteArray &config)
{
    QByteArray document;
    // The && stops at a failed read, so an unread document is never decoded into book.
    return readTableFile(QStringLiteral(YDK_TEMPLATE_DIR "/") + id + QStringLiteral(".ydk"), document, config)
        && CellDocument::load(document, &book);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    platform::registerFontSubstitutions();
    CellControl::registerControl();
    CellView::installBuiltInRunners();
    const QString kind = app.arguments().value(1, QStringLiteral("lots"));
    // toInt gives 0 for text that is not a number, so such an argument shows the first sheet.
    const int shown = app.arguments().value(2, QStringLiteral("0")).toInt();
    const bool lots = kind == QLatin1String("lots");

    CellWorkbook book;
    QByteArray config;
    if (!load(lots ? QStringLiteral("demo-tpl-03") : QStringLiteral("demo-tpl-07"), book, config)) {
        QTextStream(stderr) << "cannot read the template\n";
        return 1;
    }
    QAxWidget control(QString::fromLatin1(CellControl::ClassId));
    auto *cell = static_cast<CellControl *>(control.controlObject());
    cell->setWorkbook(book);
    YDKCllWidget controller(nullptr, QStringLiteral("gallery"), &control, config,
        lots ? QStringLiteral("检验批质量验收汇总表") : QStringLiteral("钢筋工程技术交底记录"));
    controller.init();

    if (lots) {
        QList<QStringList> records;
        for (int i = 1; i <= 20; ++i) {
            records << QStringList {QStringLiteral("钢筋分项工程"), QStringLiteral("主体结构"),
                QStringLiteral("%1层钢筋安装检验批").arg(i), QStringLiteral("%1t").arg(10 + i),
                QStringLiteral("%1层①~⑧轴").arg(i), QStringLiteral("所查项目全部合格"), QStringLiteral("验收合格")};
        }
        controller.createInspectionLotSheets(records);
    } else {
        // Two copies of the first sheet, every content line (rows 7 to 25) written.
        control.dynamicCall("InsertSheet(int, int)", 1, 2);
        for (int s = 1; s < 3; ++s) {
            control.dynamicCall("CopySheet(int, int)", s, 0);
            // The recorded end is the row after the content, 26 for lines that stop at row 25, and
            // each copied sheet gets its own entry.
            controller.getCllConfig()->tcContentEndRows().append({s, 26});
        }
        for (int s = 0; s < 3; ++s) {
            for (int r = 7; r <= 25; ++r) {
                // An index of 0 or more means the cell holds a picture; such a cell gets no text.
                if (control.dynamicCall("GetCellImageIndex(int, int, int)", 1, r, s).toInt() >= 0)
                    continue;
                control.dynamicCall("SetCellString(int, int, int, QString)", 1, r, s,
                    QStringLiteral("第%1页第%2行：钢筋的品种、级别、规格和数量必须符合设计要求。").arg(s + 1).arg(r));
            }
        }
        // The user shortens line 8 of the first sheet by its first eight characters.
        const QString line = control.dynamicCall("GetCellString(int, int, int)", 1, 8, 0).toString();
        // userEdit takes the path of typed input, which sets off the reflow. In a row 8 filled
        // above, the eight characters cut are the seven of "第1页第8行：" and the "钢" after them.
        cell->userEdit(1, 8, line.mid(8));
    }
    control.dynamicCall("SetCurSheet(int)", shown);
    control.resize(1600, 1000);
    control.show();
    return app.exec();
}
