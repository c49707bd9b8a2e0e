// Shows the find dialog and the copy dialog over an open project for screenshots:
// find_gallery catalog | content | copy | picker. "catalog" and "content" open the find dialog
// in that scope with a search text over a page with a table open; "copy" opens the copy dialog
// of the tree's current table, "picker" the same with the special-character picker beside it.
#include "DocumentStore.h"
#include "ProjTreeRole.h"
#include "QAxWidget.h"
#include "RVNCustomLineEdit.h"
#include "ServiceDouble.h"
#include "TableGallery.h"
#include "WorkspaceFixture.h"
#include "YDKConstants.h"
#include "YDKCopyTableWidget.h"
#include "YDKDialog.h"
#include "YDKExcelWidget.h"
#include "YDKFindWidget.h"
#include "YDKProjTreeWidget.h"
#include "YDKProjWidget.h"
#include "YDKProject.h"

#include <QApplication>
#include <QFile>
#include <QRadioButton>
#include <QTimer>

// Builds a scratch project with a service double behind it, opens a page on it with a hand-made
// tree and one table loaded, and leaves the event loop running so that a picture can be taken. The
// mode decides which dialog the timers open once the page is up. The double is started, its
// address exported and its store installed before the page is constructed, and the timers are set
// before exec(), which is what fires them. A setup step that fails ends the program with 1.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    gallery::setUpTables();
    const QString mode = gallery::modeArgument(QStringLiteral("find_gallery"),
        {QStringLiteral("catalog"), QStringLiteral("content"), QStringLiteral("copy"), QStringLiteral("picker")});

    ServiceDouble service;
    if (!service.start())
        return 1;
    qputenv(serviceUrlVariable(YDKService::Document).toLatin1().constData(), service.document().baseUrl().toLatin1());
    YDKProjectInfo info;
    info.proName = QStringLiteral("示范工程");
    gallery::ScratchProject scratch(info);
    YDKProject &project = *scratch.project;
    // The picker reads its categories from the program folder.
    QFile::copy(QCoreApplication::applicationDirPath() + QStringLiteral("/YDKSpecialChar.ini"),
        scratch.dir.path() + QStringLiteral("/YDKSpecialChar.ini"));
    DocumentStore store;
    for (const QString &name : {QStringLiteral("一层"), QStringLiteral("二层"), QStringLiteral("屋面")})
        store.addPosition(QStringLiteral("demo"), name);
    DocumentStore::Project p;
    p.id = QStringLiteral("demo");
    p.userId = QStringLiteral("gallery");
    store.addProject(p);
    store.install(service.document());

    YDKProjWidget page(&project, nullptr, true, nullptr);
    page.resize(1280, 860);
    QTreeWidget *tree = page.projectTree();
    // The items the page made for itself give way to a root, one template folder and three tables,
    // so the picture is the same in each run.
    tree->clear();
    QTreeWidgetItem *root = WorkspaceFixture::addNode(
        tree, page.treeItems(), nullptr, QStringLiteral("root"), QStringLiteral("施工资料"), QString(), QString(), 1);
    QTreeWidgetItem *folder = WorkspaceFixture::addNode(tree, page.treeItems(), root, QStringLiteral("lots"),
        QStringLiteral("钢筋安装检验批"), QStringLiteral("demo-tpl-01"), QString(), 1);
    QTreeWidgetItem *first = nullptr;
    for (const QString &floor : {QStringLiteral("一层"), QStringLiteral("二层"), QStringLiteral("三层")}) {
        const QString id = QStringLiteral("t-") + floor;
        // The table's id is also its file's name: the pass for 一层 makes t-一层.ydk in the edit
        // folder, the file opened further down.
        if (!QFile::copy(
                QStringLiteral(YDK_TEMPLATE_DIR "/demo-tpl-01.ydk"), project.editPath() + id + QStringLiteral(".ydk")))
            return 1;
        QTreeWidgetItem *item = WorkspaceFixture::addTableNode(tree, page.treeItems(), folder, id,
            QStringLiteral("钢筋安装检验批") + floor, QStringLiteral("demo-tpl-01"));
        // Keeps the item of the first pass; later passes find it set and leave it.
        first = first ? first : item;
    }
    tree->expandAll();
    tree->setCurrentItem(first);
    // A result of zero or less counts as failure. The path is that of the first pass, so the open
    // table and the tree's current item are the same one.
    if (page.excelWidget()->openTable(project.editPath() + QStringLiteral("t-一层.ydk"), first->text(0)) <= 0)
        return 1;
    page.excelWidget()->setCurrentIndex(0);
    page.show();

    if (mode == QLatin1String("copy") || mode == QLatin1String("picker")) {
        QTimer::singleShot(300, &page, [&page] { page.copyTable(); });
        // Filled in from a second timer, 500 ms after the first, so that it works whether or not
        // copyTable() returns while its dialog is open.
        QTimer::singleShot(800, &page, [mode] {
            for (QWidget *w : QApplication::topLevelWidgets()) {
                if (auto *form = w->findChild<YDKCopyTableWidget *>()) {
                    if (mode == QLatin1String("picker"))
                        form->showSpecialChar();
                    form->nameEdit()->setText(form->nameEdit()->text() + QStringLiteral("二层"));
                    return;
                }
            }
        });
        return app.exec();
    }
    QTimer::singleShot(300, &page, [&page, mode] {
        page.findAndReplace();
        auto *panel = page.findDialog()->findChild<YDKFindWidget *>();
        panel->findEdit()->setText(QStringLiteral("钢筋"));
        // The panel starts in the catalog scope, so only "content" needs a click. The click comes
        // first because it brings up the row with the replace edit.
        if (mode == QLatin1String("content")) {
            panel->contentButton()->click();
            panel->replaceEdit()->setText(QStringLiteral("钢筋骨架"));
        }
    });
    return app.exec();
}
