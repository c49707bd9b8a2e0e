/*
 * Checks a splitter whose handle carries a button that folds one pane to 12 pixels and restores
 * it. Most cases build a two-pane fixture, show it, set sizes that add up to the splitter's length
 * less the handle, then click or drag and compare the sizes, the expanded flag, the remembered
 * length and the arrow. The arrow is read from the button's object name. Mouse cases need the
 * window exposed first, and the macro has to stand before QtTest is included to take effect.
 */
#define QTEST_QPA_MOUSE_HANDLING // mouse events through the window, so drags carry their buttons
#include "RVNNetScapeSplitterButton.h"
#include "RVNNetScapeSplitterEx.h"
#include "RVNNetScapeSplitterHandle.h"

#include <QtTest>

namespace {

using Settings = RVNNetScapeSplitter::Settings;

struct Fixture
{
    // Orientation and settings are in place before the panes are added, because QSplitter creates
    // a handle as each widget is inserted. The splitter takes ownership of the panes.
    explicit Fixture(Qt::Orientation orientation, const Settings &settings = Settings(), int panes = 2)
    {
        splitter.setOrientation(orientation);
        splitter.setSettings(settings);
        for (int i = 0; i < panes; ++i)
            splitter.addWidget(new QWidget);
    }
    // Must be called before sizes or mouse events are tested, since the layout and the first-show
    // logic run only then. It returns false if the window isn't exposed within 10 seconds.
    bool show(QSize size)
    {
        splitter.resize(size);
        splitter.show();
        return QTest::qWaitForWindowExposed(&splitter, 10000);
    }
    // Index 1 is the handle between the first two panes. QSplitter also has a handle 0, but it
    // belongs to the left or top edge and stays hidden.
    RVNNetScapeSplitterHandle *handle(int index = 1) const
    {
        return qobject_cast<RVNNetScapeSplitterHandle *>(splitter.handle(index));
    }
    // The object name doubles as the arrow direction, and the button's style sheet selects on it
    // with rules such as QPushButton#bottom.
    QString arrow() const { return handle()->button()->objectName(); }

    RVNNetScapeSplitterEx splitter;
};

// Drags the handle by its end (away from the button) so that its leading edge lands on pos.
void dragHandle(RVNNetScapeSplitter &splitter, RVNSplitterHandle *handle, int pos)
{
    const bool horizontal = splitter.orientation() == Qt::Horizontal;
    // The press lands 2 pixels inside the handle across its thickness, and the same 2 are added to
    // the target. For pos 395 the mouse therefore goes to 397 and the handle's edge to 395.
    const QPoint press = horizontal ? QPoint(2, 10) : QPoint(10, 2);
    QTest::mousePress(handle, Qt::LeftButton, {}, press);
    const QPoint across = handle->mapTo(&splitter, press);
    const QPoint to = horizontal ? QPoint(pos + 2, across.y()) : QPoint(across.x(), pos + 2);
    // Move and release are given in splitter coordinates, because the handle itself moves during
    // the drag. Qt still delivers them to the handle, which holds the mouse since the press.
    QTest::mouseMove(&splitter, to);
    QTest::mouseRelease(&splitter, Qt::LeftButton, {}, to);
}

} // namespace

class tst_RVNNetScapeSplitter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void clickFoldsAndRestores();
    void arrowDirections_data();
    void arrowDirections();
    void firstShow_data();
    void firstShow();
    void foldZoneByDrag();
    void collapsedPaneCountsAsFolded();
    void clickAfterDragChangesNoSize();
    void buttonPlacement();
    void resizeRecomputesRestoreLength();
    void exButtonStyleSheet();
};

void tst_RVNNetScapeSplitter::clickFoldsAndRestores()
{
    Fixture f(Qt::Horizontal);
    // 806 pixels less the 6-pixel handle leave 800 for the panes, which is why the sizes below add
    // up to 800.
    QVERIFY(f.show(QSize(806, 300)));
    QCOMPARE(f.splitter.handleWidth(), 6);
    f.splitter.setSizes({300, 500});
    QCOMPARE(f.splitter.sizes(), (QList<int> {300, 500}));
    QCOMPARE(f.arrow(), QStringLiteral("left"));

    RVNNetScapeSplitterButton *button = f.handle()->button();
    // The style sheet caps the button at 6 x 84.
    QCOMPARE(button->size(), QSize(6, 84));
    QTest::mouseClick(button, Qt::LeftButton);
    // The folded pane keeps 12 pixels and the other takes the remaining 800 - 12 = 788. The old
    // length of 300 is remembered for the next click.
    QCOMPARE(f.splitter.sizes(), (QList<int> {12, 788}));
    QCOMPARE(f.handle()->restoreLength(), 300);
    QVERIFY(!f.handle()->isExpanded());
    QCOMPARE(f.arrow(), QStringLiteral("right"));

    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(f.splitter.sizes(), (QList<int> {300, 500}));
    QVERIFY(f.handle()->isExpanded());
    QCOMPARE(f.arrow(), QStringLiteral("left"));
}

void tst_RVNNetScapeSplitter::arrowDirections_data()
{
    QTest::addColumn<Qt::Orientation>("orientation");
    QTest::addColumn<int>("reverse");
    QTest::addColumn<QString>("expanded");
    QTest::addColumn<QString>("folded");
    QTest::addColumn<int>("foldedPane");

    // While expanded, the arrow points towards the pane that will fold. Without reverse that is
    // the first pane of a horizontal splitter but the second of a vertical one.
    QTest::newRow("horizontal") << Qt::Horizontal << 0 << "left"
                                << "right" << 0;
    QTest::newRow("horizontal, reverse") << Qt::Horizontal << 1 << "right"
                                         << "left" << 1;
    QTest::newRow("vertical") << Qt::Vertical << 0 << "bottom"
                              << "top" << 1;
    QTest::newRow("vertical, reverse") << Qt::Vertical << 1 << "top"
                                       << "bottom" << 0;
}

void tst_RVNNetScapeSplitter::arrowDirections()
{
    QFETCH(Qt::Orientation, orientation);
    QFETCH(int, reverse);
    QFETCH(QString, expanded);
    QFETCH(QString, folded);
    QFETCH(int, foldedPane);

    Settings s;
    s.reverse = reverse;
    Fixture f(orientation, s);
    QVERIFY(f.show(QSize(406, 406)));
    f.splitter.setSizes({200, 200});
    QCOMPARE(f.arrow(), expanded);

    QTest::mouseClick(f.handle()->button(), Qt::LeftButton);
    QCOMPARE(f.arrow(), folded);
    QCOMPARE(f.splitter.sizes().at(foldedPane), 12);
    // 406 - 6 leaves 400 for the panes, so the unfolded one gets 400 - 12 = 388.
    QCOMPARE(f.splitter.sizes().at(1 - foldedPane), 388);
}

void tst_RVNNetScapeSplitter::firstShow_data()
{
    QTest::addColumn<int>("panes");
    QTest::addColumn<bool>("collapse");
    QTest::addColumn<int>("initialLength");
    QTest::addColumn<double>("ratio");
    QTest::addColumn<int>("restore");
    QTest::addColumn<QList<int>>("sizes");
    QTest::addColumn<QString>("arrow");

    // The panes share 800 - 6 = 794 pixels, 397 each. The restore length doesn't change these
    // sizes; it is only kept for a later unfold, with 100 as the default.
    QTest::newRow("defaults") << 2 << false << -1 << -1.0 << 100 << QList<int> {397, 397} << "left";
    QTest::newRow("initial length") << 2 << false << 150 << -1.0 << 150 << QList<int> {397, 397} << "left";
    // An initial length of 800 isn't below the splitter's 800 and is dropped. The ratio isn't used
    // in its place, as 0.5 would give 400, so the default of 100 stays.
    QTest::newRow("initial length not below the splitter")
        << 2 << false << 800 << 0.5 << 100 << QList<int> {397, 397} << "left";
    QTest::newRow("ratio") << 2 << false << -1 << 0.25 << 200 << QList<int> {397, 397} << "left";
    // The ratio applies to the whole splitter: 0.25 * 800 = 200. Collapsing at first show takes
    // the pane to 0, not to the 12 pixels of a click.
    QTest::newRow("collapse at first show") << 2 << true << -1 << 0.25 << 200 << QList<int> {0, 794} << "right";
    QTest::newRow("three panes never run it") << 3 << true << -1 << 0.25 << 100 << QList<int> {263, 262, 263} << "left";
}

void tst_RVNNetScapeSplitter::firstShow()
{
    QFETCH(int, panes);
    QFETCH(bool, collapse);
    QFETCH(int, initialLength);
    QFETCH(double, ratio);
    QFETCH(int, restore);
    QFETCH(QList<int>, sizes);
    QFETCH(QString, arrow);

    Settings s;
    s.collapseAtFirstShow = collapse;
    s.initialExpandedLength = initialLength;
    s.initialExpandedRatio = ratio;
    Fixture f(Qt::Horizontal, s, panes);
    QVERIFY(f.show(QSize(800, 300)));
    QCOMPARE(f.handle()->restoreLength(), restore);
    QCOMPARE(f.splitter.sizes(), sizes);
    // Collapsing is skipped with three panes, so the handle stays expanded there even when the
    // setting is on.
    QCOMPARE(f.handle()->isExpanded(), !collapse || panes > 2);
    // The arrow is only set by the first show; with three panes it keeps its initial direction.
    QCOMPARE(f.arrow(), arrow);
}

// With children not collapsible the fold zone is the target's last 12 pixels: the target gets
// exactly 12 and the other pane the rest; leaving the zone only marks the handle expanded.
void tst_RVNNetScapeSplitter::foldZoneByDrag()
{
    Fixture f(Qt::Vertical);
    f.splitter.setChildrenCollapsible(false);
    QVERIFY(f.show(QSize(300, 406)));
    f.splitter.setSizes({200, 200});
    QCOMPARE(f.arrow(), QStringLiteral("bottom"));

    // An edge at 395 would leave the lower pane 400 - 395 = 5 pixels, which is inside the fold
    // zone, so it snaps to 12.
    dragHandle(f.splitter, f.handle(), 395);
    QCOMPARE(f.splitter.sizes(), (QList<int> {388, 12}));
    QVERIFY(!f.handle()->isExpanded());
    QCOMPARE(f.arrow(), QStringLiteral("top"));

    dragHandle(f.splitter, f.handle(), 250);
    QCOMPARE(f.splitter.sizes(), (QList<int> {250, 150}));
    QVERIFY(f.handle()->isExpanded());
    QCOMPARE(f.arrow(), QStringLiteral("bottom"));
}

void tst_RVNNetScapeSplitter::collapsedPaneCountsAsFolded()
{
    Fixture f(Qt::Horizontal);
    QVERIFY(f.show(QSize(806, 300)));
    f.splitter.setSizes({300, 500});

    // The panes are collapsible here, and 8 pixels still count as expanded. The 12-pixel zone
    // doesn't apply; only a pane at 0 is folded.
    dragHandle(f.splitter, f.handle(), 8);
    QCOMPARE(f.splitter.sizes(), (QList<int> {8, 792}));
    QVERIFY(f.handle()->isExpanded());

    dragHandle(f.splitter, f.handle(), 0);
    QCOMPARE(f.splitter.sizes(), (QList<int> {0, 800}));
    QVERIFY(!f.handle()->isExpanded());
    QCOMPARE(f.arrow(), QStringLiteral("right"));
}

void tst_RVNNetScapeSplitter::clickAfterDragChangesNoSize()
{
    Fixture f(Qt::Horizontal);
    QVERIFY(f.show(QSize(806, 300)));
    f.splitter.setSizes({300, 500});
    dragHandle(f.splitter, f.handle(), 350);
    QCOMPARE(f.handle()->mouseState(), int(RVNNetScapeSplitterHandle::Released));
    const QList<int> afterDrag = f.splitter.sizes();

    f.handle()->button()->click(); // a click without a press on the button
    // The click after a drag flips the expanded flag and stores the dragged length of 350, but
    // leaves sizes and arrow alone. It also returns the mouse state to Idle.
    QCOMPARE(f.splitter.sizes(), afterDrag);
    QCOMPARE(f.arrow(), QStringLiteral("left"));
    QVERIFY(!f.handle()->isExpanded());
    QCOMPARE(f.handle()->restoreLength(), 350);
    QCOMPARE(f.handle()->mouseState(), int(RVNNetScapeSplitterHandle::Idle));
}

void tst_RVNNetScapeSplitter::buttonPlacement()
{
    RVNNetScapeSplitter splitter; // the plain variant: a 10-pixel handle and a painted button
    splitter.addWidget(new QWidget);
    splitter.addWidget(new QWidget);
    splitter.resize(410, 300);
    splitter.show();
    QVERIFY(QTest::qWaitForWindowExposed(&splitter, 10000));
    auto *handle = qobject_cast<RVNNetScapeSplitterHandle *>(splitter.handle(1));
    QCOMPARE(handle->width(), 10);
    // The button is 120 long and centred on the handle: (300 - 120) / 2 = 90.
    QCOMPARE(handle->button()->geometry(), QRect(0, 90, 10, 120));

    handle->adjustButtonPos(20);
    // A length of 20 is shorter than the button, so the position is left as it was. With 200 it
    // becomes (200 - 120) / 2 = 40.
    QCOMPARE(handle->button()->geometry(), QRect(0, 90, 10, 120));
    handle->adjustButtonPos(200);
    QCOMPARE(handle->button()->geometry(), QRect(0, 40, 10, 120));

    splitter.resize(410, 500);
    QTRY_COMPARE_WITH_TIMEOUT(handle->button()->geometry(), QRect(0, 190, 10, 120), 10000);
    // The painted button still works as a fold button.
    QTest::mouseClick(handle->button(), Qt::LeftButton);
    QCOMPARE(splitter.sizes().at(0), 12);
}

void tst_RVNNetScapeSplitter::resizeRecomputesRestoreLength()
{
    Settings s;
    // With remembering off, the restore length follows the ratio on each change of width: 0.25 *
    // 600 = 150, then 0.25 * 800 = 200.
    s.rememberLength = false;
    s.initialExpandedRatio = 0.25;
    Fixture f(Qt::Horizontal, s);
    QVERIFY(f.show(QSize(600, 300)));
    QCOMPARE(f.handle()->restoreLength(), 150);
    f.splitter.resize(800, 300);
    QTRY_COMPARE_WITH_TIMEOUT(f.handle()->restoreLength(), 200, 10000);
    // Height changes of a horizontal splitter leave it alone.
    f.splitter.resize(800, 400);
    // Waits for the new height first, so that the check below runs after the resize has taken
    // place.
    QTRY_COMPARE_WITH_TIMEOUT(f.splitter.height(), 400, 10000);
    QCOMPARE(f.handle()->restoreLength(), 200);
}

void tst_RVNNetScapeSplitter::exButtonStyleSheet()
{
    Fixture f(Qt::Vertical);
    RVNNetScapeSplitterButton *button = f.handle()->button();
    // The splitter hasn't been shown yet, so this is the initial name of a vertical handle's
    // button. The first show would turn it to "bottom".
    QCOMPARE(button->objectName(), QStringLiteral("top"));
    QVERIFY(button->styleSheet().contains(QLatin1String("QPushButton#bottom")));
    QVERIFY(button->styleSheet().contains(QLatin1String(":/icons/splitter-pressedV.png")));
    QVERIFY(QFile::exists(QStringLiteral(":/icons/splitter-pressedV.png")));
}

QTEST_MAIN(tst_RVNNetScapeSplitter)
#include "tst_netscapesplitter.moc"
