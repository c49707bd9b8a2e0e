// Shows the table container for screenshots: excelwidget_gallery start | tables | long | menu |
// attachments | imported | template.
// "start": no table open; "tables": the template preview and two tables, the current one with
// a row of three related tables; "long": one table whose long name is shortened; "attachments":
// a table with three attachments from the service double, one's menu open; "imported": an
// imported picture in its tab; "template": the template preview after a reload.
#include "CellControl.h"
#include "CellView.h"
#include "DocumentStore.h"
#include "FontSubstitutions.h"
#include "ProgramFolder.h"
#include "ServiceDouble.h"
#include "YDKConstants.h"
#include "YDKExcelWidget.h"
#include "YDKExcelWidgetOwner.h"
#include "YDKFileButton.h"
#include "YDKProject.h"
#include "YDKResources.h"
#include "YDKTabWidget.h"

#include <QApplication>
#include <QFile>
#include <QHBoxLayout>
#include <QImage>
#include <QLinearGradient>
#include <QMap>
#include <QPainter>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>

#include <memory>

namespace {

// Serves both as the list of template files to copy and as the name lookup of the page below. An
// id that is not a key gives an empty name.
const QMap<QString, QString> kNames {
    {QStringLiteral("demo-tpl-01"), QStringLiteral("钢筋安装检验批质量验收记录")},
    {QStringLiteral("demo-tpl-05"), QStringLiteral("检验批报验申请表")},
    {QStringLiteral("demo-tpl-02"), QStringLiteral("原始记录表")},
    {QStringLiteral("demo-tpl-06"), QStringLiteral("工程资料目录")},
    {QStringLiteral("demo-tpl-04"), QStringLiteral("分项工程质量验收记录")},
};

class GalleryPage : public QWidget, public YDKExcelWidgetOwner
{
public:
    // Both lookups read the same map because the copied files keep their template ids, so the
    // table id passed in is also a key here.
    QString templateNameOfTable(const QString &tableId) const override { return kNames.value(tableId); }
    QString nodeNameById(const QString &id) const override { return kNames.value(id); }
    void recordButtonEnable(const QVariantList &) override { }
};

} // namespace

// Builds a throwaway project, opens the tabs the mode asks for, then shows the page and runs the
// event loop. The result is 2 for an unknown mode and 1 when the service double does not start.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    platform::registerFontSubstitutions();
    ensureYDKResources();
    CellControl::registerControl();
    CellView::installBuiltInRunners();
    // Argument 0 is the program itself, so the mode is argument 1; without one the value falls
    // back to "tables".
    const QString mode = app.arguments().value(1, QStringLiteral("tables"));
    // Declared before the project and the page, so it is destroyed after them and the folder
    // outlives what works in it.
    QTemporaryDir dir;
    platform::setProgramFolderOverride(dir.path());
    YDKProjectInfo info;
    info.userId = QStringLiteral("gallery");
    info.proId = QStringLiteral("demo");
    YDKProject project(info);
    // The container opens these copies, not the templates themselves. The id is appended directly,
    // so editPath() has to end with a separator.
    for (const QString &id : kNames.keys())
        QFile::copy(QStringLiteral(YDK_TEMPLATE_DIR "/") + id + QStringLiteral(".ydk"),
            project.editPath() + id + QStringLiteral(".ydk"));
    const auto path = [&](const QString &id) -> QString { return project.editPath() + id + QStringLiteral(".ydk"); };

    GalleryPage page;
    auto *layout = new QHBoxLayout(&page);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *container = new YDKExcelWidget(&project, &page);
    layout->addWidget(container);
    page.resize(1280, 800);
    // The layout sets the size only once the page is shown, which is after the tabs are opened.
    // Tab widths depend on the container's width, so it is given here by hand.
    container->resize(1280, 800);
    if (mode == QLatin1String("tables")) {
        // The list order is the button order; the opened table stands second, so the middle button
        // is the marked one.
        QStringList relations {
            QStringLiteral("demo-tpl-05"), QStringLiteral("demo-tpl-01"), QStringLiteral("demo-tpl-02")};
        container->openTable(path(QStringLiteral("demo-tpl-06")), kNames.value(QStringLiteral("demo-tpl-06")));
        container->openTable(
            path(QStringLiteral("demo-tpl-01")), kNames.value(QStringLiteral("demo-tpl-01")), &relations);
        container->openTable(path(QStringLiteral("demo-tpl-04")), kNames.value(QStringLiteral("demo-tpl-04")), nullptr,
            QString(), false, true);
        // The template is opened last but its tab goes to the front, giving preview, demo-tpl-06,
        // demo-tpl-01. Index 2 is therefore the table with the relation row.
        container->setCurrentIndex(2);
    } else if (mode == QLatin1String("long")) {
        container->openTable(path(QStringLiteral("demo-tpl-05")),
            QStringLiteral("二号楼地下室底板钢筋安装检验批报验申请表（第三施工段）"));
    } else if (mode == QLatin1String("menu")) {
        // The tab menu, opened by a right click on the first of two tabs.
        container->openTable(path(QStringLiteral("demo-tpl-06")), kNames.value(QStringLiteral("demo-tpl-06")));
        container->openTable(path(QStringLiteral("demo-tpl-05")), kNames.value(QStringLiteral("demo-tpl-05")));
        // Opening a table does not select it, so the second tab is made current and the menu
        // appears over one that is not.
        container->setCurrentIndex(1);
        // Fires inside app.exec(), after the page is shown. The container is the context object,
        // so the call is dropped if the container is gone.
        QTimer::singleShot(500, container, [container] {
            QTabBar *bar = container->tabWidget()->tabBar();
            emit bar->customContextMenuRequested(bar->tabRect(0).center());
        });
    } else if (mode == QLatin1String("attachments")) {
        // Three attachments of the table on the service double; the menu of the second opens.
        static ServiceDouble service;
        // Static like the service: both must still answer during app.exec(), after this branch has
        // ended.
        static DocumentStore store;
        if (!service.start())
            return 1;
        // Set before the table is opened, so that a read of the variable from then on finds the
        // double's address.
        qputenv(
            serviceUrlVariable(YDKService::Document).toLatin1().constData(), service.document().baseUrl().toLatin1());
        const QStringList names {QStringLiteral("钢筋进场验收记录.docx"), QStringLiteral("复试报告汇总.xlsx"),
            QStringLiteral("隐蔽工程照片.pdf")};
        for (int i = 0; i < names.size(); ++i) {
            DocumentStore::Attachment a;
            a.id = QStringLiteral("att%1").arg(i);
            a.tableId = QStringLiteral("demo-tpl-05");
            a.name = names.at(i);
            // Gives three different sizes: 8192, 24576 and 49152 bytes.
            a.bytes = QByteArray(4096 * (i + 1) * (i + 2), 'x');
            store.addAttachment(a);
        }
        store.install(service.document());
        container->openTable(path(QStringLiteral("demo-tpl-05")), kNames.value(QStringLiteral("demo-tpl-05")));
        // The delay leaves time for the buttons to appear. With fewer than two of them no menu
        // opens and the window simply stays.
        QTimer::singleShot(800, container, [container] {
            const QList<YDKFileButton *> buttons = container->findChildren<YDKFileButton *>();
            if (buttons.size() > 1)
                buttons.at(1)->contextMenuRequested(buttons.at(1)->rect().center());
        });
    } else if (mode == QLatin1String("imported")) {
        // An imported picture beside a table.
        QImage picture(640, 420, QImage::Format_RGB32);
        QPainter painter(&picture);
        QLinearGradient sky(0, 0, 0, 420);
        sky.setColorAt(0, QColor(120, 170, 220));
        sky.setColorAt(1, QColor(230, 235, 240));
        // Covers the whole picture, because a new QImage has uninitialised pixels.
        painter.fillRect(picture.rect(), sky);
        painter.fillRect(QRect(60, 180, 520, 240), QColor(150, 150, 150));
        painter.fillRect(QRect(60, 160, 520, 20), QColor(90, 90, 90));
        painter.setPen(Qt::white);
        painter.drawText(QRect(60, 180, 520, 240), Qt::AlignCenter, QStringLiteral("基础底板浇筑"));
        // Painting must be finished before the image is saved.
        painter.end();
        picture.save(project.editPath() + QStringLiteral("imported1.jpeg"));
        // The tab is opened through this .ydk path, while the picture lies beside it under the
        // same base name. The file holds just a word, no spreadsheet.
        QFile node(project.editPath() + QStringLiteral("imported1.ydk"));
        node.open(QIODevice::WriteOnly);
        node.write("node");
        node.close();
        container->openTable(path(QStringLiteral("demo-tpl-05")), kNames.value(QStringLiteral("demo-tpl-05")));
        container->openTable(project.editPath() + QStringLiteral("imported1.ydk"), QStringLiteral("现场照片"), nullptr,
            QStringLiteral("is_user_import_file.jpeg"), false, false, true);
        container->setCurrentIndex(1);
    } else if (mode == QLatin1String("template")) {
        // The preview showed one template; the user then picked another in the template tree.
        container->openTable(path(QStringLiteral("demo-tpl-05")), kNames.value(QStringLiteral("demo-tpl-05")), nullptr,
            QString(), false, true);
        container->openTable(path(QStringLiteral("demo-tpl-06")), kNames.value(QStringLiteral("demo-tpl-06")));
        container->openTemplateTable(
            path(QStringLiteral("demo-tpl-01")), kNames.value(QStringLiteral("demo-tpl-01")), 0);
        // Looks the preview up by its path, so the selection does not rely on its position.
        container->setCurrentIndex(container->findTab(path(QStringLiteral("demo-tpl-01"))));
    } else if (mode != QLatin1String("start")) {
        // "start" matches no branch above and fails this last condition too, so it goes on to
        // show() with no table open.
        QTextStream(stderr)
            << "usage: excelwidget_gallery start | tables | long | menu | attachments | imported | template\n";
        return 2;
    }
    page.show();
    return app.exec();
}
