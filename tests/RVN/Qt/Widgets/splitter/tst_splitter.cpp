#define QTEST_QPA_MOUSE_HANDLING // mouse events through the window, so drags carry their buttons
#include "RVNSplitter.h"
#include "RVNSplitterHandle.h"

#include <QHBoxLayout>
#include <QRubberBand>
#include <QtTest>

namespace {

// A pane whose smallest useful width comes from its minimum size hint, not a fixed minimum.
class HintedPane : public QWidget
{
public:
    explicit HintedPane(int minimumLength, QWidget *parent = nullptr)
        : QWidget(parent)
        , m_min(minimumLength)
    {
    }
    QSize minimumSizeHint() const override { return QSize(m_min, m_min); }
    QSize sizeHint() const override { return QSize(m_min, m_min); }

private:
    int m_min;
};

// Presses the handle 2 pixels inside its leading edge and moves the cursor so that the handle's
// leading edge would be at pos (splitter coordinates).
void dragHandle(RVNSplitter &splitter, int index, int pos)
{
    RVNSplitterHandle *handle = splitter.handle(index);
    const bool horizontal = splitter.orientation() == Qt::Horizontal;
    const QPoint press = horizontal ? QPoint(2, handle->height() / 2) : QPoint(handle->width() / 2, 2);
    QTest::mousePress(handle, Qt::LeftButton, {}, press);
    const QPoint across = handle->mapTo(&splitter, press);
    QTest::mouseMove(&splitter, horizontal ? QPoint(pos + 2, across.y()) : QPoint(across.x(), pos + 2));
    QTest::mouseRelease(
        &splitter, Qt::LeftButton, {}, horizontal ? QPoint(pos + 2, across.y()) : QPoint(across.x(), pos + 2));
}

} // namespace

class tst_RVNSplitter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void dragSnapsToRange_data();
    void dragSnapsToRange();
    void setSizesPinsRequestedSizes_data();
    void setSizesPinsRequestedSizes();
    void emptySplitterMaximumSize_data();
    void emptySplitterMaximumSize();
    void zeroWidthHandleCanBeGrabbed();
    void tightSplitterKeepsWidgetsInside();
    void indexOfHandle();
    void rubberBandWithoutOpaqueResize();
    void orientationTransposesPolicy();
    void layoutIsNotAccepted();
};

// Two panes whose minimum is 100 in a 405-pixel splitter with a 5-pixel handle: the handle
// ranges from 100 to 300; a neighbour collapses only past half its minimum and at least 40.
void tst_RVNSplitter::dragSnapsToRange_data()
{
    QTest::addColumn<bool>("collapsible");
    QTest::addColumn<int>("target");
    QTest::addColumn<QList<int>>("expected");
    QTest::addColumn<bool>("leftCollapsed");

    QTest::newRow("inside the range") << true << 250 << QList<int> {250, 150} << false;
    QTest::newRow("40 below the minimum stops there") << true << 60 << QList<int> {100, 300} << false;
    QTest::newRow("exactly half below the minimum stops there") << true << 50 << QList<int> {100, 300} << false;
    QTest::newRow("51 below the minimum collapses the left pane") << true << 49 << QList<int> {0, 400} << true;
    QTest::newRow("40 beyond the maximum stops there") << true << 340 << QList<int> {300, 100} << false;
    QTest::newRow("60 beyond the maximum collapses the right pane") << true << 360 << QList<int> {400, 0} << false;
    QTest::newRow("not collapsible stops at the minimum") << false << 5 << QList<int> {100, 300} << false;
}

void tst_RVNSplitter::dragSnapsToRange()
{
    QFETCH(bool, collapsible);
    QFETCH(int, target);
    QFETCH(QList<int>, expected);
    QFETCH(bool, leftCollapsed);

    RVNSplitter splitter;
    splitter.setHandleWidth(5);
    splitter.setChildrenCollapsible(collapsible);
    auto *left = new HintedPane(100);
    auto *right = new HintedPane(100);
    splitter.addWidget(left);
    splitter.addWidget(right);
    splitter.resize(405, 200);
    splitter.show();
    QVERIFY(QTest::qWaitForWindowExposed(&splitter, 10000));
    splitter.setSizes({200, 200});
    QCOMPARE(splitter.sizes(), (QList<int> {200, 200}));

    QSignalSpy moved(&splitter, &RVNSplitter::splitterMoved);
    dragHandle(splitter, 1, target);
    QCOMPARE(splitter.sizes(), expected);
    QVERIFY(!moved.isEmpty());
    QCOMPARE(moved.last().at(1).toInt(), 1);
    // A collapsed pane stays shown but is moved out of sight.
    QVERIFY(left->isVisible());
    QCOMPARE(left->geometry().right() < 0, leftCollapsed);
}

void tst_RVNSplitter::setSizesPinsRequestedSizes_data()
{
    QTest::addColumn<bool>("collapsible");
    QTest::addColumn<QList<int>>("requested");
    QTest::addColumn<QList<int>>("expected");

    QTest::newRow("below the minimum hint is kept") << true << QList<int> {30, 370} << QList<int> {30, 370};
    // Pinned sizes are floors: spare room still goes by the requested lengths (raised to the hints).
    QTest::newRow("both below the minimum hint, room to spare") << true << QList<int> {20, 40} << QList<int> {200, 200};
    QTest::newRow("short list collapses the rest") << true << QList<int> {200} << QList<int> {400, 0};
    QTest::newRow("short list, not collapsible: the rest at its minimum")
        << false << QList<int> {200} << QList<int> {320, 80};
    QTest::newRow("negative counts as zero") << true << QList<int> {-5, 300} << QList<int> {0, 400};
}

void tst_RVNSplitter::setSizesPinsRequestedSizes()
{
    QFETCH(bool, collapsible);
    QFETCH(QList<int>, requested);
    QFETCH(QList<int>, expected);

    RVNSplitter splitter;
    splitter.setHandleWidth(5);
    splitter.setChildrenCollapsible(collapsible);
    splitter.addWidget(new HintedPane(50));
    splitter.addWidget(new HintedPane(50));
    splitter.resize(405, 200);
    splitter.show();
    QVERIFY(QTest::qWaitForWindowExposed(&splitter, 10000));

    splitter.setSizes(requested);
    QCOMPARE(splitter.sizes(), expected);
}

void tst_RVNSplitter::emptySplitterMaximumSize_data()
{
    QTest::addColumn<QString>("parentKind");
    QTest::addColumn<QSize>("expected");

    QTest::newRow("inside another splitter") << "splitter" << QSize(0, 0);
    QTest::newRow("inside a plain widget") << "widget" << QSize(16777215, 16777215);
}

void tst_RVNSplitter::emptySplitterMaximumSize()
{
    QFETCH(QString, parentKind);
    QFETCH(QSize, expected);

    std::unique_ptr<QWidget> top;
    if (parentKind == QLatin1String("splitter"))
        top.reset(new RVNSplitter);
    else
        top.reset(new QWidget);
    top->resize(300, 200);
    auto *inner = new RVNSplitter(top.get());
    new QWidget(top.get()); // so that the outer window has room to show
    top->show();
    QVERIFY(QTest::qWaitForWindowExposed(top.get(), 10000));
    QCOMPARE(inner->maximumSize(), expected);

    // Once the inner splitter holds a widget it takes room again.
    inner->addWidget(new QWidget);
    QTRY_VERIFY_WITH_TIMEOUT(inner->maximumWidth() > 0, 10000);
}

void tst_RVNSplitter::zeroWidthHandleCanBeGrabbed()
{
    RVNSplitter splitter;
    splitter.setHandleWidth(0);
    splitter.addWidget(new QWidget);
    splitter.addWidget(new QWidget);
    splitter.resize(400, 200);
    splitter.show();
    QVERIFY(QTest::qWaitForWindowExposed(&splitter, 10000));
    splitter.setSizes({200, 200});

    RVNSplitterHandle *handle = splitter.handle(1);
    QCOMPARE(handle->sizeHint().width(), 0);
    // The margins give the invisible handle its grab area; only the contents are painted.
    QCOMPARE(handle->contentsMargins(), QMargins(2, 0, 2, 0));
    QCOMPARE(handle->width(), 4);
    QVERIFY(handle->testAttribute(Qt::WA_MouseNoMask));

    QTest::mousePress(handle, Qt::LeftButton, {}, QPoint(1, 100));
    const QPoint start = handle->mapTo(&splitter, QPoint(1, 100));
    QTest::mouseMove(&splitter, start + QPoint(-80, 0));
    QTest::mouseRelease(&splitter, Qt::LeftButton, {}, start + QPoint(-80, 0));
    // The grab offset counts from the margin, as with the toolkit's splitter: 80 + 2.
    QCOMPARE(splitter.sizes(), (QList<int> {118, 282}));
}

// Panes whose minimums together exceed the splitter: a drag may ask for negative positions
// and over-long panes; the geometry step keeps every pane inside the splitter.
void tst_RVNSplitter::tightSplitterKeepsWidgetsInside()
{
    QWidget window;
    window.resize(400, 200);
    auto *splitter = new RVNSplitter(&window);
    splitter->setHandleWidth(5);
    splitter->setChildrenCollapsible(false);
    auto *left = new QWidget;
    left->setMinimumWidth(100);
    auto *right = new QWidget;
    right->setMinimumWidth(100);
    splitter->addWidget(left);
    splitter->addWidget(right);
    splitter->setGeometry(0, 0, 150, 200);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window, 10000));

    for (int target : {0, 40, 75, 120, 149}) {
        dragHandle(*splitter, 1, target);
        for (QWidget *pane : {left, right}) {
            QVERIFY2(pane->x() >= 0, qPrintable(QStringLiteral("drag to %1: x %2").arg(target).arg(pane->x())));
            QVERIFY2(pane->width() <= splitter->width(),
                qPrintable(QStringLiteral("drag to %1: width %2").arg(target).arg(pane->width())));
        }
    }
}

void tst_RVNSplitter::indexOfHandle()
{
    RVNSplitter splitter;
    auto *a = new QWidget;
    auto *b = new QWidget;
    auto *c = new QWidget;
    splitter.addWidget(a);
    splitter.addWidget(b);
    new QWidget(&splitter); // a child widget joins at the end by itself
    splitter.addWidget(c);
    QCOMPARE(splitter.count(), 4);
    QCOMPARE(splitter.indexOf(c), 3);
    QCOMPARE(splitter.indexOf(splitter.handle(2)), 2);
    QCOMPARE(splitter.handle(4), nullptr);
    QCOMPARE(splitter.handle(-1), nullptr);
    QCOMPARE(splitter.indexOf(&splitter), -1);
    QCOMPARE(splitter.handle(1)->objectName(), QStringLiteral("qt_splithandle_"));

    delete b;
    QCOMPARE(splitter.count(), 3);
    QCOMPARE(splitter.indexOf(c), 2);
}

void tst_RVNSplitter::layoutIsNotAccepted()
{
    RVNSplitter splitter;
    QTest::ignoreMessage(QtWarningMsg, "Adding a QLayout to a RVNSplitter is not supported.");
    splitter.setLayout(new QHBoxLayout);
    QCOMPARE(splitter.count(), 0);
}

void tst_RVNSplitter::rubberBandWithoutOpaqueResize()
{
    RVNSplitter splitter;
    splitter.setOpaqueResize(false);
    splitter.setHandleWidth(6);
    splitter.addWidget(new QWidget);
    splitter.addWidget(new QWidget);
    splitter.resize(406, 200);
    splitter.show();
    QVERIFY(QTest::qWaitForWindowExposed(&splitter, 10000));
    splitter.setSizes({200, 200});

    RVNSplitterHandle *handle = splitter.handle(1);
    QTest::mousePress(handle, Qt::LeftButton, {}, QPoint(2, 100));
    QTest::mouseMove(&splitter, QPoint(152, 100));
    // The panes wait; a line shows where the handle will go.
    QCOMPARE(splitter.sizes(), (QList<int> {200, 200}));
    auto *band = splitter.findChild<QRubberBand *>(QStringLiteral("qt_rubberband"));
    QVERIFY(band);
    QVERIFY(band->isVisible());
    QCOMPARE(band->geometry(), QRect(150 + 3 - 3, 0, 6, 200));
    QTest::mouseRelease(&splitter, Qt::LeftButton, {}, QPoint(152, 100));
    QCOMPARE(splitter.sizes(), (QList<int> {150, 250}));
    QTRY_VERIFY_WITH_TIMEOUT(!splitter.findChild<QRubberBand *>(), 10000);
}

void tst_RVNSplitter::orientationTransposesPolicy()
{
    RVNSplitter splitter;
    splitter.addWidget(new QWidget);
    splitter.addWidget(new QWidget);
    QCOMPARE(splitter.sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
    QCOMPARE(splitter.sizePolicy().verticalPolicy(), QSizePolicy::Preferred);
    splitter.setOrientation(Qt::Vertical);
    QCOMPARE(splitter.sizePolicy().horizontalPolicy(), QSizePolicy::Preferred);
    QCOMPARE(splitter.sizePolicy().verticalPolicy(), QSizePolicy::Expanding);
    QCOMPARE(splitter.handle(1)->orientation(), Qt::Vertical);
    QCOMPARE(splitter.handle(1)->cursor().shape(), Qt::SplitVCursor);

    // A policy the caller set is the caller's: it is not transposed.
    splitter.setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Minimum);
    splitter.setOrientation(Qt::Horizontal);
    QCOMPARE(splitter.sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
    QCOMPARE(splitter.handle(1)->cursor().shape(), Qt::SplitHCursor);
}

QTEST_MAIN(tst_RVNSplitter)
#include "tst_splitter.moc"
