// Shows the table container for screenshots: excelwidget_gallery start | tables | long.
// "start": no table open; "tables": the template preview and two tables, the current one with
// a row of three related tables; "long": one table whose long name is shortened.
#include "CellControl.h"
#include "CellView.h"
#include "FontSubstitutions.h"
#include "ProgramFolder.h"
#include "YDKExcelWidget.h"
#include "YDKExcelWidgetOwner.h"
#include "YDKProject.h"
#include "YDKResources.h"
#include "YDKTabWidget.h"

#include <QApplication>
#include <QFile>
#include <QHBoxLayout>
#include <QMap>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>

namespace {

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
    QString templateNameOfTable(const QString &tableId) const override { return kNames.value(tableId); }
    QString nodeNameById(const QString &id) const override { return kNames.value(id); }
    void recordButtonEnable(const QVariantList &) override { }
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    platform::registerFontSubstitutions();
    ensureYDKResources();
    CellControl::registerControl();
    CellView::installBuiltInRunners();
    const QString mode = app.arguments().value(1, QStringLiteral("tables"));
    QTemporaryDir dir;
    platform::setProgramFolderOverride(dir.path());
    YDKProjectInfo info;
    info.userId = QStringLiteral("gallery");
    info.proId = QStringLiteral("demo");
    YDKProject project(info);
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
    container->resize(1280, 800);
    if (mode == QLatin1String("tables")) {
        QStringList relations {
            QStringLiteral("demo-tpl-05"), QStringLiteral("demo-tpl-01"), QStringLiteral("demo-tpl-02")};
        container->openTable(path(QStringLiteral("demo-tpl-06")), kNames.value(QStringLiteral("demo-tpl-06")));
        container->openTable(
            path(QStringLiteral("demo-tpl-01")), kNames.value(QStringLiteral("demo-tpl-01")), &relations);
        container->openTable(path(QStringLiteral("demo-tpl-04")), kNames.value(QStringLiteral("demo-tpl-04")), nullptr,
            QString(), false, true);
        container->setCurrentIndex(2);
    } else if (mode == QLatin1String("long")) {
        container->openTable(path(QStringLiteral("demo-tpl-05")),
            QStringLiteral("二号楼地下室底板钢筋安装检验批报验申请表（第三施工段）"));
    } else if (mode == QLatin1String("menu")) {
        // The tab menu, opened by a right click on the first of two tabs.
        container->openTable(path(QStringLiteral("demo-tpl-06")), kNames.value(QStringLiteral("demo-tpl-06")));
        container->openTable(path(QStringLiteral("demo-tpl-05")), kNames.value(QStringLiteral("demo-tpl-05")));
        container->setCurrentIndex(1);
        QTimer::singleShot(500, container, [container] {
            QTabBar *bar = container->tabWidget()->tabBar();
            emit bar->customContextMenuRequested(bar->tabRect(0).center());
        });
    } else if (mode != QLatin1String("start")) {
        QTextStream(stderr) << "usage: excelwidget_gallery start | tables | long | menu\n";
        return 2;
    }
    page.show();
    return app.exec();
}
