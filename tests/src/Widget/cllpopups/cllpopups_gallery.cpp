// Shows one pop-up of a table for screenshots: cllpopups_gallery number | number-prefix | date | draw.
// "number" opens the numbering dialog (with the prefix field for "number-prefix"), "date" the
// calendar of a date cell, "draw" the drawing overlay over a cell of a library table.
#include "CellControl.h"
#include "CellView.h"
#include "FontSubstitutions.h"
#include "ProgramFolder.h"
#include "ProjTreeRole.h"
#include "QAxWidget.h"
#include "YDKCllWidget.h"
#include "YDKCustomComboBox.h"
#include "YDKDialog.h"
#include "YDKExcelNumWidget.h"
#include "YDKExcelWidget.h"
#include "YDKGraphicsView.h"
#include "YDKProject.h"
#include "YDKProjectData.h"
#include "YDKTableFile.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidgetItem>

namespace {

// In both elements y is the column and x the row, while control calls take column first. So y="5"
// x="3" is the number cell double-clicked below as (5, 3), and y="2" x="4" the date cell (2, 4).
const QByteArray kConfig
    = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<config>\n<number y=\"5\" x=\"3\" type=\"1\"/>\n"
      "<date><signDate y=\"2\" x=\"4\"/></date>\n</config>\n";
// A sub-division names its division through jyp_pid: 11, 12 and 13 all belong to division 1, and
// division 2 has none.
const QByteArray kDivisions = R"({"state":"200","data":[{"id":1,"flood_type":"0","jyp_name":"地基与基础"},
 {"id":2,"flood_type":"0","jyp_name":"主体结构"},{"id":11,"flood_type":"1","jyp_pid":1,"jyp_name":"地基"},
 {"id":12,"flood_type":"1","jyp_pid":1,"jyp_name":"基础"},{"id":13,"flood_type":"1","jyp_pid":1,"jyp_name":"基坑支护"}]})";

} // namespace

// Builds a throwaway project with one table in its tree, then branches. "draw" opens a table file
// in the full container and returns from its own event loop; the other modes drive a bare control
// with a controller on it. An argument other than "draw", "date" or "number-prefix" ends up as the
// plain numbering dialog.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QString mode = app.arguments().value(1, QStringLiteral("number"));
    platform::registerFontSubstitutions();
    // Has to come before the control is created by its class id further down.
    CellControl::registerControl();
    CellView::installBuiltInRunners();
    QTemporaryDir dir;
    // Set before the project exists, so that it is in force when the project's paths are asked
    // for. The folder is removed when main returns.
    platform::setProgramFolderOverride(dir.path());

    YDKProjectInfo info;
    info.location = 31;
    info.userId = QStringLiteral("u1");
    info.proId = QStringLiteral("p1");
    YDKProject project(info);
    const QString divisionFile = project.projectData()->divisionTreeFilePath();
    // Opening a file for writing does not create missing folders, so the path is made first.
    QDir().mkpath(QFileInfo(divisionFile).path());
    QFile file(divisionFile);
    if (file.open(QIODevice::WriteOnly))
        file.write(kDivisions);
    file.close();
    // The root owns the items below it, and both it and the map stay alive until main returns,
    // past the event loop.
    QTreeWidgetItem root(QStringList {QStringLiteral("根")});
    auto *folder = new QTreeWidgetItem(&root, QStringList {QStringLiteral("P 施工记录")});
    // The prefix field needs this tag on an ancestor folder as well as region 31, set above. The
    // other modes leave the tag empty, and the dialog then comes without the field.
    folder->setData(0, SearchTagRole, mode == QLatin1String("number-prefix") ? "SGCL" : "");
    auto *templateItem = new QTreeWidgetItem(folder, QStringList {QStringLiteral("模板")});
    templateItem->setData(0, TemplateIdRole, QStringLiteral("tpl"));
    templateItem->setData(0, IsTableRole, false);
    auto *table = new QTreeWidgetItem(templateItem, QStringList {QStringLiteral("表")});
    table->setData(0, TemplateIdRole, QStringLiteral("tpl"));
    // Template and table carry the same template id; this role is what tells them apart.
    table->setData(0, IsTableRole, true);
    YDKProjectTreeItems items {{QStringLiteral("tpl-node"), templateItem}, {QStringLiteral("t1"), table}};
    project.projectData()->setProjectTreeItems(&items);

    if (mode == QLatin1String("draw")) {
        QByteArray document, config;
        readTableFile(QStringLiteral(YDK_TEMPLATE_DIR "/demo-tpl-05.ydk"), document, config);
        const QString path = project.editPath() + QStringLiteral("a.ydk");
        // The library table is copied into the project's edit folder, and the copy is what gets
        // opened.
        writeTableFile(document, config, path);
        QWidget page;
        YDKExcelWidget container(&project, &page);
        container.resize(1000, 700);
        container.move(20, 20);
        container.show();
        container.openTable(path, QStringLiteral("甲"));
        container.setCurrentIndex(0);
        container.getCurrentOcx()->dynamicCall("MoveToCell(int, int)", 3, 6);
        // Fires inside app.exec(), once the container has been shown and laid out. The references
        // it captures stay valid because exec() runs within this block.
        QTimer::singleShot(500, [&] {
            container.showDrawOverlay();
            container.setDrawing(true);
            YDKGraphicsView *view = container.drawView();
            const QSize s = view->size();
            // Two strokes, each just a press and a release, with ends taken from the view's size.
            // In a view of 200 by 50 they run from (4, 4) to (194, 46) and from (4, 46) to (100,
            // 3).
            QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, QPoint(4, 4));
            QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, QPoint(s.width() - 6, s.height() - 4));
            QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, QPoint(4, s.height() - 4));
            QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, QPoint(s.width() / 2, 3));
        });
        return app.exec();
    }

    QAxWidget control(QString::fromLatin1(CellControl::ClassId));
    control.resize(700, 450);
    control.move(30, 30);
    CellWorkbook book;
    book.sheets[0].resize(12, 8);
    static_cast<CellControl *>(control.controlObject())->setWorkbook(book);
    YDKCllWidget controller(&project, QStringLiteral("t1"), &control, kConfig, QStringLiteral("表"));
    controller.init();
    // The arguments are column, row, sheet and text. The labels go to the left of the date cell
    // and of the number cell, and the date cell gets the bare form text.
    control.dynamicCall("SetCellString(int, int, int, QString)", 1, 4, 0, QStringLiteral("日期："));
    control.dynamicCall("SetCellString(int, int, int, QString)", 2, 4, 0, QStringLiteral("年月日"));
    control.dynamicCall("SetCellString(int, int, int, QString)", 4, 3, 0, QStringLiteral("编号："));
    control.show();
    // Prefills the dialog and then runs it for real, so it stays on screen. The division is set
    // before the sub-division because it decides which sub-divisions there are to choose from.
    YDKCllWidget::setNumberDialogRunner([](YDKDialog *dialog, YDKExcelNumWidget *widget) {
        widget->divisionBox()->setCurrentIndex(1);
        widget->subdivisionBox()->setCurrentIndex(2);
        widget->sequenceBox()->setValue(7);
        return dialog->exec();
    });
    QTimer::singleShot(300, [&] {
        if (mode == QLatin1String("date")) {
            // Emitting the signal does not move the cursor as a mouse click would, so the date
            // cell is made current first.
            control.dynamicCall("MoveToCell(int, int)", 2, 4);
            emit control.MouseDClick(2, 4);
        } else {
            emit control.MouseDClick(5, 3);
        }
    });
    return app.exec();
}
