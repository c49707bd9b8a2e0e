// Tree views: rows in depth-first order with their indentation, folder buttons closing and
// opening branches (closed sub-branches stay closed), check boxes checking whole branches, the
// double click, the check box flag for nodes added later, no header bar, detaching a branch,
// and appending behind the last row refused.
#include "ControlFixture.h"
#include "UITreeView.h"
#include "WindowSetup.h"

#include <QtTest>

#include <algorithm>
#include <string>
#include <vector>

using namespace skintest;

namespace {
CTreeNodeUI *node(const wchar_t *text)
{
    auto *n = new CTreeNodeUI;
    n->SetAttribute(L"text", text);
    return n;
}

// A (A1, A2 (A2a)), B, built the way a skin builds it: children join their parent before
// their own children, and a top node joins the tree once its branch is complete.
struct Tree
{
    Fixture<CTreeViewUI> f {RECT {0, 0, 300, 200}};
    CTreeViewUI *view = f.control;
    CTreeNodeUI *a = node(L"A"), *a1 = node(L"A1"), *a2 = node(L"A2"), *a2a = node(L"A2a"), *b = node(L"B");

    Tree()
    {
        a->AddChild(a1);
        a->AddChild(a2);
        a2->AddChild(a2a);
        view->AddNode(a);
        view->AddNode(b);
        view->SetBounds(RECT {0, 0, 300, 200});
    }
    QStringList rows() const
    {
        QStringList texts;
        for (int i = 0; i < view->GetChildCount(); ++i)
            texts << QString::fromStdWString(
                static_cast<CTreeNodeUI *>(view->GetChildAt(i)->QueryKind(L"TreeNode"))->GetNodeText().GetData());
        return texts;
    }
    QStringList shown() const
    {
        QStringList texts;
        for (int i = 0; i < view->GetChildCount(); ++i)
            if (view->GetChildAt(i)->IsVisible())
                texts << rows().at(i);
        return texts;
    }
};
} // namespace

class tst_UITreeView : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void rowsAreDepthFirstAndIndented();
    void folderButtonsCloseAndOpenBranches();
    void checkBoxesCheckTheBranch();
    void doubleClickTogglesTheBranch();
    void detachingRemovesTheBranch();
    void appendingBehindTheLastRowIsRefused();
};

void tst_UITreeView::initTestCase()
{
    platform::windows::useTestFont(true);
    platform::windows::setVirtualScreen(RECT {0, 0, 1024, 768}, RECT {0, 0, 1024, 768});
}

void tst_UITreeView::rowsAreDepthFirstAndIndented()
{
    Tree t;
    QCOMPARE(t.rows(), QStringList({"A", "A1", "A2", "A2a", "B"}));
    QCOMPARE(t.a->GetDottedLine()->GetFixedWidth(), 2);
    QVERIFY(!t.a->GetDottedLine()->IsVisible());
    QCOMPARE(t.a1->GetDottedLine()->GetFixedWidth(), 18);
    QCOMPARE(t.a2a->GetDottedLine()->GetFixedWidth(), 34);
    QVERIFY(t.a2a->GetDottedLine()->IsVisible());
    QCOMPARE(t.a2a->ListPosition(), 3);
    QCOMPARE(t.a->DeepestLastNode(), t.a2a);
    QCOMPARE(t.a2a->GetParentNode(), t.a2);
    // No header bar, and the rows take their list indexes.
    QVERIFY(!t.view->GetListHeader()->IsVisible());
    QCOMPARE(t.b->GetListIndex(), 4);
    QVERIFY(t.view->QueryKind(L"TreeView") && t.view->QueryKind(L"List"));
    QVERIFY(t.a->QueryKind(L"TreeNode") && t.a->QueryKind(L"ListItem"));
}

void tst_UITreeView::folderButtonsCloseAndOpenBranches()
{
    Tree t;
    // A selected folder button is a closed branch.
    QVERIFY(t.a->GetFolderButton()->TriggerAction());
    QVERIFY(!t.a->GetOpenMark());
    QCOMPARE(t.shown(), QStringList({"A", "B"}));
    t.a2->GetFolderButton()->SetSelected(true);
    QVERIFY(t.a->GetFolderButton()->TriggerAction());
    QVERIFY(t.a->GetOpenMark());
    // A2's branch was closed on its own and stays so.
    QCOMPARE(t.shown(), QStringList({"A", "A1", "A2", "B"}));

    t.view->SetAttribute(L"visiblefolderbtn", L"false");
    QVERIFY(!t.a1->GetFolderButton()->IsVisible());
}

void tst_UITreeView::checkBoxesCheckTheBranch()
{
    Tree t;
    QVERIFY(!t.a->GetCheckBox()->IsVisible());
    t.view->SetAttribute(L"visiblecheckbtn", L"true");
    QVERIFY(t.a2a->GetCheckBox()->IsVisible());
    QVERIFY(t.a->GetCheckBox()->TriggerAction());
    QVERIFY(t.a1->GetCheckBox()->IsChecked());
    QVERIFY(t.a2->GetCheckBox()->IsChecked());
    QVERIFY(t.a2a->GetCheckBox()->IsChecked());
    QVERIFY(!t.b->GetCheckBox()->IsChecked());
    // Unchecking a sub-branch leaves its parent as it is.
    QVERIFY(t.a2->GetCheckBox()->TriggerAction());
    QVERIFY(!t.a2a->GetCheckBox()->IsChecked());
    QVERIFY(t.a->GetCheckBox()->IsChecked());

    // A node added later follows the flag.
    CTreeNodeUI *c = node(L"C");
    QVERIFY(t.view->AddNode(c));
    QVERIFY(c->GetCheckBox()->IsVisible());
}

void tst_UITreeView::doubleClickTogglesTheBranch()
{
    Tree t;
    deliver(t.a, UIEVENT_DBLCLICK);
    QVERIFY(
        std::find(t.f.listener.types.begin(), t.f.listener.types.end(), L"itemdbclick") != t.f.listener.types.end());
    QVERIFY(t.a->GetFolderButton()->IsSelected());
    QCOMPARE(t.shown(), QStringList({"A", "B"}));
    deliver(t.a, UIEVENT_DBLCLICK);
    QCOMPARE(t.shown(), QStringList({"A", "A1", "A2", "A2a", "B"}));
}

void tst_UITreeView::detachingRemovesTheBranch()
{
    Tree t;
    QVERIFY(t.a->DetachChildNode(t.a2));
    QCOMPARE(t.rows(), QStringList({"A", "A1", "B"}));
    QCOMPARE(t.a->ChildNodeCount(), 1);
    QVERIFY(!t.a->DetachChildNode(t.b));
    // Removing a child's row through the view also takes it out of its parent node, so the
    // parent's branch can still be opened and closed.
    QVERIFY(t.view->RemoveChildAt(1));
    QCOMPARE(t.a->ChildNodeCount(), 0);
    pump();
    t.view->ExpandNodes(false, t.a);
    QCOMPARE(t.rows(), QStringList({"A", "B"}));
    // Removing a row of the view takes its branch along.
    QVERIFY(t.view->RemoveChildAt(0));
    QCOMPARE(t.rows(), QStringList({"B"}));
    QVERIFY(!t.view->RemoveChildAt(3));
    pump();
}

void tst_UITreeView::appendingBehindTheLastRowIsRefused()
{
    Tree t;
    CTreeNodeUI *late = node(L"late");
    QVERIFY(!t.b->AppendChildNode(late));
    QCOMPARE(t.b->ChildNodeCount(), 0);
    QCOMPARE(t.rows(), QStringList({"A", "A1", "A2", "A2a", "B"}));
    delete late;

    // Behind a branch that has a row after it, the child goes in behind the branch's last row.
    CTreeNodeUI *a3 = node(L"A3");
    QVERIFY(t.a->AddChild(a3));
    QCOMPARE(t.rows(), QStringList({"A", "A1", "A2", "A2a", "A3", "B"}));
    QCOMPARE(a3->GetDottedLine()->GetFixedWidth(), 18);
    QCOMPARE(a3->GetTreeView(), t.view);
    // Controls that are no tree nodes are refused as nodes.
    CControlUI stray;
    QVERIFY(!t.view->AddNode(nullptr));
    QVERIFY(!t.a->InsertChild(&stray, 0));
}

QTEST_MAIN(tst_UITreeView)
#include "tst_uitreeview.moc"
