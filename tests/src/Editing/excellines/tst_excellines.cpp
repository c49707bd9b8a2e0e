// Grid lines, deletion lines, marks, slashes, the formula wizard, symbols and cell pictures, run
// by the editing ribbon on tables made by our control; the drawing view and the tab widget.
#include "EditBench.h"
#include "Registry.h"
#include "RibbonGroup.h"
#include "TurnEnd.h"
#include "WhenShown.h"
#include "YDKCellInsertImgWidget.h"
#include "YDKDialog.h"
#include "YDKGraphicsView.h"
#include "YDKSpecialCharDlg.h"
#include "YDKSpecialCharPopup.h"
#include "YDKTabWidget.h"

#include "CellView.h"
#include "CustomWidget.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QFileDialog>
#include <QImage>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QScreen>
#include <QTabBar>
#include <QTemporaryDir>
#include <QtTest>

using namespace editbench;

namespace {

// Sheet index used in the cell calls and picture checks below. struckReadingUndoneWhole also uses
// it to index the workbook's own sheet list, so it has to stay a valid zero-based position.
const int kSheet = 0;
// QStringLiteral needs a literal at compile time, so the build has to define both macros as quoted
// strings; a path worked out at run time would not compile here.
const QString kProgramFiles = QStringLiteral(YDK_PROGRAM_FILES);
const QString kTemplates = QStringLiteral(YDK_TEMPLATE_DIR);

// Turns a menu into a flat list that one comparison can check. A submenu is named by its title,
// tested first, and an entry without text becomes "[w]", so entries that only hold a widget still
// count and keep their place in the order.
QStringList menuTexts(const QMenu *menu)
{
    QStringList texts;
    for (QAction *a : menu->actions())
        texts.append(a->menu() ? a->menu()->title() : a->text().isEmpty() ? QStringLiteral("[w]") : a->text());
    return texts;
}

// The action of the draw-line menu with the text, in the draw (first) or erase (second) section.
QAction *sideAction(QMenu *menu, const QString &text, bool erase)
{
    // The menu carries each side's text twice, so hits are gathered in menu order: for 左线 position
    // 0 is the draw entry and position 1 the erase entry. value() gives null when there are too
    // few hits, and the callers trigger the result at once, so the text has to stand in both
    // sections.
    QList<QAction *> found;
    for (QAction *a : menu->actions()) {
        if (a->text() == text)
            found.append(a);
    }
    return found.value(erase ? 1 : 0);
}

} // namespace

// Each test starts from a fresh bench. Most follow one path: open a table, select cells, clear the
// control's call log, trigger a ribbon action, then compare the logged arguments, the cell's
// picture index and the names gathered in the bench's records. Clearing the log right before the
// action matters, because the set-up steps go through the same control. The later tests on the
// drawing view and the tab widget build those widgets alone, without a table.
class tst_ExcelLines : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void drawLineMenu();
    void gridLines_data();
    void gridLines();
    void lineStyles();
    void deletionLineMode();
    void deletionLineWipe();
    void leavingTheLineTool_data();
    void leavingTheLineTool();
    void struckReadingUndoneWhole_data();
    void struckReadingUndoneWhole();
    void tabChangeDropsLines();
    void confirmWithoutRoomKeepsLines();
    void graphicsView();
    void marks_data();
    void marks();
    void crossFromCellMenu();
    void deleteMarkAndPicture();
    void slash();
    void slashOpensHiddenRange();
    void formulaWizard();
    void symbols();
    void specialCharacter();
    void insertPicture_data();
    void insertPicture();
    void insertPictureWithoutFile();
    void insertPictureFileFrame();
    void insertPictureOnLockedCell();
    void tabWidgetDoubleClick_data();
    void tabWidgetDoubleClick();
    void noTabDoesNothing();

private:
    QAxWidget *openPlain(const QString &id = QStringLiteral("t"));
    QVariant call(const char *signature, const QVariantList &args) const { return m_bench->call(signature, args); }
    // Gives the picture index the control holds for the cell, -1 for a cell without one. Tests
    // compare this index with the one logged in setcellimage, or with an earlier index to show
    // that a picture stayed.
    int pictureAt(int col, int row) const { return call("GetCellImageIndex(int,int,int)", {col, row, kSheet}).toInt(); }
    QString pictureFile() const;
    // The inspection-lot form in a new tab, current, its window shown and active with the keyboard
    // on the sheet; the sheet's view.
    CellView *openLotShown();
    // Runs the insert-picture panel: act on it, then the panel's own buttons decide.
    void runInsertPanel(const std::function<void(YDKCellInsertImgWidget *)> &act);

    // Made in init and dropped in cleanup, so menus, actions, views and the control taken from it
    // are good for one test only.
    std::unique_ptr<Bench> m_bench;
    // Lives as long as the test object, unlike the bench's own folder, so the path put in the
    // environment stays valid across tests.
    QTemporaryDir m_registryDir;
    QString m_registryFile;
};

void tst_ExcelLines::initTestCase()
{
    m_registryFile = m_registryDir.filePath(QStringLiteral("registry"));
    // Set once, before the first bench exists, and not changed again: init deletes the file
    // between tests rather than choosing a new path.
    qputenv("YDK_REGISTRY_FILE", m_registryFile.toUtf8());
}

void tst_ExcelLines::init()
{
    // The bench comes first because its temporary folder is the target of the copies below. The
    // Icons folder is made before the loop since QFile::copy does not create directories. marks()
    // later expects the pictures to be loaded from exactly this folder.
    m_bench = std::make_unique<Bench>();
    QDir(m_bench->dir.path()).mkpath(QStringLiteral("Icons"));
    for (const QString &name : QDir(kProgramFiles + QStringLiteral("/Icons")).entryList(QDir::Files))
        QFile::copy(
            kProgramFiles + QStringLiteral("/Icons/") + name, m_bench->dir.filePath(QStringLiteral("Icons/") + name));
    // The two files that symbols() looks for in the translations folder; here they are laid at the
    // top of the bench's folder as the source.
    for (const char *name : {"YDK.tte", "YDK.euf"})
        QFile::copy(kProgramFiles + QLatin1Char('/') + QLatin1String(name), m_bench->dir.filePath(QLatin1String(name)));
    // Starts the test without registry values from the one before, which symbols() needs when it
    // counts writes. If there is no file yet, remove just returns false.
    QFile::remove(m_registryFile);
}

void tst_ExcelLines::cleanup()
{
    // Both hooks are set statically and the tests install lambdas that capture their locals by
    // reference. They are taken out here because cleanup also runs after a failed check has left a
    // test early; a hook left in place would refer to variables that no longer exist.
    CellControl::setFormulaDialogRunner(nullptr);
    platform::setRegistryFailureHook(nullptr);
    m_bench.reset();
}

// Makes the editing ribbon on the first call only, so a second call adds another table beside the
// first, as tabChangeDropsLines does. The assertion vanishes in a release build, where a failed
// open would return null.
QAxWidget *tst_ExcelLines::openPlain(const QString &id)
{
    if (!m_bench->edit)
        m_bench->makeEdit();
    QAxWidget *ocx = m_bench->open(id);
    Q_ASSERT(ocx);
    return ocx;
}

// Writes a small blue picture into the bench's folder on first use and returns the same path
// afterwards, so a test can ask for it inside a panel callback and still compare paths. It needs a
// live bench.
QString tst_ExcelLines::pictureFile() const
{
    const QString file = m_bench->dir.filePath(QStringLiteral("photo.jpg"));
    if (!QFileInfo::exists(file)) {
        QImage image(8, 6, QImage::Format_RGB32);
        image.fill(Qt::blue);
        image.save(file);
    }
    return file;
}

void tst_ExcelLines::drawLineMenu()
{
    m_bench->makeEdit();
    QMenu *menu = m_bench->edit->drawLineMenu();
    QVERIFY(menu);
    QCOMPARE(menu->width(), 130);
    // Thirteen entries: a widget entry and five sides for drawing, the style submenu, then a
    // widget entry and five sides for erasing. sideAction relies on this order, draw before erase.
    QCOMPARE(menuTexts(menu),
        QStringList({"[w]", "左线", "右线", "上线", "下线", "所有边框", "样式", "[w]", "左线", "右线", "上线", "下线",
            "所有边框"}));
    QStringList sides;
    // The object name carries the side code: 2 left, 3 right, 4 top, 5 bottom, 1 all borders. Both
    // sections use the same codes, and gridLines checks that they arrive in the control as the
    // side argument.
    for (QAction *a : menu->actions()) {
        if (!a->objectName().isEmpty())
            sides.append(a->objectName());
    }
    QCOMPARE(sides, QStringList({"2", "3", "4", "5", "1", "2", "3", "4", "5", "1"}));
    // The draw-line button is the second in this group; marks() takes the first one for the mark
    // menu. Reordering the buttons breaks both tests.
    auto *drawButton = m_bench->ribbonBar->page(3)->group(5)->findChildren<QPushButton *>().value(1);
    QCOMPARE(drawButton->menu(), menu);
}

// The code is not the position in the menu: 所有边框 comes fifth among the sides but has code 1, while
// the four single sides run from 2 to 5.
void tst_ExcelLines::gridLines_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("side");
    QTest::newRow("左线") << "左线" << 2;
    QTest::newRow("右线") << "右线" << 3;
    QTest::newRow("上线") << "上线" << 4;
    QTest::newRow("下线") << "下线" << 5;
    QTest::newRow("所有边框") << "所有边框" << 1;
}

void tst_ExcelLines::gridLines()
{
    QFETCH(QString, text);
    QFETCH(int, side);
    openPlain();
    // A selection is given as left column, top row, right column, bottom row. Here it is columns 2
    // to 4 and rows 3 to 6, so four different numbers show up any swap in the logged arguments.
    m_bench->cell()->userSelect(2, 3, 4, 6);
    m_bench->cell()->clearCallLog();
    QMenu *menu = m_bench->edit->drawLineMenu();
    sideAction(menu, text, false)->trigger();
    sideAction(menu, text, true)->trigger();
    const QVector<CellControl::CallRecord> &log = m_bench->cell()->callLog();
    // Style 2 when none was chosen, -1 last.
    QCOMPARE(argsOf(log, "drawgridline(int,int,int,int,int,int,int)"), QVariantList({2, 3, 4, 6, side, 2, -1}));
    QCOMPARE(argsOf(log, "cleargridline(int,int,int,int,int)"), QVariantList({2, 3, 4, 6, side}));
    // Called other than through an action: nothing drawn.
    m_bench->cell()->clearCallLog();
    m_bench->edit->drawFrameLine();
    m_bench->edit->deleteFrameLine();
    QVERIFY(allArgsOf(m_bench->cell()->callLog(), "drawgridline(int,int,int,int,int,int,int)").isEmpty());
    QVERIFY(allArgsOf(m_bench->cell()->callLog(), "cleargridline(int,int,int,int,int)").isEmpty());
    QVERIFY(m_bench->records.isEmpty());
}

void tst_ExcelLines::lineStyles()
{
    openPlain();
    QMenu *styles = nullptr;
    // The style entry is the only one in this menu with a submenu, so the loop needs no text to
    // find it.
    for (QAction *a : m_bench->edit->drawLineMenu()->actions()) {
        if (a->menu())
            styles = a->menu();
    }
    QVERIFY(styles);
    QCOMPARE(menuTexts(styles).count(QStringLiteral("[w]")), 13);
    auto *group = styles->findChild<QButtonGroup *>();
    QVERIFY(group);
    QCOMPARE(group->buttons().size(), 11);
    // No style button is checked at first, although gridLines shows that drawing then uses style
    // 2: the default is not shown as a choice.
    QVERIFY(!group->checkedButton());
    QList<int> ids;
    for (QAbstractButton *b : group->buttons())
        ids.append(group->id(b));
    // The button ids are the style numbers themselves, eleven of them from 2 to 12, so a clicked
    // id can go to the control unchanged.
    QCOMPARE(ids, QList<int>({2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
    // Two clicks in a row show that the group is exclusive: 9 takes over and 5 is released.
    group->button(5)->click();
    group->button(9)->click();
    QCOMPARE(group->checkedId(), 9);
    QVERIFY(!group->button(5)->isChecked());
    QCOMPARE(m_bench->edit->currentLineStyle(), 9);
    m_bench->cell()->userSelect(2, 2, 2, 2);
    m_bench->cell()->clearCallLog();
    sideAction(m_bench->edit->drawLineMenu(), QStringLiteral("下线"), false)->trigger();
    // In the expected list the 5 is the code of the bottom side and the 9 the chosen style. The
    // style 5 clicked first leaves no trace.
    QCOMPARE(argsOf(m_bench->cell()->callLog(), "drawgridline(int,int,int,int,int,int,int)"),
        QVariantList({2, 2, 2, 2, 5, 9, -1}));
}

void tst_ExcelLines::deletionLineMode()
{
    openPlain();
    m_bench->cell()->userSelect(3, 4, 3, 4);
    YDKExcelEdit *edit = m_bench->edit.get();
    edit->editAction(QStringLiteral("画删除线"))->trigger();
    QVERIFY(m_bench->container->isDrawing());
    YDKGraphicsView *view = m_bench->container->drawView();
    QVERIFY(view);
    // While the tool is open the ordinary commands are off, and so is the tool's own start action,
    // which keeps a second drawing from being started on top of the first.
    for (const QString &text : QStringList {"复制", "粗体", "插入行", "画删除线"})
        QVERIFY2(!edit->editAction(text)->isEnabled(), qPrintable(text));
    for (const QString &text : QStringList {"确定", "抹删除线", "取消"})
        QVERIFY2(edit->editAction(text)->isVisible(), qPrintable(text));
    QTest::mousePress(view, Qt::LeftButton, {}, QPoint(1, 1));
    QTest::mouseRelease(view, Qt::LeftButton, {}, QPoint(10, 8));
    // A line runs from the point of the press to the point of the release, in the view's own
    // coordinates, without any move event in between.
    QCOMPARE(view->lines(), QList<QLine>({QLine(1, 1, 10, 8)}));
    m_bench->cell()->clearCallLog();
    edit->editAction(QStringLiteral("确定"))->trigger();
    // Saving ends the mode and the container gives up its view, so the view pointer taken above
    // must not be used from here on.
    QVERIFY(!m_bench->container->drawView());
    QVERIFY(!m_bench->container->isDrawing());
    const int picture = pictureAt(3, 4);
    QVERIFY(picture >= 0);
    // The drawn lines are stored as an ordinary cell picture. The 1 after the picture index is the
    // code insertPicture_data lists for fit alone, followed by two zeros; a mark is stored with 0,
    // 2, 2 instead.
    QCOMPARE(argsOf(m_bench->cell()->callLog(), "setcellimage(int,int,int,int,int,int,int)"),
        QVariantList({3, 4, kSheet, picture, 1, 0, 0}));
    QVERIFY(edit->editAction(QStringLiteral("画删除线"))->isEnabled());
    QVERIFY(edit->editAction(QStringLiteral("复制"))->isEnabled());
    for (const QString &text : QStringList {"确定", "抹删除线", "取消"})
        QVERIFY2(!edit->editAction(text)->isVisible(), qPrintable(text));
    // Unlike marks, symbols and the formula wizard, striking a cell adds no name to the records.
    QVERIFY(m_bench->records.isEmpty());
}

void tst_ExcelLines::deletionLineWipe()
{
    openPlain();
    m_bench->cell()->userSelect(3, 4, 3, 4);
    // The cell gets a box mark first, so that there is a picture to wipe. 抹删除线 clears the cell's
    // picture even though it was not made by the line tool.
    m_bench->edit->insertMark(1);
    QVERIFY(pictureAt(3, 4) >= 0);
    m_bench->edit->onFrameDrawLine();
    m_bench->edit->editAction(QStringLiteral("抹删除线"))->trigger();
    QCOMPARE(pictureAt(3, 4), -1);
    // The mode stays open with an empty view.
    QVERIFY(m_bench->container->drawView());
    QVERIFY(m_bench->container->drawView()->lines().isEmpty());
    QVERIFY(m_bench->edit->editAction(QStringLiteral("确定"))->isVisible());
    m_bench->edit->editAction(QStringLiteral("取消"))->trigger();
    QVERIFY(!m_bench->container->drawView());
    // 取消 drops unsaved lines only. The wipe was carried out at once, so leaving the tool does not
    // bring the mark back.
    QCOMPARE(pictureAt(3, 4), -1);
    QVERIFY(m_bench->edit->editAction(QStringLiteral("画删除线"))->isEnabled());
}

CellView *tst_ExcelLines::openLotShown()
{
    // Failures come back as null, for the caller to verify: QVERIFY ends a function with a plain
    // return and so cannot stand in one that returns a pointer.
    if (!m_bench->edit)
        m_bench->makeEdit();
    QByteArray document, config;
    if (!readTableFile(kTemplates + QStringLiteral("/demo-tpl-01.ydk"), document, config))
        return nullptr;
    // The template is read and written out again under the project's edit folder, so the test
    // changes a copy and the template stays as it is for the next run.
    const QString path = m_bench->project->editPath() + QStringLiteral("lot.ydk");
    if (!writeTableFile(document, config, path))
        return nullptr;
    // The new table is taken to be added behind the existing tabs, so the count before opening is
    // its index: with one tab open the new one is 1.
    const int before = m_bench->container->getTabInfoList().size();
    if (m_bench->container->openTable(path, QStringLiteral("lot")) < 0)
        return nullptr;
    m_bench->container->setCurrentIndex(before);
    QWidget *window = m_bench->container->window();
    // The callers click cell (7, 10) by its position on screen, so the window has to be large
    // enough to show it. It must also be exposed and active before the focus is set, or
    // QApplication::focusWidget() would give them nothing to send keys to.
    window->resize(1300, 1000);
    window->show();
    if (!QTest::qWaitForWindowExposed(window, 10000))
        return nullptr;
    QApplication::setActiveWindow(window);
    auto *view = qobject_cast<CellView *>(m_bench->cell()->view());
    if (view)
        view->setFocus();
    return view;
}

void tst_ExcelLines::leavingTheLineTool_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("取消") << "取消";
    QTest::newRow("Esc") << "Esc";
}

// 取消 and Esc leave the line tool alike: the lines go unsaved, the cell keeps its picture and
// the ribbon offers its commands again. Esc reaches the tool wherever the user clicked first.
void tst_ExcelLines::leavingTheLineTool()
{
    QFETCH(QString, how);
    CellView *sheet = openLotShown();
    QVERIFY(sheet);
    QTest::mouseClick(sheet, Qt::LeftButton, {}, sheet->cellRect(7, 10).center());
    // Taken before the tool opens and compared afterwards, instead of expecting -1, because the
    // form decides whether this cell already holds a picture.
    const int picture = pictureAt(7, 10);
    YDKExcelEdit *edit = m_bench->edit.get();
    edit->editAction(QStringLiteral("画删除线"))->trigger();
    YDKGraphicsView *view = m_bench->container->drawView();
    QVERIFY(view);
    QTest::mousePress(view, Qt::LeftButton, {}, QPoint(1, 1));
    QTest::mouseRelease(view, Qt::LeftButton, {}, QPoint(10, 8));
    QCOMPARE(view->lines().size(), 1);
    if (how == QLatin1String("Esc")) {
        // The key goes where the window's keyboard is, as a user's does.
        QWidget *focus = QApplication::focusWidget();
        QVERIFY(focus);
        // The mouse went to the drawing view, yet the keyboard must be with the container's
        // shield. Sending Esc straight to the view would pass without showing that the key gets
        // there.
        QCOMPARE(focus, static_cast<QWidget *>(m_bench->container->shield()));
        QTest::keyClick(focus, Qt::Key_Escape);
    } else {
        edit->editAction(QStringLiteral("取消"))->trigger();
    }
    QVERIFY(!m_bench->container->drawView() && !m_bench->container->shield());
    QCOMPARE(pictureAt(7, 10), picture);
    for (const QString &text : QStringList {"画删除线", "复制", "撤销"})
        QVERIFY2(edit->editAction(text)->isEnabled(), qPrintable(text));
    for (const QString &text : QStringList {"确定", "抹删除线", "取消"})
        QVERIFY2(!edit->editAction(text)->isVisible(), qPrintable(text));
    // The sheet has the keyboard again.
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(sheet));
    // One step right from column 7 gives 8, which shows both that the sheet handles keys again and
    // that the current cell did not move while the tool was open.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
    QCOMPARE(m_bench->call("GetCurrentCol()").toInt(), 8);
}

void tst_ExcelLines::struckReadingUndoneWhole_data()
{
    QTest::addColumn<QString>("change"); // how the struck reading is replaced
    QTest::addColumn<QString>("value"); // typed or pasted
    QTest::addColumn<bool>("ribbon"); // undo and redo by 撤销 and 恢复, or by Ctrl+Z and Ctrl+Y
    // Four ways to replace the reading, each run with the keyboard and with the ribbon, make eight
    // rows. 99 is the failing value, and the empty text of the delete case is also what the cell
    // must read afterwards.
    const struct
    {
        const char *name, *change, *value;
    } changes[] = {{"typed, a passing value", "type", "5"}, {"typed, a failing value", "type", "99"},
        {"pasted", "paste", "5"}, {"deleted", "delete", ""}};
    for (const auto &c : changes) {
        QTest::addRow("%s, Ctrl+Z and Ctrl+Y", c.name) << c.change << c.value << false;
        QTest::addRow("%s, 撤销 and 恢复", c.name) << c.change << c.value << true;
    }
}

// A reading struck with the line tool, then replaced: the new value comes without the line (a
// failing one with its mark), and one undo brings back the struck reading whole, its value with
// its line and the row's counts as they were; one redo the new value again; the next undo after
// that takes the line off, as its own step.
void tst_ExcelLines::struckReadingUndoneWhole()
{
    QFETCH(QString, change);
    QFETCH(QString, value);
    QFETCH(bool, ribbon);
    CellView *sheet = openLotShown();
    QVERIFY(sheet);
    const QPoint cell(7, 10);
    YDKExcelEdit *edit = m_bench->edit.get();
    CellControl *control = m_bench->cell();
    // Run after each input, undo and redo, before the cell's text or the workbook is looked at.
    // The check inside returns from the lambda only: a failure is recorded and the test body goes
    // on.
    auto endTurn = [control] { QVERIFY(turnend::ended(control)); };
    auto text = [&] { return m_bench->call("GetCellString(int, int, int)", {cell.x(), cell.y(), kSheet}).toString(); };
    QTest::mouseClick(sheet, Qt::LeftButton, {}, sheet->cellRect(cell.x(), cell.y()).center());
    endTurn();
    const QString reading = text();
    // An empty reading would equal the empty value of the delete case, which the step below would
    // then turn into "1", from 0 + 1, and the final comparison would expect the wrong text.
    QVERIFY(!reading.isEmpty());
    // Another value than the drawn reading: the same one typed again changes nothing.
    if (value == reading)
        value = QString::number(value.toInt() + 1);
    // First of three copies of the whole workbook: unstruck, struck, replaced. The steps at the
    // end must go from replaced back to struck, forward to replaced, back to struck and then to
    // unstruck. Comparing whole workbooks also catches changes outside the cell, such as the
    // counts in its row.
    const CellWorkbook unstruck = control->workbook();

    edit->editAction(QStringLiteral("画删除线"))->trigger();
    YDKGraphicsView *view = m_bench->container->drawView();
    QVERIFY(view);
    // A level line through the middle, from one pixel inside the left edge to one inside the
    // right: in a view 80 wide and 20 high it would run from (1, 10) to (78, 10).
    QTest::mousePress(view, Qt::LeftButton, {}, QPoint(1, view->height() / 2));
    QTest::mouseRelease(view, Qt::LeftButton, {}, QPoint(view->width() - 2, view->height() / 2));
    edit->editAction(QStringLiteral("确定"))->trigger();
    QVERIFY(!m_bench->container->drawView());
    endTurn();
    const int line = pictureAt(cell.x(), cell.y());
    QVERIFY(line >= 0);
    const CellWorkbook struck = control->workbook();

    // The sheet has the keyboard again once the line is stored.
    QWidget *keys = QApplication::focusWidget();
    QCOMPARE(keys, static_cast<QWidget *>(sheet));
    if (change == QLatin1String("type")) {
        // The focus is looked up again for each key, since the first character may open an editor
        // that takes the keyboard. The sheet pointer kept above serves only the changes made by a
        // single key press.
        for (const QChar c : value)
            QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    } else if (change == QLatin1String("paste")) {
        QGuiApplication::clipboard()->setText(value);
        QTest::keyClick(keys, Qt::Key_V, Qt::ControlModifier);
    } else {
        QTest::keyClick(keys, Qt::Key_Delete);
    }
    endTurn();
    QCOMPARE(text(), value);
    // The line belonged to the value it struck: a new one is no struck value.
    const int now = pictureAt(cell.x(), cell.y());
    // For 99 the cell must hold a picture, the failing mark, and it must differ from the line's
    // index; merely finding some picture would also accept the old line. For 5 or a deletion it
    // must be -1.
    QVERIFY2(value == QLatin1String("99") ? now >= 0 && now != line : now == -1,
        qPrintable(QStringLiteral("line %1, now %2").arg(line).arg(now)));
    const CellWorkbook replaced = control->workbook();

    // Both ways of undoing go through one helper, so the sequence below is the same for the ribbon
    // and for the keys.
    auto undo = [&] {
        if (ribbon)
            edit->editAction(QStringLiteral("撤销"))->trigger();
        else
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Z, Qt::ControlModifier);
        endTurn();
    };
    auto redo = [&] {
        if (ribbon)
            edit->editAction(QStringLiteral("恢复"))->trigger();
        else
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Y, Qt::ControlModifier);
        endTurn();
    };
    undo();
    QCOMPARE(text(), reading);
    QCOMPARE(pictureAt(cell.x(), cell.y()), line);
    QVERIFY2(control->workbook() == struck, "the struck reading, its line and its row's counts are not as they were");
    redo();
    QCOMPARE(text(), value);
    QVERIFY2(control->workbook() == replaced, "the new value is not as it was typed");
    // Undoing once more after the redo shows that the redo put the replacement back as one step,
    // value and picture together, and did not swallow the earlier step that drew the line.
    undo();
    QCOMPARE(pictureAt(cell.x(), cell.y()), line);
    QVERIFY(control->workbook() == struck);
    undo();
    QCOMPARE(text(), reading);
    // Compared with the picture in the first copy, not with -1, so the test holds even if the
    // form's cell had a picture before it was struck.
    QCOMPARE(pictureAt(cell.x(), cell.y()), unstruck.sheets.at(kSheet).cell(cell.x(), cell.y()).picture);
    QVERIFY2(control->workbook() == unstruck, "the line is not undone as a step of its own");
}

void tst_ExcelLines::tabChangeDropsLines()
{
    // Two tables are needed, because the lines are dropped by switching from the second tab to the
    // first while the tool is open there.
    openPlain(QStringLiteral("first"));
    openPlain(QStringLiteral("second"));
    m_bench->cell()->userSelect(3, 4, 3, 4);
    m_bench->edit->onFrameDrawLine();
    YDKGraphicsView *view = m_bench->container->drawView();
    QTest::mousePress(view, Qt::LeftButton, {}, QPoint(1, 1));
    QTest::mouseRelease(view, Qt::LeftButton, {}, QPoint(9, 9));
    // Switching ends the drawing mode, so the view pointer must not be used after this. Coming
    // back to the tab does not bring the view or its line back.
    m_bench->container->setCurrentIndex(0);
    QVERIFY(!m_bench->container->drawView());
    m_bench->container->setCurrentIndex(1);
    QCOMPARE(pictureAt(3, 4), -1);
    // "确定" now has nothing to save.
    m_bench->edit->onSaveLine();
    QCOMPARE(pictureAt(3, 4), -1);
}

// 确定 while the temporary folder cannot take a file: a box says so, the lines and the drawing
// mode with its 确定 stay; 确定 once there is room saves them and ends the mode.
void tst_ExcelLines::confirmWithoutRoomKeepsLines()
{
    QTemporaryDir mountPoint;
    QVERIFY(mountPoint.isValid());
    // The root directory of a tmpfs takes up an inode itself, so with nr_inodes=1 no file can be
    // created there, whatever the 64k would hold. Mounting needs rights that an ordinary run may
    // lack, hence the skip.
    if (QProcess::execute("mount", {"-t", "tmpfs", "-o", "size=64k,nr_inodes=1", "tmpfs", mountPoint.path()}) != 0)
        QSKIP("a small file system needs mount rights");
    // Guards run in reverse order of declaration: TMPDIR is put back first, then the file system
    // is unmounted, and last the temporary folder is removed, which could not work while something
    // is mounted on it.
    auto unmount = qScopeGuard([&] { QProcess::execute("umount", {mountPoint.path()}); });
    const QByteArray oldTemp = qgetenv("TMPDIR");
    // qgetenv gives a null array for a variable that is not set and an empty one for a variable
    // set to nothing. Testing for null lets the first case be unset again instead of being left as
    // an empty value.
    const auto restoreTemp = [oldTemp] {
        if (oldTemp.isNull())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", oldTemp);
    };
    auto restore = qScopeGuard(restoreTemp);
    // Only temporary files made from now on land in the full folder. The bench's folder and the
    // registry folder were created earlier and keep working.
    qputenv("TMPDIR", QFile::encodeName(mountPoint.path()));

    openPlain();
    m_bench->cell()->userSelect(3, 4, 3, 4);
    m_bench->edit->onFrameDrawLine();
    YDKGraphicsView *view = m_bench->container->drawView();
    QTest::mousePress(view, Qt::LeftButton, {}, QPoint(1, 1));
    QTest::mouseRelease(view, Qt::LeftButton, {}, QPoint(9, 9));
    {
        // The inner block ends this script before a second one is made below, so each counts only
        // the boxes of its own attempt.
        YDKMessageBoxScript boxes;
        m_bench->edit->editAction(QStringLiteral("确定"))->trigger();
        QCOMPARE(boxes.texts().size(), 1);
        QVERIFY2(boxes.texts().constFirst().contains(QStringLiteral("临时文件夹已满")),
            qPrintable(boxes.texts().constFirst()));
    }
    QCOMPARE(pictureAt(3, 4), -1);
    // The same view object must still be there, not a new one: a rebuilt view would have lost the
    // line the user drew.
    QCOMPARE(m_bench->container->drawView(), view);
    QCOMPARE(view->lines().size(), 1);
    QVERIFY(m_bench->edit->editAction(QStringLiteral("确定"))->isVisible());
    QVERIFY(!m_bench->edit->editAction(QStringLiteral("画删除线"))->isEnabled());

    // The variable is put back by hand so that the second 确定 finds room; the guard is dismissed
    // first, so the same work is not repeated at the end of the test.
    restore.dismiss();
    restoreTemp();
    YDKMessageBoxScript boxes;
    m_bench->edit->editAction(QStringLiteral("确定"))->trigger();
    QCOMPARE(boxes.texts(), QStringList());
    QVERIFY(pictureAt(3, 4) >= 0);
    QVERIFY(!m_bench->container->drawView());
    QVERIFY(m_bench->edit->editAction(QStringLiteral("画删除线"))->isEnabled());
}

void tst_ExcelLines::graphicsView()
{
    // The view works alone here, without a container or a table, so only its mouse handling and
    // painting are under test.
    YDKGraphicsView view;
    view.resize(60, 40);
    QCOMPARE(view.sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
    QTest::mouseClick(&view, Qt::RightButton, {}, QPoint(3, 3));
    QVERIFY(view.lines().isEmpty());
    QCOMPARE(view.shapeCount(), 0);
    QTest::mousePress(&view, Qt::LeftButton, {}, QPoint(2, 3));
    QTest::mouseRelease(&view, Qt::LeftButton, {}, QPoint(20, 30));
    QTest::mousePress(&view, Qt::LeftButton, {}, QPoint(40, 1));
    // Dragging: QTest's move only places the cursor.
    QMouseEvent drag(QEvent::MouseMove, QPointF(40, 39), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&view, &drag);
    QTest::mouseRelease(&view, Qt::LeftButton, {}, QPoint(40, 39));
    // The click with the right button left neither a line nor a shape. The second line is upright
    // at x 40, so its middle point (40, 20) can be probed for colour below, while (10, 30) lies
    // clear of both lines.
    QCOMPARE(view.lines(), QList<QLine>({QLine(2, 3, 20, 30), QLine(40, 1, 40, 39)}));
    QCOMPARE(view.shapeCount(), 2);
    // The lines show red over white, four tenths strong over what lies below (the view paints
    // its own translucency; no compositor is needed).
    QImage image(view.size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    // With DrawChildren as the only flag the widget's own background is left out, so what was
    // filled into the image stays visible through the view.
    view.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    const QColor line = image.pixelColor(40, 20);
    // Red at four tenths over white leaves green and blue at 255 × 0.6 = 153. That is the upper
    // limit, so a stronger line passes too, but red must stay full and the other two must be
    // equal.
    QVERIFY2(line.red() == 255 && line.green() <= 153 && line.green() == line.blue(), qPrintable(line.name()));
    QCOMPARE(image.pixelColor(10, 30), QColor(Qt::white));
    image.fill(Qt::black);
    view.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    // Away from the lines the view lays white at four tenths over what is below: 255 × 0.4 = 102
    // over black. Over white the same veil cannot be seen, so the check above finds plain white.
    QCOMPARE(image.pixelColor(10, 30), QColor(102, 102, 102));
}

void tst_ExcelLines::marks_data()
{
    QTest::addColumn<int>("mark");
    QTest::addColumn<QString>("file");
    const QStringList records {"横线", "方框", "圆形", "对勾", "叉", "三角"};
    const QStringList files {"markLine", "markBox", "markCircle", "markRight", "markWrong", "markTriangle"};
    // The number is both the position in the mark menu and the place in the two lists, so they
    // must be kept in the same order. Mark 3, for example, is 对勾 with the picture markRight.
    for (int i = 0; i < 6; ++i)
        QTest::newRow(qPrintable(records.at(i))) << i << files.at(i);
}

void tst_ExcelLines::marks()
{
    QFETCH(int, mark);
    QFETCH(QString, file);
    openPlain();
    QPushButton *markButton = m_bench->ribbonBar->page(3)->group(5)->findChildren<QPushButton *>().first();
    QAction *item = markButton->menu()->actions().at(mark);
    const QString record = item->text();
    m_bench->cell()->userSelect(3, 4, 3, 4);
    m_bench->edit->insertMark(0); // a cell holds one picture: the next mark replaces it
    m_bench->records.clear();
    m_bench->cell()->clearCallLog();
    item->trigger();
    const QVector<CellControl::CallRecord> &log = m_bench->cell()->callLog();
    QCOMPARE(argsOf(log, "addimage(QString)"),
        QVariantList {QString(m_bench->dir.path() + QStringLiteral("/Icons/") + file + QStringLiteral(".gif"))});
    // The index counts only if the action added exactly one picture. Otherwise -2 makes the next
    // check fail, where pictureAt might still return the picture of the mark inserted beforehand.
    const int index = allArgsOf(log, "addimage(QString)").size() == 1 ? pictureAt(3, 4) : -2;
    QVERIFY(index >= 0);
    QCOMPARE(argsOf(log, "setcellimage(int,int,int,int,int,int,int)"), QVariantList({3, 4, kSheet, index, 0, 2, 2}));
    // The name in the records is the menu entry's own text, and exactly one is added per use.
    QCOMPARE(m_bench->records, QStringList {record});
    // A locked cell: the picture is added to the document, the cell gets none.
    call("SetCellInput(int, int, int, int)", {5, 6, kSheet, 5});
    m_bench->cell()->userSelect(5, 6, 5, 6);
    m_bench->cell()->clearCallLog();
    item->trigger();
    QCOMPARE(allArgsOf(m_bench->cell()->callLog(), "addimage(QString)").size(), 1);
    QVERIFY(allArgsOf(m_bench->cell()->callLog(), "setcellimage(int,int,int,int,int,int,int)").isEmpty());
    QCOMPARE(pictureAt(5, 6), -1);
}

void tst_ExcelLines::crossFromCellMenu()
{
    openPlain();
    // Set up before the right click, because seen() is asked as soon as that call returns: the
    // menu has to be found, used and closed in the meantime. The cell menu counts as shown only
    // while some popup is active.
    WhenShown shown(
        [this]() -> QWidget * { return QApplication::activePopupWidget() ? m_bench->edit->cellMenu() : nullptr; },
        [](QWidget *shownMenu) {
            auto *menu = qobject_cast<QMenu *>(shownMenu);
            QVERIFY(menu);
            for (QAction *a : menu->actions()) {
                if (!a->menu())
                    continue;
                for (QAction *mark : a->menu()->actions()) {
                    // The entry in the cell menu reads 叉号, but the record must be 叉, the name the
                    // ribbon's mark menu uses for the same mark.
                    if (mark->text() == QStringLiteral("叉号"))
                        mark->trigger();
                }
            }
            // Triggering an action from code does not close its menu, so it is closed by hand to
            // let the right click finish.
            menu->close();
        });
    m_bench->cell()->userRightClick(3, 4, 1);
    QVERIFY(shown.seen());
    QCOMPARE(m_bench->records, QStringList {"叉"});
    QVERIFY(pictureAt(3, 4) >= 0);
}

void tst_ExcelLines::deleteMarkAndPicture()
{
    openPlain();
    m_bench->cell()->userSelect(3, 4, 3, 4);
    m_bench->edit->insertMark(2);
    // The cell is locked after the mark is in, and both deletions still reach the control. marks()
    // shows the opposite for inserting, where a locked cell gets no picture.
    call("SetCellInput(int, int, int, int)", {3, 4, kSheet, 5});
    m_bench->cell()->clearCallLog();
    m_bench->edit->deleteMark();
    m_bench->edit->deletePicture();
    // Picture -1 takes the picture away. The two commands differ only in the argument after it, 0
    // for a mark and 1 for a picture, matching how marks and fitted pictures are stored. Neither
    // adds a record; the single name comes from insertMark.
    QCOMPARE(allArgsOf(m_bench->cell()->callLog(), "setcellimage(int,int,int,int,int,int,int)"),
        QList<QVariantList>({{3, 4, kSheet, -1, 0, 0, 0}, {3, 4, kSheet, -1, 1, 0, 0}}));
    QCOMPARE(pictureAt(3, 4), -1);
    QCOMPARE(m_bench->records, QStringList {"圆形"});
}

void tst_ExcelLines::slash()
{
    openPlain();
    // One of the four cells is hidden beforehand to make a mixed range, for which the state is 2.
    // Once the rest are hidden as well the state becomes -1, and the same action then works the
    // other way.
    call("SetCellShowHide(int, int, int, bool)", {3, 4, kSheet, true});
    m_bench->cell()->userSelect(2, 3, 3, 4);
    QCOMPARE(m_bench->edit->slashStateOfRange({2, 3, 3, 4}, kSheet), 2);
    m_bench->edit->editAction(QStringLiteral("画线"))->trigger();
    // The three cells that were still shown are each locked with input 5, hidden and given a
    // picture.
    for (const QPoint &p : {QPoint(2, 3), QPoint(2, 4), QPoint(3, 3)}) {
        QCOMPARE(call("GetCellInput(int, int, int)", {p.x(), p.y(), kSheet}).toInt(), 5);
        QVERIFY(call("GetCellShowHide(int, int, int)", {p.x(), p.y(), kSheet}).toBool());
        QVERIFY(pictureAt(p.x(), p.y()) >= 0);
    }
    // The cell hidden before keeps its state.
    QCOMPARE(call("GetCellInput(int, int, int)", {3, 4, kSheet}).toInt() == 5, false);
    QCOMPARE(pictureAt(3, 4), -1);
    // Now all are hidden: the start page's action opens, unlocks and clears them all.
    QCOMPARE(m_bench->edit->slashStateOfRange({2, 3, 3, 4}, kSheet), -1);
    m_bench->edit->startAction(QStringLiteral("画线"))->trigger();
    for (const QPoint &p : {QPoint(2, 3), QPoint(2, 4), QPoint(3, 3), QPoint(3, 4)}) {
        QCOMPARE(call("GetCellInput(int, int, int)", {p.x(), p.y(), kSheet}).toInt(), 1);
        QVERIFY(!call("GetCellShowHide(int, int, int)", {p.x(), p.y(), kSheet}).toBool());
        QCOMPARE(pictureAt(p.x(), p.y()), -1);
    }
    QVERIFY(m_bench->records.isEmpty());
}

void tst_ExcelLines::slashOpensHiddenRange()
{
    openPlain();
    m_bench->cell()->userSelect(5, 5, 5, 5);
    m_bench->edit->insertMark(3);
    for (int r = 5; r <= 6; ++r)
        call("SetCellShowHide(int, int, int, bool)", {5, r, kSheet, true});
    QVERIFY(!m_bench->edit->isCellShown(5, 6, kSheet));
    // The range is passed in while the selection is still the single cell (5, 5). Row 6 therefore
    // shows that applySlash goes by its argument; row 5 also shows that a mark put in earlier is
    // cleared with the rest.
    m_bench->edit->applySlash({5, 5, 5, 6});
    for (int r = 5; r <= 6; ++r) {
        QVERIFY(m_bench->edit->isCellShown(5, r, kSheet));
        QCOMPARE(call("GetCellInput(int, int, int)", {5, r, kSheet}).toInt(), 1);
        QCOMPARE(pictureAt(5, r), -1);
    }
}

void tst_ExcelLines::formulaWizard()
{
    openPlain();
    int runs = 0;
    // Takes the place of the formula dialog, so nothing waits for a user. It leaves the text alone
    // and returns false; the test needs only the count, and the column and row handed to the
    // wizard.
    CellControl::setFormulaDialogRunner([&](QString &) {
        ++runs;
        return false;
    });
    m_bench->cell()->userSelect(3, 5, 3, 5);
    m_bench->cell()->clearCallLog();
    m_bench->records.clear();
    m_bench->edit->editAction(QStringLiteral("公式"))->trigger();
    QCOMPARE(runs, 1);
    QCOMPARE(argsOf(m_bench->cell()->callLog(), "formulawizard(int,int)"), QVariantList({3, 5}));
    QCOMPARE(m_bench->records, QStringList {"公式"});
}

void tst_ExcelLines::symbols()
{
    openPlain();
    const QString folder = m_bench->dir.filePath(QStringLiteral("translations"));
    const QString target = folder + QStringLiteral("/YDK.tte");
    QDir().mkpath(folder);
    // A working copy of the user's own: never overwritten.
    {
        QFile own(folder + QStringLiteral("/YDK.euf"));
        QVERIFY(own.open(QIODevice::WriteOnly));
        own.write("own");
    }
    QStringList writes;
    // The hook serves as a counter. Returning false lets the operation go through, as the query
    // further down finds the value stored.
    platform::setRegistryFailureHook([&](const std::string &operation, const std::string &path) {
        writes.append(QString::fromStdString(operation + " " + path));
        return false;
    });
    m_bench->edit->editAction(QStringLiteral("符号"))->trigger();
    QCOMPARE(m_bench->records, QStringList {"符号"});
    QVERIFY(QFileInfo::exists(target));
    QFile euf(folder + QStringLiteral("/YDK.euf"));
    QVERIFY(euf.open(QIODevice::ReadOnly));
    QCOMPARE(euf.readAll(), QByteArray("own"));
    platform::RegistryValue value;
    QCOMPARE(
        platform::registryQueryValue(platform::RegistryRoot::CurrentUser, "EUDC\\936", "SystemDefaultEUDCFont", &value),
        platform::REG_SUCCESS);
    // The registered font is the copy in the translations folder, not the file it was copied from.
    QCOMPARE(QString::fromStdString(value.string), target);
    QCOMPARE(writes.size(), 1);
    QCOMPARE(QFont::substitutes(QStringLiteral("EUDC")).value(0).toLower(), QStringLiteral("ydk eudc"));
    YDKSpecialCharPopup *popup = m_bench->edit->specialCharPopup();
    QVERIFY(popup);
    QVERIFY(popup->isOpen());
    // A QPointer turns null when the dialog is deleted, so the later check proves that closing
    // only hid the frame.
    QPointer<YDKDialog> frame = popup->frame();
    QVERIFY(frame->windowFlags() & Qt::Tool);
    QCOMPARE(frame->parentWidget(), m_bench->edit.get());
    // Against the right edge of its screen, within it.
    const QRect available = frame->screen()->availableGeometry();
    // QRect::right() is the last column inside the rectangle on both sides, so equal values mean
    // that the window ends flush with the usable area, without covering a panel beside it.
    QCOMPARE(frame->geometry().right(), available.right());
    QVERIFY(available.contains(frame->geometry()));
    // Closed by the picker, shown again by the next run: the same picker, nothing written.
    auto *picker = frame->findChild<YDKSpecialCharDlg *>();
    QVERIFY(picker);
    picker->closeButton()->click();
    QVERIFY(!popup->isOpen());
    m_bench->edit->startAction(QStringLiteral("符号"))->trigger();
    QVERIFY(frame);
    QCOMPARE(popup->frame(), frame.data());
    QCOMPARE(frame->findChild<YDKSpecialCharDlg *>(), picker);
    QVERIFY(popup->isOpen());
    QCOMPARE(writes.size(), 1);
    QCOMPARE(m_bench->edit->specialCharPopup(), popup);
}

void tst_ExcelLines::specialCharacter()
{
    openPlain();
    m_bench->edit->insertEudcSymbol();
    auto *picker = m_bench->edit->specialCharPopup()->frame()->findChild<YDKSpecialCharDlg *>();
    call("SetCellString(int, int, int, QString)", {3, 4, kSheet, QStringLiteral("长")});
    m_bench->cell()->userSelect(3, 4, 3, 4);
    m_bench->records.clear();
    // The picker's signal is sent directly, as if a character had been chosen. The character goes
    // behind the text already in the cell: 长 becomes 长Φ.
    emit picker->speChar(QStringLiteral("Φ"));
    QCOMPARE(call("GetCellString(int, int, int)", {3, 4, kSheet}).toString(), QStringLiteral("长Φ"));
    call("SetCellInput(int, int, int, int)", {3, 4, kSheet, 5});
    emit picker->speChar(QStringLiteral("±"));
    QCOMPARE(call("GetCellString(int, int, int)", {3, 4, kSheet}).toString(), QStringLiteral("长Φ"));
    // Two records for two characters, though the second changed nothing: the record is added even
    // when the cell is locked.
    QCOMPARE(m_bench->records, QStringList({"特殊字符", "特殊字符"}));
}

// The watcher is set up before the panel opens, because the panel is modal and the call returns
// only once it is closed. So act has to end with the panel's commit or cancel; if it does not,
// forced() reports that and the test fails.
void tst_ExcelLines::runInsertPanel(const std::function<void(YDKCellInsertImgWidget *)> &act)
{
    WhenShown panel(WhenShown::modalWith<YDKCellInsertImgWidget>(),
        [&](QWidget *modal) { act(modal->findChild<YDKCellInsertImgWidget *>()); });
    m_bench->edit->showInsertImageWidget();
    QVERIFY(panel.seen());
    QVERIFY2(!panel.forced(), "the panel stayed open after its answer");
}

// The fit code is not a plain sum of the two boxes: fit alone gives 1, fit with ratio 3, neither 4
// and ratio alone 0. The rows cover each combination, and the floating row covers the other call.
void tst_ExcelLines::insertPicture_data()
{
    QTest::addColumn<bool>("fit");
    QTest::addColumn<bool>("keepRatio");
    QTest::addColumn<bool>("floating");
    QTest::addColumn<int>("horizontal"); // 1-3, 0 leaves the default
    QTest::addColumn<int>("vertical");
    QTest::addColumn<int>("fitCode"); // -1: the floating call
    QTest::newRow("defaults") << true << false << false << 0 << 0 << 1;
    QTest::newRow("fit and ratio") << true << true << false << 1 << 3 << 3;
    QTest::newRow("neither") << false << false << false << 3 << 1 << 4;
    QTest::newRow("ratio alone") << false << true << false << 2 << 2 << 0;
    QTest::newRow("floating") << false << true << true << 3 << 3 << -1;
}

void tst_ExcelLines::insertPicture()
{
    QFETCH(bool, fit);
    QFETCH(bool, keepRatio);
    QFETCH(bool, floating);
    QFETCH(int, horizontal);
    QFETCH(int, vertical);
    QFETCH(int, fitCode);
    openPlain();
    m_bench->cell()->userSelect(3, 4, 3, 4);
    m_bench->cell()->clearCallLog();
    const QString file = pictureFile();
    runInsertPanel([&](YDKCellInsertImgWidget *panel) {
        QCOMPARE(panel->picturePath(), QString());
        QVERIFY(panel->findChild<QCheckBox *>(QStringLiteral("bit0CheckBox"))->isChecked());
        panel->setPicture(file);
        panel->findChild<QCheckBox *>(QStringLiteral("bit0CheckBox"))->setChecked(fit);
        panel->findChild<QCheckBox *>(QStringLiteral("bit1CheckBox"))->setChecked(keepRatio);
        panel->findChild<QCheckBox *>(QStringLiteral("bit2CheckBox"))->setChecked(floating);
        // The radio buttons are numbered from 0 and the codes from 1, so horizontal 3 checks hrb2.
        // A 0 leaves the panel's own choice untouched.
        if (horizontal)
            panel->findChild<QRadioButton *>(QStringLiteral("hrb%1").arg(horizontal - 1))->setChecked(true);
        if (vertical)
            panel->findChild<QRadioButton *>(QStringLiteral("vrb%1").arg(vertical - 1))->setChecked(true);
        for (QPushButton *b : panel->findChildren<QPushButton *>()) {
            if (b->text() == QStringLiteral("确定"))
                b->click();
        }
    });
    const QVector<CellControl::CallRecord> &log = m_bench->cell()->callLog();
    QCOMPARE(argsOf(log, "addimage(QString)"), QVariantList {file});
    // The table is new, so its first added picture has index 0. If nothing was added, -2 makes the
    // comparisons below fail.
    const int index = argsOf(log, "addimage(QString)").isEmpty() ? -2 : 0;
    if (fitCode < 0) {
        // A floating picture takes none of the fit or position settings: the row sets ratio and 3,
        // 3, and none of these appear in the arguments.
        QCOMPARE(argsOf(log, "setcellfloatimage(int,int,int,QString,int)"),
            QVariantList({3, 4, kSheet, QStringLiteral("a"), index}));
        QVERIFY(argsOf(log, "setcellimage(int,int,int,int,int,int,int)").isEmpty());
    } else {
        QCOMPARE(argsOf(log, "setcellimage(int,int,int,int,int,int,int)"),
            QVariantList({3, 4, kSheet, index, fitCode, horizontal ? horizontal : 2, vertical ? vertical : 2}));
        QCOMPARE(pictureAt(3, 4), index);
    }
}

void tst_ExcelLines::insertPictureWithoutFile()
{
    openPlain();
    m_bench->cell()->userSelect(3, 4, 3, 4);
    m_bench->edit->insertMark(1);
    // The cell starts with a mark so that there is something to lose; an empty cell would look the
    // same whether or not the commit had touched it.
    const int mark = pictureAt(3, 4);
    m_bench->cell()->clearCallLog();
    // A typed path is not a chosen file: "确定" calls nothing and the cell keeps its picture.
    runInsertPanel([&](YDKCellInsertImgWidget *panel) {
        panel->findChild<QLineEdit *>(QStringLiteral("imgPathLineEdit"))->setText(pictureFile());
        panel->doCommit();
    });
    QVERIFY(argsOf(m_bench->cell()->callLog(), "addimage(QString)").isEmpty());
    QVERIFY(argsOf(m_bench->cell()->callLog(), "setcellimage(int,int,int,int,int,int,int)").isEmpty());
    QCOMPARE(pictureAt(3, 4), mark);
    // Cancel: nothing either.
    runInsertPanel([](YDKCellInsertImgWidget *panel) { panel->doCancel(); });
    QVERIFY(argsOf(m_bench->cell()->callLog(), "addimage(QString)").isEmpty());
}

void tst_ExcelLines::insertPictureFileFrame()
{
    openPlain();
    const QString file = pictureFile();
    QString title, filter;
    QString chosen;
    runInsertPanel([&](YDKCellInsertImgWidget *panel) {
        // A second watcher inside the first, since the file chooser opens on top of the panel and
        // doPreviewFile returns only when it is done.
        WhenShown chooser(WhenShown::modalWith<QFileDialog>(), [&](QWidget *modal) {
            auto *frame = qobject_cast<YDKDialog *>(modal);
            auto *files = modal->findChild<QFileDialog *>();
            QVERIFY(frame);
            // Results are carried out through locals and compared after the panel has closed. A
            // wrong size leaves the title empty, which then fails against 743x599.
            title = frame->size() == QSize(743, 599) ? QStringLiteral("743x599") : QString();
            filter = files->nameFilters().join(QLatin1Char(';'));
            // What the dialog sends for the file the user picked.
            emit files->fileSelected(file);
        });
        panel->doPreviewFile();
        QVERIFY(chooser.seen());
        chosen = panel->picturePath();
        panel->doCancel();
    });
    QCOMPARE(title, QStringLiteral("743x599"));
    QCOMPARE(filter, QStringLiteral("Supported File Type(*.gif *.bmp *.jpg *.jpeg)"));
    QCOMPARE(chosen, file);
}

void tst_ExcelLines::insertPictureOnLockedCell()
{
    openPlain();
    call("SetCellInput(int, int, int, int)", {3, 4, kSheet, 5});
    m_bench->cell()->userSelect(3, 4, 3, 4);
    bool opened = false;
    // Showing a modal panel would block the test, so the timer is started first to close one if it
    // appears. Without it a failure would hang instead of being reported.
    QTimer::singleShot(50, this, [&] {
        if (QWidget *modal = QApplication::activeModalWidget()) {
            opened = true;
            modal->close();
        }
    });
    m_bench->edit->showInsertImageWidget();
    // Waits past the 50 ms so that the timer fires while the flag it writes to still exists; the
    // lambda holds it by reference.
    QTest::qWait(100);
    QVERIFY(!opened);
}

void tst_ExcelLines::tabWidgetDoubleClick_data()
{
    // Tab 0 is the template tab and tab 1 the table. A double click in the tab row asks to close
    // the current table, one on the page asks nothing, and the template tab gives no request even
    // from the bar.
    QTest::addColumn<QString>("where");
    QTest::addColumn<int>("current");
    QTest::addColumn<int>("requests");
    QTest::newRow("on the current tab") << "tab" << 1 << 1;
    QTest::newRow("on the bar beside the tabs") << "bar" << 1 << 1;
    QTest::newRow("on the page") << "page" << 1 << 0;
    QTest::newRow("template tab current") << "bar" << 0 << 0;
}

void tst_ExcelLines::tabWidgetDoubleClick()
{
    QFETCH(QString, where);
    QFETCH(int, current);
    QFETCH(int, requests);
    YDKTabWidget tabs;
    showTemplateAndTableTabs(tabs, current);
    QVERIFY(QTest::qWaitForWindowExposed(&tabs, 10000));
    // Attached after the tabs are built and shown, so it counts only what the double click causes.
    QSignalSpy spy(&tabs, &QTabWidget::tabCloseRequested);
    QTabBar *bar = tabs.tabBar();
    if (where == QLatin1String("tab")) {
        QTest::mouseDClick(bar, Qt::LeftButton, {}, bar->tabRect(current).center());
    } else if (where == QLatin1String("bar")) {
        // Beyond the last tab, still within the bar's row.
        const QPoint inBar(bar->geometry().right(), bar->geometry().center().y());
        QTest::mouseDClick(&tabs, Qt::LeftButton, {}, inBar);
    } else {
        QTest::mouseDClick(&tabs, Qt::LeftButton, {}, QPoint(200, 200));
    }
    QCOMPARE(spy.count(), requests);
    // The request must name the current tab. That matters most for the click beside the tabs,
    // which hits no tab of its own.
    for (const QList<QVariant> &args : spy)
        QCOMPARE(args.at(0).toInt(), current);
}

void tst_ExcelLines::noTabDoesNothing()
{
    m_bench->makeEdit();
    YDKExcelEdit *edit = m_bench->edit.get();
    // The ribbon exists but no table is open, so each command has to cope without a current
    // control. This loop triggers the style entry and the widget entries too, not just the sides.
    for (QAction *a : edit->drawLineMenu()->actions())
        a->trigger();
    edit->onFrameDrawLine();
    edit->onRefreshLine();
    edit->onSaveLine();
    edit->onCancel();
    // Valid marks run from 0 to 5; -1 and 6 add one step beyond each end.
    for (int mark = -1; mark <= 6; ++mark)
        edit->insertMark(mark);
    edit->deleteMark();
    edit->deletePicture();
    edit->toggleSlash();
    edit->showFormulaWizard();
    edit->insertEudcSymbol();
    edit->insertSpeChar(QStringLiteral("Φ"));
    edit->showInsertImageWidget();
    // No command may leave anything behind: no drawing view, no symbol popup, no open dialog and
    // no record.
    QVERIFY(!m_bench->container->drawView());
    QVERIFY(!m_bench->container->isDrawing());
    QVERIFY(!edit->specialCharPopup());
    QVERIFY(!QApplication::activeModalWidget());
    QVERIFY(m_bench->records.isEmpty());
}

QTEST_MAIN(tst_ExcelLines)
#include "tst_excellines.moc"
