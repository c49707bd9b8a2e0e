/*
 * Tests a reference-counted XML document, node and node-list model with Qt Test, along with the
 * smart pointers that wrap its interfaces. Each test builds its own document, from factory calls
 * or by parsing a short literal, then changes it and compares child order, parents, names, text
 * and reference counts. Factories and lookups hand out one counted reference, which the tests
 * adopt in a smart pointer or release by hand. The count checks depend on this, since a single
 * extra or lost reference changes the expected numbers.
 */
#include "CRVNXMLDocument.h"
#include "CRVNXMLNode.h"
#include "GInterfaceObject.h"
#include "IRVNXMLDocumentPtr.h"
#include "IRVNXMLNodePtr.h"
#include "RVNException.h"

#include <QtTest>

namespace {

// Smallest concrete class on top of GInterfaceObject: the three IUnknown methods just forward to
// the internal ones, so the counting itself can be tested without any XML class. It must be
// created with new, because the last Release destroys it.
class Probe : public GInterfaceObject, public IUnknown
{
public:
    // The flag belongs to the caller and must outlive the object, since the destructor writes to
    // it.
    explicit Probe(bool *destroyed)
        : m_destroyed(destroyed)
    {
    }
    ~Probe() override { *m_destroyed = true; }
    HRESULT QueryInterface(REFIID riid, void **object) override { return internalQueryInterface(riid, object); }
    ULONG AddRef() override { return internalAddRef(); }
    ULONG Release() override { return internalRelease(); }

protected:
    // QueryInterface for IID_IUnknown is expected to yield this very pointer; the test compares
    // against the IUnknown base, whose address may differ from that of the whole object.
    IUnknown *primaryUnknown() override { return this; }

private:
    bool *m_destroyed;
};

// The interface does not offer the count, so this casts down to the implementing class. The cast
// is unchecked: node must be non-null and really be a CRVNXMLNode.
int countOf(IRVNXMLNode *node)
{
    return static_cast<CRVNXMLNode *>(node)->refCount();
}

// The false argument makes the smart pointer adopt the reference createElement hands out instead
// of adding a second one. With an extra reference the node would never be freed and the count
// checks would be off by one.
IRVNXMLNodePtr element(const IRVNXMLDocumentPtr &document, const QString &name)
{
    return IRVNXMLNodePtr(document->createElement(name), false);
}

// The children's "id" attributes (or names when they have none), comma-separated.
QString ids(const IRVNXMLNodePtr &node)
{
    // An empty child list gives an empty string, which is how the data tables write "no children
    // left".
    QStringList result;
    IRVNXMLNodeListPtr children = node.childNodes();
    for (int i = 0; i < children.count(); ++i) {
        // item() returns a counted reference, so it is adopted here and released at the end of
        // each pass; the counts are unchanged after the call.
        IRVNXMLNodePtr child(children->item(i), false);
        result << child.attribute(QStringLiteral("id"), child.name());
    }
    return result.join(QLatin1Char(','));
}

QString attributesXml(const IRVNXMLNodePtr &node)
{
    // attributes() also returns a counted reference. It is held raw here, so the text is fetched
    // first and the reference is then given back by hand.
    IRVNXMLNodeAttributes *attributes = node->attributes();
    const QString xml = attributes->xml();
    attributes->Release();
    return xml;
}

} // namespace

// Qt Test runs the private slots in the order they are declared. A slot whose name ends in _data
// is not a test itself: it fills the table for the slot of the same name, which then runs once per
// row.
class tst_XmlModel : public QObject
{
    Q_OBJECT
private slots:
    void referenceCounting();
    void smartPointersCount();
    void childListOperations_data();
    void childListOperations();
    void structuralOperations_data();
    void structuralOperations();
    void refusesCycles();
    void removedChildStaysValid();
    void backPointersDoNotDangle();
    void lookupsByName();
    void namesEqualIgnoringCase_data();
    void namesEqualIgnoringCase();
    void elementsByNameFollowsSameNamedChains();
    void cloneNode();
    void typedNodeValues();
    void nodeTypeRenames();
    void documentElementRules();
    void documentFactories();
};

void tst_XmlModel::referenceCounting()
{
    bool destroyed = false;
    auto *probe = new Probe(&destroyed);
    // A new object starts with no references at all, so the creator has to take the first one.
    QCOMPARE(probe->refCount(), 0);
    QCOMPARE(probe->AddRef(), 1u);
    // AddRef returns 1 again although two references now exist. The return value is not the count,
    // so code that needs the number must ask refCount().
    QCOMPARE(probe->AddRef(), 1u);

    // Starts as a non-null dummy so that the check after the failed query proves the output was
    // overwritten with null.
    void *object = reinterpret_cast<void *>(1);
    GUID other;
    QVERIFY(guidFromString("{01E85C96-0576-423C-AA35-4DE078412088}", &other));
    QCOMPARE(probe->QueryInterface(other, &object), E_NOINTERFACE);
    QCOMPARE(object, nullptr);
    QCOMPARE(probe->QueryInterface(IID_IUnknown, &object), S_OK);
    QCOMPARE(object, static_cast<void *>(static_cast<IUnknown *>(probe)));
    // Two AddRef calls plus the one successful QueryInterface make 3; the refused query added
    // nothing.
    QCOMPARE(probe->refCount(), 3);

    // Release mirrors AddRef: it returns 1 as long as references remain, here with 2 and then 1
    // left, and 0 only for the call that destroys the object.
    QCOMPARE(probe->Release(), 1u);
    QCOMPARE(probe->Release(), 1u);
    QVERIFY(!destroyed);
    QCOMPARE(probe->Release(), 0u);
    QVERIFY(destroyed);
}

void tst_XmlModel::smartPointersCount()
{
    IRVNXMLDocumentPtr document;
    document.createXMLDocument();
    QCOMPARE(static_cast<CRVNXMLDocument *>(document.get())->refCount(), 1);

    IRVNXMLNode *raw = document->createElement(QStringLiteral("a"));
    QCOMPARE(countOf(raw), 1); // factories hand out one reference
    {
        // Adopting leaves the count at 1, whereas copying the pointer below raises it to 2.
        IRVNXMLNodePtr held(raw, false);
        QCOMPARE(countOf(raw), 1);
        IRVNXMLNodePtr copy = held;
        QCOMPARE(countOf(raw), 2);
        IRVNXMLNodePtr other = element(document, QStringLiteral("b"));
        other = copy; // releases b, adds to a
        QCOMPARE(countOf(raw), 3);
        // This fourth reference belongs to no smart pointer. The three pointers give theirs back
        // at the end of the block, 4 - 3 = 1, so raw can still be read afterwards and needs the
        // explicit Release.
        raw->AddRef();
    }
    QCOMPARE(countOf(raw), 1);
    raw->Release();

    // Calls through a null smart pointer are allowed and give empty results, so lookups can be
    // chained without a check at each step.
    IRVNXMLNodePtr null;
    QVERIFY(null.isNull());
    QCOMPARE(null.name(), QString());
    // The default "d" is not used here: it stands in for a missing attribute on an existing node,
    // while a null node gives an empty string.
    QCOMPARE(null.attribute(QStringLiteral("x"), QStringLiteral("d")), QString());
    QVERIFY(null.childNode(QStringLiteral("x")).isNull());
    QVERIFY(!null.hasChildNodes());
    QCOMPARE(null.childNodes().count(), 0);
    QVERIFY(findChildNode(null, QStringLiteral("x")).isNull());
    QCOMPARE(IRVNXMLDocumentPtr().xmlText(), QString());
}

// Every row starts from the children a, b, c. The columns a and b are indexes whose meaning
// depends on the operation, and result is the value returned by calls that return one, otherwise
// 0.
void tst_XmlModel::childListOperations_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<int>("a");
    QTest::addColumn<int>("b");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("result");

    QTest::newRow("move 2 to 0") << "move" << 2 << 0 << "c,a,b" << 0;
    // The target is the position in the finished list: taking a out leaves b,c, and putting it
    // back at 2 gives b,c,a.
    QTest::newRow("move 0 to 2") << "move" << 0 << 2 << "b,c,a" << 0;
    // With three children, index 3 is out of range for move, and the call leaves the list as it
    // was. For insert the same index is valid and means the end.
    QTest::newRow("move outside") << "move" << 0 << 3 << "a,b,c" << 0;
    QTest::newRow("exchange 0 and 2") << "exchange" << 0 << 2 << "c,b,a" << 0;
    QTest::newRow("exchange 0 and 5") << "exchange" << 0 << 5 << "a,b,c" << 0;
    QTest::newRow("removeAt 1") << "removeAt" << 1 << 0 << "a,c" << 0;
    QTest::newRow("removeAt outside") << "removeAt" << 3 << 0 << "a,b,c" << 0;
    QTest::newRow("removeAt negative") << "removeAt" << -1 << 0 << "a,b,c" << 0;
    // removeByName returns the index the removed child had, here 1 for b, or -1 when no name
    // matches.
    QTest::newRow("removeByName ignores case") << "removeByName:B" << 0 << 0 << "a,c" << 1;
    QTest::newRow("removeByName absent") << "removeByName:z" << 0 << 0 << "a,b,c" << -1;
    // An empty name matches the first child whatever it is called, hence index 0 and not -1.
    QTest::newRow("indexOfName empty name") << "indexOfName:" << 0 << 0 << "a,b,c" << 0;
    QTest::newRow("indexOfName ignores case") << "indexOfName:C" << 0 << 0 << "a,b,c" << 2;
    QTest::newRow("insert at count") << "insert" << 3 << 0 << "a,b,c,n" << 0;
    QTest::newRow("insert at front") << "insert" << 0 << 0 << "n,a,b,c" << 0;
    // One past the end is the last valid insert position; 4 with three children is ignored without
    // an error.
    QTest::newRow("insert outside") << "insert" << 4 << 0 << "a,b,c" << 0;
    QTest::newRow("item 3 is null") << "item" << 3 << 0 << "a,b,c" << 0;
    QTest::newRow("item -1 is null") << "item" << -1 << 0 << "a,b,c" << 0;
    // For item rows the result only tells whether a node came back: 1 for a node, 0 for null.
    QTest::newRow("item 1") << "item" << 1 << 0 << "a,b,c" << 1;
    // add returns the index of the new child, 3 after a, b and c.
    QTest::newRow("add") << "add" << 0 << 0 << "a,b,c,n" << 3;
    QTest::newRow("clear") << "clear" << 0 << 0 << "" << 0;
}

void tst_XmlModel::childListOperations()
{
    QFETCH(QString, operation);
    QFETCH(int, a);
    QFETCH(int, b);
    QFETCH(QString, expected);
    QFETCH(int, result);

    IRVNXMLDocumentPtr document;
    document.createXMLDocument();
    IRVNXMLNodePtr root = element(document, QStringLiteral("r"));
    // addChild returns a counted reference too. The temporary adopts and drops it at once, leaving
    // the list as the only holder of each child.
    for (const char *name : {"a", "b", "c"})
        IRVNXMLNodePtr(root->addChild(QLatin1String(name)), false);
    IRVNXMLNodeListPtr list = root.childNodes();
    IRVNXMLNodePtr fresh = element(document, QStringLiteral("n"));
    // Splits "removeByName:B" into the call and its argument "B". The argument has to be taken
    // first, because the next line overwrites operation; without a colon it is empty.
    const QString argument = operation.section(QLatin1Char(':'), 1);
    operation = operation.section(QLatin1Char(':'), 0, 0);

    int actual = 0;
    if (operation == QLatin1String("move")) {
        list->move(a, b);
    } else if (operation == QLatin1String("exchange")) {
        list->exchange(a, b);
    } else if (operation == QLatin1String("removeAt")) {
        list->removeAt(a);
    } else if (operation == QLatin1String("removeByName")) {
        actual = list->removeByName(argument);
    } else if (operation == QLatin1String("indexOfName")) {
        actual = list->indexOfName(argument);
    } else if (operation == QLatin1String("insert")) {
        list->insert(a, fresh.get());
    } else if (operation == QLatin1String("add")) {
        actual = list->add(fresh.get());
    } else if (operation == QLatin1String("clear")) {
        list->clear();
    } else if (operation == QLatin1String("item")) {
        IRVNXMLNodePtr item(list->item(a), false);
        // at() must find the same node as item(), and both must give null for indexes outside the
        // list.
        IRVNXMLNodePtr viaAt(list->at(a), false);
        QCOMPARE(item.get(), viaAt.get());
        actual = item.isNull() ? 0 : 1;
    }
    QCOMPARE(ids(root), expected);
    QCOMPARE(actual, result);
    // A node in the list has the list's owner as parent.
    if (list->indexOf(fresh.get()) >= 0)
        QCOMPARE(IRVNXMLNodePtr(fresh->parentNode(), false).get(), root.get());
}

// The expected columns list the ids under r and p, in order, after the call. returnsNew says
// whether the call hands back newChild or null. An empty reference stands for a null argument.
void tst_XmlModel::structuralOperations_data()
{
    // Root r holds children 1, 2, 3; p holds 9; "n" is a fresh element; "x" a second child
    // of r named like "1" (to show that the very node is moved, not a namesake).
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("newChild");
    QTest::addColumn<QString>("reference");
    QTest::addColumn<QString>("expectedRoot");
    QTest::addColumn<QString>("expectedOther");
    QTest::addColumn<bool>("returnsNew");

    QTest::newRow("append fresh") << "append"
                                  << "n"
                                  << ""
                                  << "1,2,3,n"
                                  << "9" << true;
    QTest::newRow("append own child moves it last") << "append"
                                                    << "1"
                                                    << ""
                                                    << "2,3,1"
                                                    << "9" << true;
    QTest::newRow("append from another parent detaches") << "append"
                                                         << "9"
                                                         << ""
                                                         << "1,2,3,9"
                                                         << "" << true;
    // replaceChild returns the new child, unlike the W3C DOM method of that name, which returns
    // the replaced one.
    QTest::newRow("replace by fresh") << "replace"
                                      << "n"
                                      << "2"
                                      << "1,n,3"
                                      << "9" << true;
    QTest::newRow("replace by later sibling") << "replace"
                                              << "3"
                                              << "1"
                                              << "3,2"
                                              << "9" << true;
    // Taking 1 out first shifts 3 from index 2 to index 1. A position worked out before the
    // removal would no longer fit the list; the expected order is 2,1.
    QTest::newRow("replace by earlier sibling") << "replace"
                                                << "1"
                                                << "3"
                                                << "2,1"
                                                << "9" << true;
    QTest::newRow("replace by itself") << "replace"
                                       << "2"
                                       << "2"
                                       << "1,2,3"
                                       << "9" << true;
    QTest::newRow("replace moves the very node, not a namesake") << "replace"
                                                                 << "x"
                                                                 << "2"
                                                                 << "1,x,3"
                                                                 << "9" << true;
    QTest::newRow("replace with foreign child") << "replace"
                                                << "9"
                                                << "2"
                                                << "1,9,3"
                                                << "" << true;
    // A reference that is not a child of r makes replaceChild refuse: it returns null and neither
    // parent changes.
    QTest::newRow("replace non-child") << "replace"
                                       << "n"
                                       << "9"
                                       << "1,2,3"
                                       << "9" << false;
    QTest::newRow("insertAfter") << "after"
                                 << "n"
                                 << "1"
                                 << "1,n,2,3"
                                 << "9" << true;
    QTest::newRow("insertAfter moves own child") << "after"
                                                 << "1"
                                                 << "3"
                                                 << "2,3,1"
                                                 << "9" << true;
    // Node and reference are the same here, so the node has to stay where it is rather than be
    // taken out and lost.
    QTest::newRow("insertAfter last") << "after"
                                      << "3"
                                      << "3"
                                      << "1,2,3"
                                      << "9" << true;
    // Unlike replaceChild, the insert calls accept a reference that is not a child and then put
    // the node at the front.
    QTest::newRow("insertAfter non-child goes first") << "after"
                                                      << "n"
                                                      << "9"
                                                      << "n,1,2,3"
                                                      << "9" << true;
    QTest::newRow("insertBefore") << "before"
                                  << "n"
                                  << "3"
                                  << "1,2,n,3"
                                  << "9" << true;
    QTest::newRow("insertBefore moves own child") << "before"
                                                  << "3"
                                                  << "1"
                                                  << "3,1,2"
                                                  << "9" << true;
    // The node still leaves its old parent in this fallback case, so p ends up empty.
    QTest::newRow("insertBefore non-child goes first") << "before"
                                                       << "9"
                                                       << "n"
                                                       << "9,1,2,3"
                                                       << "" << true;
    QTest::newRow("remove child") << "remove"
                                  << "2"
                                  << ""
                                  << "1,3"
                                  << "9" << true;
    // Removing a node that belongs to another parent changes nothing, yet the node is still
    // returned. A non-null result therefore does not prove that something was removed.
    QTest::newRow("remove non-child") << "remove"
                                      << "9"
                                      << ""
                                      << "1,2,3"
                                      << "9" << true;
}

void tst_XmlModel::structuralOperations()
{
    QFETCH(QString, operation);
    QFETCH(QString, newChild);
    QFETCH(QString, reference);
    QFETCH(QString, expectedRoot);
    QFETCH(QString, expectedOther);
    QFETCH(bool, returnsNew);

    IRVNXMLDocumentPtr document;
    document.createXMLDocument();
    // Holds one reference to each node for the whole test, so nodes that are replaced or removed
    // can still be examined afterwards.
    QHash<QString, IRVNXMLNodePtr> nodes;
    IRVNXMLNodePtr root = element(document, QStringLiteral("r"));
    IRVNXMLNodePtr other = element(document, QStringLiteral("p"));
    const bool withNamesake = newChild == QLatin1String("x");
    for (const char *id : {"1", "2", "3"}) {
        // All the children share the name "c", so only the id attribute tells them apart and a
        // lookup by name would pick the wrong one.
        nodes[QLatin1String(id)] = IRVNXMLNodePtr(root->addChild(QStringLiteral("c")), false);
        nodes[QLatin1String(id)].setAttribute(QStringLiteral("id"), QLatin1String(id));
    }
    if (withNamesake) {
        // Same name as "1", placed after 3; replacing 2 by it must not remove 1.
        nodes[QStringLiteral("x")] = IRVNXMLNodePtr(root->addChild(QStringLiteral("c")), false);
        nodes[QStringLiteral("x")].setAttribute(QStringLiteral("id"), QStringLiteral("x"));
    }
    nodes[QStringLiteral("9")] = IRVNXMLNodePtr(other->addChild(QStringLiteral("c")), false);
    nodes[QStringLiteral("9")].setAttribute(QStringLiteral("id"), QStringLiteral("9"));
    nodes[QStringLiteral("n")] = element(document, QStringLiteral("c"));
    nodes[QStringLiteral("n")].setAttribute(QStringLiteral("id"), QStringLiteral("n"));

    // The raw pointers stay valid after the temporary copies are gone because the hash keeps its
    // own references. An unknown key gives a null pointer.
    IRVNXMLNode *node = nodes.value(newChild).get();
    IRVNXMLNode *ref = nodes.value(reference).get();
    const int before = countOf(node);
    IRVNXMLNode *returned = nullptr;
    if (operation == QLatin1String("append"))
        returned = root->appendChild(node);
    else if (operation == QLatin1String("replace"))
        returned = root->replaceChild(node, ref);
    else if (operation == QLatin1String("after"))
        returned = root->insertAfter(node, ref);
    else if (operation == QLatin1String("before"))
        returned = root->insertBefore(node, ref);
    else if (operation == QLatin1String("remove"))
        returned = root->removeChild(node);
    IRVNXMLNodePtr result(returned, false);

    QCOMPARE(ids(root), expectedRoot);
    QCOMPARE(ids(other), expectedOther);
    QCOMPARE(result.get(), returnsNew ? node : nullptr);
    // Checks every node, not just the moved one: a node listed in neither expected string, such as
    // 2 after being replaced by n, must have no parent left.
    for (auto it = nodes.cbegin(); it != nodes.cend(); ++it) {
        IRVNXMLNodePtr parent = it.value().parent();
        const QString owner = parent.isNull() ? QString() : parent.name();
        const QString expectedOwner = expectedRoot.split(QLatin1Char(',')).contains(it.key()) ? QStringLiteral("r")
            : expectedOther.split(QLatin1Char(',')).contains(it.key())                        ? QStringLiteral("p")
                                                                                              : QString();
        QCOMPARE(owner, expectedOwner);
    }
    // The list's reference moved with the node; the caller got one more of its own.
    if (returnsNew) {
        const bool inTree = !IRVNXMLNodePtr(node->parentNode(), false).isNull();
        // Every node except n starts under r or p, so its count before the call already includes
        // one held by a child list.
        const bool wasInTree = newChild != QLatin1String("n");
        // Appending n: 1 before, +1 for the caller, +1 for the list = 3. Removing 2: 2 before, +1
        // for the caller, -1 for the list = 2.
        QCOMPARE(countOf(node), before + 1 + (inTree ? 1 : 0) - (wasInTree ? 1 : 0));
    }
}

// A node must not be put under itself or one of its descendants. Child lists hold counted
// references, so such a loop would keep itself alive forever, and walks up or down the tree would
// not end.
void tst_XmlModel::refusesCycles()
{
    IRVNXMLDocumentPtr document;
    document.createXMLDocument();
    IRVNXMLNodePtr root = element(document, QStringLiteral("r"));
    IRVNXMLNodePtr child(root->addChild(QStringLiteral("c")), false);
    IRVNXMLNodePtr grandchild(child->addChild(QStringLiteral("g")), false);

    QVERIFY(grandchild.appendChild(root).isNull());
    QVERIFY(root.appendChild(root).isNull());
    QVERIFY(!grandchild->insertBefore(child.get(), nullptr));
    QVERIFY(!grandchild->insertAfter(root.get(), nullptr));
    // h is a real child of g, so the reference argument is valid and the null result can only come
    // from the cycle check.
    IRVNXMLNodePtr g2(grandchild->addChild(QStringLiteral("h")), false);
    QVERIFY(!grandchild->replaceChild(root.get(), g2.get()));
    IRVNXMLNodeListPtr list = grandchild.childNodes();
    // The list calls must refuse as well, or they would be a way round the node methods: add
    // returns -1, while insert has no result and just leaves the list alone.
    QCOMPARE(list->add(root.get()), -1);
    list->insert(0, child.get());
    QCOMPARE(ids(grandchild), QStringLiteral("h"));
    QVERIFY(root.parent().isNull());
    // The level counts ancestors: c and r make 2. It also shows that the refused calls left the
    // chain intact.
    QCOMPARE(grandchild->level(), 2);
}

void tst_XmlModel::removedChildStaysValid()
{
    // The list held the only reference to b; removeChild hands one to the caller first.
    IRVNXMLDocumentPtr document;
    document.createXMLDocument();
    IRVNXMLNodePtr root = element(document, QStringLiteral("r"));
    IRVNXMLNode *b = root->addChild(QStringLiteral("b"));
    // Gives back the reference from addChild, so the list is now the only thing keeping b alive.
    b->Release();
    QCOMPARE(countOf(b), 1);
    // The one-argument pointer adds a reference: 1 becomes 2, removeChild adds the caller's for 3,
    // the list drops its own for 2, and the temporary goes for 1.
    IRVNXMLNodePtr removed = root.removeChild(IRVNXMLNodePtr(b));
    QCOMPARE(removed.get(), b);
    QCOMPARE(countOf(b), 1);
    QCOMPARE(removed.name(), QStringLiteral("b"));
    QVERIFY(removed.parent().isNull());
    QVERIFY(!root.hasChildNodes());
}

// Parent and owner document are not counted references: holding a child does not keep its parent
// or document alive. When those go, the child must report null instead of an old address.
void tst_XmlModel::backPointersDoNotDangle()
{
    IRVNXMLNodePtr child;
    IRVNXMLNodeListPtr list;
    {
        IRVNXMLDocumentPtr document;
        // Loading works on a pointer that holds no document yet; only tests that set options first
        // need createXMLDocument.
        document.loadXMLFromBytes("<r><c><g/></c></r>");
        child = findChildNode(document.documentElement(), QStringLiteral("C"));
        list = document.documentElement().childNodes();
        QVERIFY(!child.parent().isNull());
        IRVNXMLDocument *owner = child->ownerDocument();
        QCOMPARE(owner, document.get());
        // ownerDocument returns a counted reference. Without this Release the document would
        // outlive the block and the checks below would fail.
        owner->Release();
    }
    // Document and root are gone; the child survives through our pointer and the list.
    QVERIFY(child.parent().isNull());
    QVERIFY(!child->ownerDocument());
    QCOMPARE(child->level(), 0);
    QCOMPARE(list.count(), 1);
    IRVNXMLDocumentPtr another;
    another.createXMLDocument();
    IRVNXMLNodePtr added(another->createElement(QStringLiteral("n")), false);
    // A list whose owner is gone still works as a plain container: add returns the next index, 1,
    // but there is no parent to give the new node.
    QCOMPARE(list->add(added.get()), 1);
    QVERIFY(added.parent().isNull());
}

void tst_XmlModel::lookupsByName()
{
    IRVNXMLDocumentPtr document;
    document.createXMLDocument();
    // Options take effect while parsing, so the document has to exist and be set up before the
    // text is loaded.
    document->setOptions(0); // keep the comments: non-element siblings to step over
    QVERIFY(document.loadXMLFromBytes("<r><!--c--><sheet id=\"1\"/><!--d--><Other/><sheet id=\"2\"/></r>"));
    IRVNXMLNodePtr root = document.documentElement();

    // childNode and findChildNode ignore case, while childNamed below wants the exact spelling and
    // finds no "Sheet".
    QCOMPARE(root.childNode(QStringLiteral("Sheet")).attribute(QStringLiteral("id")), QStringLiteral("1"));
    QVERIFY(IRVNXMLNodePtr(root->childNamed(QStringLiteral("Sheet")), false).isNull());
    QVERIFY(!IRVNXMLNodePtr(root->childNamed(QStringLiteral("sheet")), false).isNull());
    // An empty name gives the first child of any kind, here the comment.
    QCOMPARE(root.childNode(QString()).name(), QStringLiteral("#comment"));
    QCOMPARE(findChildNode(root, QStringLiteral("OTHER")).name(), QStringLiteral("Other"));

    IRVNXMLNodePtr first = root.childNode(QStringLiteral("sheet"));
    // nextSiblingNamed compares case exactly, unlike childNode.
    QVERIFY(first.nextSiblingNamed(QStringLiteral("Sheet")).isNull());
    QCOMPARE(first.nextSiblingNamed(QStringLiteral("sheet")).attribute(QStringLiteral("id")), QStringLiteral("2"));
    // With an empty name nextSiblingNamed goes to the next element and steps over the comment d,
    // which plain nextSibling returns.
    QCOMPARE(first.nextSiblingNamed(QString()).name(), QStringLiteral("Other"));
    QCOMPARE(IRVNXMLNodePtr(first->previousSibling(), false).name(), QStringLiteral("#comment"));
    QCOMPARE(IRVNXMLNodePtr(first->nextSibling(), false).name(), QStringLiteral("#comment"));
    QVERIFY(IRVNXMLNodePtr(root.childNode(QString())->previousSibling(), false).isNull());

    QCOMPARE(root->level(), 0);
    QCOMPARE(first->level(), 1);
    QCOMPARE(IRVNXMLNodePtr(document->documentElementNamed(QStringLiteral("R")), false).get(), root.get());
    QVERIFY(!IRVNXMLNodePtr(document->documentElementNamed(QStringLiteral("x")), false));
}

void tst_XmlModel::namesEqualIgnoringCase_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<bool>("equal");

    // A null string and an empty one count as the same name.
    QTest::newRow("empty") << QString() << QStringLiteral("") << true;
    QTest::newRow("ASCII letters") << QStringLiteral("Sheet-1") << QStringLiteral("sHEET-1") << true;
    QTest::newRow("other length") << QStringLiteral("sheet") << QStringLiteral("sheets") << false;
    // @ and ` as well as [ and { differ only in bit 0x20, just like upper and lower case letters.
    // Ignoring that bit without checking for letters would wrongly make them equal.
    QTest::newRow("punctuation one bit apart") << QStringLiteral("a@[") << QStringLiteral("a`{") << false;
    // 1 is 0x31 and q is 0x71, so their low five bits agree; only the higher bits tell the digit
    // from the letter.
    QTest::newRow("digit against letter") << QStringLiteral("x1") << QStringLiteral("xq") << false;
    QTest::newRow("accented letters") << QString::fromUtf8("ÉTAT") << QString::fromUtf8("état") << true;
    QTest::newRow("Greek letters") << QString::fromUtf8("ΣΑ") << QString::fromUtf8("σα") << true;
    QTest::newRow("Chinese") << QString::fromUtf8("检验批") << QString::fromUtf8("检验批") << true;
    // Folding works character by character and never expands one into two, so the lengths must
    // match.
    QTest::newRow("sharp s is no SS") << QString::fromUtf8("ß") << QStringLiteral("SS") << false;
    // These letters lie outside the 16-bit range and take two QChars each, so the pair has to be
    // folded as one character.
    QTest::newRow("Deseret pair") << QString::fromUtf8("\U00010400x") << QString::fromUtf8("\U00010428X") << true;
}

// Names are compared without folding where ASCII allows; the answer must stay the library's.
void tst_XmlModel::namesEqualIgnoringCase()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(bool, equal);
    // Checks the expected value against Qt itself first, so a wrong row in the table shows up as
    // such; the helper is then tried in both argument orders.
    QCOMPARE(a.compare(b, Qt::CaseInsensitive) == 0, equal);
    QCOMPARE(equalNamesIgnoringCase(a, b), equal);
    QCOMPARE(equalNamesIgnoringCase(b, a), equal);
}

// The search goes down only through elements that match the name themselves. x is missed because
// it sits under b, and y because "A" differs in case; the matches come in document order.
void tst_XmlModel::elementsByNameFollowsSameNamedChains()
{
    IRVNXMLDocumentPtr document;
    QVERIFY(document.loadXMLFromBytes(
        "<r><a id=\"1\"><a id=\"2\"><a id=\"3\"/></a><b><a id=\"x\"/></b></a><A id=\"y\"/><a id=\"4\"/></r>"));
    IRVNXMLNodePtr root = document.documentElement();
    // The result is a separate list with its own references. Being in it does not reparent a node,
    // as the last check shows: the node with id 3 still has id 2 as parent.
    IRVNXMLNodeListPtr found(root->elementsByName(QStringLiteral("a")), false);
    QStringList result;
    for (int i = 0; i < found.count(); ++i)
        result << IRVNXMLNodePtr(found->item(i), false).attribute(QStringLiteral("id"));
    QCOMPARE(result.join(QLatin1Char(',')), QStringLiteral("1,2,3,4"));
    // The found nodes keep their parents.
    QCOMPARE(IRVNXMLNodePtr(found->item(2), false).parent().attribute(QStringLiteral("id")), QStringLiteral("2"));
}

void tst_XmlModel::cloneNode()
{
    IRVNXMLDocumentPtr document;
    QVERIFY(document.loadXMLFromBytes("<r><c k=\"v\" q=\"a&quot;b\">t<g/></c></r>"));
    IRVNXMLNodePtr c = document.documentElement().childNode(QStringLiteral("c"));
    // Sets a name that could not come from parsed XML, so the clone has to copy the attributes one
    // for one, as with the quote stored as an entity.
    c.setAttribute(QStringLiteral("odd=name"), QStringLiteral("x"));

    // A shallow clone takes the text and the attributes but no children, and it starts without a
    // parent.
    IRVNXMLNodePtr shallow = c.cloneNode(false);
    QVERIFY(shallow.parent().isNull());
    QVERIFY(!shallow.hasChildNodes());
    QCOMPARE(shallow->rawText(), c->rawText());
    QCOMPARE(attributesXml(shallow), attributesXml(c));

    IRVNXMLNodePtr deep = c.cloneNode(true);
    // Only g is listed: the text t is kept outside the child list. The copied g is a new node
    // whose parent is the clone, not the original.
    QCOMPARE(ids(deep), QStringLiteral("g"));
    QVERIFY(deep.childNode(QStringLiteral("g")).get() != c.childNode(QStringLiteral("g")).get());
    QCOMPARE(deep.childNode(QStringLiteral("g")).parent().get(), deep.get());
    QCOMPARE(IRVNXMLNodePtr(c->childNode(QString()), false).name(), QStringLiteral("g"));
    IRVNXMLDocument *owner = deep->ownerDocument();
    QCOMPARE(owner, document.get());
    owner->Release();
}

void tst_XmlModel::typedNodeValues()
{
    IRVNXMLDocumentPtr document;
    document.createXMLDocument();
    IRVNXMLNodePtr node = element(document, QStringLiteral("n"));

    // Only the word "true", in either case shown, reads as true. Anything else, even "1" or an
    // empty text, is false and raises no error.
    const struct
    {
        const char *stored;
        bool boolean;
    } bools[] = {{"TRUE", true}, {"true", true}, {"T", false}, {"1", false}, {"", false}};
    for (const auto &row : bools) {
        node->setRawText(QLatin1String(row.stored));
        QCOMPARE(node->boolValue(), row.boolean);
    }
    node->setBoolValue(true);
    QCOMPARE(node->rawText(), QStringLiteral("true"));

    node->setRawText(QStringLiteral("12a"));
    try {
        // Numbers must parse as a whole: "12a" throws instead of giving 12. QFAIL is reached only
        // if nothing was thrown.
        node->intValue();
        QFAIL("no exception");
    } catch (const RVNException &e) {
        QCOMPARE(e.message(), QStringLiteral("Invalid integer [12a]"));
        QCOMPARE(e.code(), -1);
    }
    QVERIFY_EXCEPTION_THROWN(node->int64Value(), RVNException);
    // A comma is not accepted as decimal separator, so the text is rejected rather than read as 1.
    node->setRawText(QStringLiteral("1,5"));
    try {
        node->floatValue();
        QFAIL("no exception");
    } catch (const RVNException &e) {
        QCOMPARE(e.message(), QStringLiteral("Illegal floating number [1,5]"));
    }
    // The value is beyond the 32-bit range, so any step through int would change it.
    node->setInt64Value(Q_INT64_C(9000000000));
    QCOMPARE(node->int64Value(), Q_INT64_C(9000000000));
    node->setFloatValue(1.0 / 3);
    // Floats are written with 15 significant digits, so 1/3 is cut there; large values such as
    // 1e20 switch to exponent form.
    QCOMPARE(node->rawText(), QStringLiteral("0.333333333333333"));
    node->setFloatValue(1e20);
    QCOMPARE(node->rawText(), QStringLiteral("1e+20"));

    // setText escapes on the way in and text() undoes it, while rawText shows what is stored.
    node->setText(QStringLiteral("a<b"));
    QCOMPARE(node->rawText(), QStringLiteral("a&lt;b"));
    QCOMPARE(node->text(), QStringLiteral("a<b"));
    node->setVariantValue(QVariant(42));
    QCOMPARE(node->rawText(), QStringLiteral("42"));
    QVERIFY(!node->variantValue().isValid());
}

void tst_XmlModel::nodeTypeRenames()
{
    IRVNXMLDocumentPtr document;
    document.createXMLDocument();
    IRVNXMLNodePtr node = element(document, QStringLiteral("e"));
    node->setNodeType(RVNXML_ELEMENT);
    QCOMPARE(node.name(), QStringLiteral("e"));
    // Changing the type to CDATA also replaces the name with the fixed one for that kind. The old
    // name is lost: going back to an element below does not restore "e".
    node->setNodeType(RVNXML_CDATA);
    QCOMPARE(node.name(), QStringLiteral("#cdata-section"));
    node->setRawText(QStringLiteral("x"));
    QCOMPARE(node->tagXml(), QStringLiteral("<![CDATA[x]]>"));
    node->setNodeType(RVNXML_ELEMENT);
    QCOMPARE(node.name(), QStringLiteral("#cdata-section"));
    node->setNodeType(7); // no such kind: stored, no name to take
    QCOMPARE(node->nodeType(), 7);
    QCOMPARE(node.name(), QStringLiteral("#cdata-section"));
    QVERIFY(!IRVNXMLNodePtr(node->asElement(), false));
}

void tst_XmlModel::documentElementRules()
{
    IRVNXMLDocumentPtr document;
    // Empty input counts as a successful load and leaves a document without a root element; its
    // child list is then null, not an empty list.
    QVERIFY(document.loadXMLFromBytes(QByteArray()));
    QVERIFY(document->isEmpty());
    QVERIFY(document.documentElement().isNull());
    QVERIFY(!document->childNodes());

    IRVNXMLNodePtr first = element(document, QStringLiteral("a"));
    IRVNXMLNodePtr returned(document->setDocumentElement(first.get()), false);
    QCOMPARE(returned.get(), first.get());
    QCOMPARE(countOf(first.get()), 3); // ours, the document's, the returned one
    IRVNXMLNodePtr second = element(document, QStringLiteral("b"));
    try {
        // The second root is refused with an exception, and the first stays in place, as the
        // counts below confirm. Swapping roots takes replaceDocumentElement.
        document->setDocumentElement(second.get());
        QFAIL("no exception");
    } catch (const RVNException &e) {
        QCOMPARE(e.message(), QStringLiteral("XML 文档只能有一个顶层节点"));
        QCOMPARE(e.code(), -1);
    }
    // Replacing releases the previous element; replacing by itself keeps it alive.
    document->replaceDocumentElement(first.get());
    QCOMPARE(countOf(first.get()), 3);
    document->replaceDocumentElement(second.get());
    // The document's reference has moved on to second, leaving first and returned as the two
    // holders.
    QCOMPARE(countOf(first.get()), 2);
    QCOMPARE(document.documentElement().get(), second.get());
    QVERIFY(document->loadFromText(QStringLiteral("<c/>")));
    // Loading new text drops the old root: second goes from 2 references to 1, the one held here.
    QCOMPARE(countOf(second.get()), 1);
    QCOMPARE(document.documentElement().name(), QStringLiteral("c"));
}

void tst_XmlModel::documentFactories()
{
    IRVNXMLDocumentPtr document;
    document.createXMLDocument();
    QVERIFY(document->formatted());
    QVERIFY(document->writesDeclaration());
    QCOMPARE(int(document->options()), 13);
    QCOMPARE(document->encoding(), QStringLiteral("utf-8"));
    QCOMPARE(document->version(), QStringLiteral("1.0"));

    // Has to be set before the text node is created, since a node takes over the options in force
    // at that moment.
    document->setOptions(RVNXML_WRITE_LINEBREAK_REFS);
    IRVNXMLNodePtr text(document->createTextNode(QStringLiteral("a\n<b")), false);
    QCOMPARE(text->nodeType(), int(RVNXML_TEXT));
    QCOMPARE(text.name(), QStringLiteral("#text"));
    // The line break becomes a character reference because of the option, and < is escaped as
    // usual.
    QCOMPARE(text->rawText(), QStringLiteral("a&#xA;&lt;b"));
    // createNode keeps the given name even for a comment, whereas changing the type to CDATA with
    // setNodeType renames the node.
    IRVNXMLNodePtr made(document->createNode(QStringLiteral("k"), RVNXML_COMMENT), false);
    QCOMPARE(made->nodeType(), int(RVNXML_COMMENT));
    QCOMPARE(made.name(), QStringLiteral("k"));
    IRVNXMLNodeAttribute *attribute = document->createAttribute(QStringLiteral("x"));
    attribute->setText(QStringLiteral("a\nb"));
    QCOMPARE(attribute->rawValue(), QStringLiteral("a\nb")); // option byte 0
    attribute->Release();
    // Nodes keep the options they were created with.
    document->setOptions(0);
    // Still written as a reference although the document's options are now 0: the node uses its
    // own copy.
    text->setText(QStringLiteral("\n"));
    QCOMPARE(text->rawText(), QStringLiteral("&#xA;"));
}

// Provides main without a GUI application, so no display is needed. The .moc include that follows
// is required because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(tst_XmlModel)
#include "tst_xmlmodel.moc"
