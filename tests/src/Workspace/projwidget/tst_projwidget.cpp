// The workspace page's answers to the table container: names by table and node id, and the
// record actions switched by the bus topic.
#include "LumoObserver.h"
#include "ProgramFolder.h"
#include "ProjTreeRole.h"
#include "ScratchProject.h"
#include "YDKProjWidget.h"
#include "YDKProject.h"
#include "YDKProjectData.h"

#include <QTemporaryDir>
#include <QTreeWidgetItem>
#include <QtTest>
#include <memory>

namespace {

struct Node
{
    // Key of the item in the page's map, which fill() builds from it. It is separate from tableId:
    // the item with node id t-1 carries table id tab-1.
    const char *nodeId;
    const char *name;
    const char *templateId;
    const char *tableId;
    bool isTable;
    // Tells items apart that share a template id: n-custom (3) and n-template (2) match on tpl-1
    // apart from case, and names() expects the name of the second.
    int treeType;
};

// A template folder, its template, a custom folder carrying the same template id and a table.
const Node kNodes[] = {
    {"n-folder", "施工资料", "", "", false, 1},
    {"n-custom", "自定义", "TPL-1", "", false, 3},
    {"n-template", "钢筋安装检验批", "tpl-1", "", false, 2},
    {"t-1", "钢筋安装(一)", "TPL-1", "tab-1", true, 2},
    {"t-2", "无模板表", "tpl-missing", "tab-2", true, 2},
};

} // namespace

class tst_ProjWidget : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void names_data();
    void names();
    void recordActions_data();
    void recordActions();
    void registersItems();

private:
    void fill(YDKProjWidget &page);

    // Declared before m_project, so the folder is removed only after the project in it is gone.
    QTemporaryDir m_dir;
    std::unique_ptr<YDKProject> m_project;
    // Owns the items for the whole run. The pages' maps hold raw pointers to them, so the items
    // have to outlive each page a case makes.
    QList<std::shared_ptr<QTreeWidgetItem>> m_items;
};

void tst_ProjWidget::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_project = scratchProject(m_dir);
    for (const Node &n : kNodes) {
        auto item = std::make_shared<QTreeWidgetItem>(QStringList {QString::fromUtf8(n.name)});
        item->setData(0, NodeIdRole, QString::fromUtf8(n.nodeId));
        item->setData(0, NodeNameRole, QString::fromUtf8(n.name));
        item->setData(0, TemplateIdRole, QString::fromUtf8(n.templateId));
        item->setData(0, TableIdRole, QString::fromUtf8(n.tableId));
        item->setData(0, IsTableRole, n.isTable);
        item->setData(0, TreeTypeRole, n.treeType);
        m_items.append(item);
    }
}

// Gives a fresh page the shared items under their node ids. No tree widget is involved; both
// lookups in names() work from this map.
void tst_ProjWidget::fill(YDKProjWidget &page)
{
    for (const auto &item : qAsConst(m_items))
        page.treeItems().insert(item->data(0, NodeIdRole).toString(), item.get());
}

void tst_ProjWidget::names_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("templateName");
    QTest::addColumn<QString>("nodeName");
    // TAB-1 finds t-1 through its table id tab-1, whose TPL-1 leads to n-template. As a node id
    // TAB-1 matches nothing, so the second lookup gives an empty name.
    QTest::newRow("table, other case") << "TAB-1"
                                       << "钢筋安装检验批"
                                       << "";
    QTest::newRow("table") << "tab-1"
                           << "钢筋安装检验批"
                           << "";
    // The reverse case: t-1 is a node id but no table's id, so only the node lookup answers.
    QTest::newRow("node id") << "t-1"
                             << ""
                             << "钢筋安装(一)";
    // The table is found, but no item carries tpl-missing as a template, so the name stays empty.
    QTest::newRow("template missing") << "tab-2"
                                      << ""
                                      << "";
    QTest::newRow("unknown") << "nothing"
                             << ""
                             << "";
}

void tst_ProjWidget::names()
{
    QFETCH(QString, id);
    QFETCH(QString, templateName);
    QFETCH(QString, nodeName);
    YDKProjWidget page(m_project.get());
    fill(page);
    QCOMPARE(page.templateNameOfTable(id), templateName);
    QCOMPARE(page.nodeNameById(id), nodeName);
}

void tst_ProjWidget::recordActions_data()
{
    QTest::addColumn<QVariantList>("values");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("true") << QVariantList {true} << true;
    QTest::newRow("false") << QVariantList {false} << false;
    // A message without a value counts as off.
    QTest::newRow("no value") << QVariantList() << false;
}

void tst_ProjWidget::recordActions()
{
    QFETCH(QVariantList, values);
    QFETCH(bool, enabled);
    YDKProjWidget page(m_project.get());
    // Switched on first, so that the rows expecting false prove that the message turned the
    // actions off.
    page.recordButtonEnable({true});
    publishTopic("ExcelWidget/recordEnable", values);
    QCOMPARE(page.recordActionsEnabled(), enabled);
}

void tst_ProjWidget::registersItems()
{
    {
        // The inner block ends the page's life before the last check, which expects the project's
        // pointer to the map to be cleared with the page.
        YDKProjWidget page(m_project.get());
        QCOMPARE(m_project->projectData()->projectTreeItems(), &page.treeItems());
    }
    QVERIFY(!m_project->projectData()->projectTreeItems());
}

QTEST_MAIN(tst_ProjWidget)
#include "tst_projwidget.moc"
