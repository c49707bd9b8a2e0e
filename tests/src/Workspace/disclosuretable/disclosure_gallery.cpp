// Shows a disclosure table just made, for screenshots: disclosure_gallery [SHEET]. The service
// double runs in-process with the disclosure template and a text of five lines with a picture; the table page fills a
// new table from it and the given sheet (0 by default) is shown.
#include "DocumentStore.h"
#include "ProjTreeRole.h"
#include "QAxWidget.h"
#include "ServiceDouble.h"
#include "TableGallery.h"
#include "YDKConstants.h"
#include "YDKExcelWidget.h"
#include "YDKProjWidget.h"
#include "YDKProjWidgetExcel.h"

#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QHBoxLayout>
#include <QImage>
#include <QPainter>
#include <QTimer>
#include <QTreeWidget>

namespace {

// Builds a small project window around a service double, has the table page make one disclosure
// table in it, then hands over to the event loop. The double starts first, and its address goes
// into the environment before the project and the widgets are made. The template is written into
// the project's template folder, while the text and picture wait in the store. A tree of two nodes
// gives the request a folder to file the table under, and the sheet is chosen once the table is
// open. Setup that fails ends the program with 1.
const QString kTemplate = QStringLiteral("demo-tpl-07");

QByteArray picture()
{
    QImage image(320, 120, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setPen(QPen(Qt::darkGray, 6));
    painter.drawLine(30, 80, 250, 80);
    // Qt counts arc angles in sixteenths of a degree, counter-clockwise from three o'clock: 90 *
    // 16 starts at the top and 180 * 16 sweeps down the left side.
    painter.drawArc(10, 50, 40, 40, 90 * 16, 180 * 16);
    painter.drawLine(250, 80, 290, 30);
    painter.setPen(QPen(Qt::red, 1));
    painter.drawLine(30, 105, 250, 105);
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG");
    return bytes;
}

QByteArray templateBytes()
{
    QFile file(QStringLiteral(YDK_TEMPLATE_DIR "/demo-tpl-07.ydk"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    gallery::setUpTables();
    // Text that is no number also gives 0, as toInt returns 0 when it cannot convert.
    const int sheet = app.arguments().value(1, QStringLiteral("0")).toInt();

    ServiceDouble service;
    if (!service.start())
        return 1;
    qputenv(serviceUrlVariable(YDKService::Document).toLatin1().constData(), service.document().baseUrl().toLatin1());
    gallery::ScratchProject scratch;
    YDKProject &project = *scratch.project;
    DocumentStore store;
    DocumentStore::Project p;
    p.id = QStringLiteral("demo");
    p.userId = QStringLiteral("gallery");
    p.name = QStringLiteral("示范工程");
    store.addProject(p);
    store.setDisclosure(QStringLiteral("钢筋"),
        QString::fromUtf8("1^钢筋工程^1. 钢筋进场应核对牌号、规格和质量证明文件。\r\n"
                          "2. 受力钢筋弯钩和弯折应符合设计要求。\r\n弯钩示意见下图 picture\r\n"
                          "3. 箍筋末端应做135°弯钩。\r\n4. 浇筑混凝土前应进行隐蔽工程验收。\r\n^")
            .toUtf8(),
        {{QStringLiteral("1"), picture()}});
    store.install(service.document());

    // The store is given no template here, so the file is put where the project keeps its copy.
    const QString templateFile = project.projectData()->templateFilePath(kTemplate);
    QFile cached(templateFile);
    // An unreadable template comes as empty bytes; write then returns 0 and the program stops
    // here.
    if (!cached.open(QIODevice::WriteOnly) || cached.write(templateBytes()) <= 0)
        return 1;
    cached.close();

    // The page lays out widgets of its own: the tree and the tab area stand beside it in the window.
    QWidget window;
    auto *page = new YDKProjWidget(&project, nullptr, true, &window);
    page->hide();
    auto *tree = new QTreeWidget(&window);
    tree->setHeaderHidden(true);
    tree->setFixedWidth(220);
    auto *container = new YDKExcelWidget(&project, &window);
    auto *outer = new QHBoxLayout(&window);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(tree);
    outer->addWidget(container, 1);

    auto *root = new QTreeWidgetItem(QStringList {QStringLiteral("施工资料")});
    tree->addTopLevelItem(root);
    auto *folder = new QTreeWidgetItem(root, QStringList {QStringLiteral("技术交底")});
    folder->setIcon(0, QIcon(QStringLiteral(":/res/Icons/filefolder.png")));
    root->setIcon(0, QIcon(QStringLiteral(":/res/Icons/filefolder.png")));
    const QList<QPair<QTreeWidgetItem *, QString>> nodes {
        {root, QStringLiteral("n-root")}, {folder, QStringLiteral("n-tc")}};
    for (const auto &n : nodes) {
        n.first->setData(0, NodeIdRole, n.second);
        n.first->setData(0, NodeNameRole, n.first->text(0));
        n.first->setData(0, IsTableRole, false);
        n.first->setData(0, TreeTypeRole, 1);
        page->treeItems().insert(n.second, n.first);
    }
    // The request below names this template id, and this is the one node that carries it.
    folder->setData(0, TemplateIdRole, kTemplate);
    folder->setData(0, SearchTagRole, QStringLiteral("xDisclosur"));

    auto *excel = new YDKProjWidgetExcel(&project, tree, container, &page->treeItems(), nullptr, true, page);
    window.resize(1280, 860);
    window.show();
    excel->doNewDisclosureFile({QStringLiteral("钢筋技术交底"), kTemplate, QStringLiteral("钢筋"),
        QStringLiteral("主体结构"), QStringLiteral("混凝土结构")});
    // With no table open there is no control, and the window is shown without choosing a sheet.
    if (QAxWidget *control = container->getCurrentOcx())
        control->dynamicCall("SetCurSheet(int)", sheet);
    return app.exec();
}
