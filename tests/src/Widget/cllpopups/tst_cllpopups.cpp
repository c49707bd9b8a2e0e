// The pop-ups of a double click on a table: the numbering dialog of the number cell (answered
// through the controller's dialog seam) and the calendar of a date cell, and what they write.
#include "CllTestTable.h"
#include "ProgramFolder.h"
#include "ProjTreeRole.h"
#include "YDKCustomComboBox.h"
#include "YDKDateWidget.h"
#include "YDKDialog.h"
#include "YDKExcelNumWidget.h"
#include "YDKProject.h"
#include "YDKProjectData.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScreen>
#include <QSpinBox>
#include <QTableView>
#include <QTemporaryDir>
#include <QTreeWidgetItem>
#include <QtTest>
#include <memory>

using namespace clltest;

namespace {

// Number cell (5, 3) with the given type, date cells (2, 4) and (5, 3).
QByteArray popupConfig(int numberType)
{
    // y is the column and x the row. Cell (5, 3) is listed both as number cell and as date cell,
    // which lets whatOpens() check which of the two wins; the type fills %1.
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<config>\n"
                          "<number y=\"5\" x=\"3\" type=\"%1\"/>\n"
                          "<date><signDate y=\"2\" x=\"4\"/><checkDate y=\"5\" x=\"3\"/></date>\n</config>\n")
        .arg(numberType)
        .toUtf8();
}

// Two divisions with three and one sub-divisions, in the service's file form.
const QByteArray kDivisionFile = R"({"state":"200","data":[
 {"id":1,"flood_type":"0","jyp_name":"地基与基础"},
 {"id":2,"flood_type":"0","jyp_name":"主体结构"},
 {"id":11,"flood_type":"1","jyp_pid":1,"jyp_name":"地基"},
 {"id":12,"flood_type":"1","jyp_pid":1,"jyp_name":"基础"},
 {"id":13,"flood_type":"1","jyp_pid":1,"jyp_name":"基坑支护"},
 {"id":21,"flood_type":"1","jyp_pid":2,"jyp_name":"混凝土结构"}]})";

// Finds calendars as top-level windows, hidden ones included, so one that is closed but not yet
// deleted still counts. The list is empty when none was opened.
QList<YDKDateWidget *> openCalendars()
{
    QList<YDKDateWidget *> found;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *calendar = qobject_cast<YDKDateWidget *>(w))
            found << calendar;
    return found;
}

} // namespace

// Each test opens a table, emits or simulates a double click and checks the cell text afterwards.
// The numbering dialog is answered by a runner function set on the controller class, or, where no
// runner is set, by key and mouse events sent to the modal dialog. Tests that need divisions or a
// prefix call makeProject() and then openWithProject(); the others use openTable() without a
// project of their own.
class tst_CllPopups : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    // Qt Test runs this after every data row, also after a failed one, so no row inherits a
    // runner, calendar or project.
    void cleanup();

    void numberText_data();
    void numberText();
    void prefixField_data();
    void prefixField();
    void whatOpens_data();
    void whatOpens();
    void cancelWritesNothing();
    void numberDialogConfirmsOnReturn();
    void numberDialogKeysAfterItsLists_data();
    void numberDialogKeysAfterItsLists();
    void calendarKeys_data();
    void calendarKeys();
    void dateText_data();
    void dateText();
    void calendarBesideTheCell_data();
    void calendarBesideTheCell();

private:
    // A project of the region whose tree holds table "t1" made from template "tpl", the
    // template's item below a folder tagged tag with the text folderText.
    void makeProject(int region, const QString &tag, const QString &folderText);
    Table openWithProject(const QByteArray &configBytes);

    // Lives for the whole run; makeProject() writes the division file anew for each row.
    QTemporaryDir m_dir;
    std::unique_ptr<YDKProject> m_project;
    std::unique_ptr<QTreeWidgetItem> m_root;
    // Holds bare pointers to items owned by m_root, and the project is given its address.
    // cleanup() therefore lets go of the project first, then the map, then the tree.
    YDKProjectTreeItems m_items;
};

void tst_CllPopups::initTestCase()
{
    QVERIFY(m_dir.isValid());
    platform::setProgramFolderOverride(m_dir.path());
    // Tables are created by the control's class id, so it must be registered before the first test
    // opens one.
    CellControl::registerControl();
}

void tst_CllPopups::cleanup()
{
    // The runners are static state and capture locals of the test by reference, so they must not
    // outlive it. With none set, the controller runs the dialog modally itself.
    YDKCllWidget::setNumberDialogRunner(nullptr);
    // Calendars are separate windows; one that a test leaves open would be counted by the next
    // row's openCalendars().
    qDeleteAll(openCalendars());
    m_project.reset();
    m_items.clear();
    m_root.reset();
}

// Creates the project, its division file and a tree of root, folder, group, template and table.
// The fixed ids matter: "t1" is the table id that openWithProject() hands to the controller, and
// "tpl" links the table to its template.
void tst_CllPopups::makeProject(int region, const QString &tag, const QString &folderText)
{
    YDKProjectInfo info;
    info.location = region;
    info.userId = QStringLiteral("u1");
    info.proId = QStringLiteral("p1");
    m_project = std::make_unique<YDKProject>(info);
    const QString path = m_project->projectData()->divisionTreeFilePath();
    QVERIFY(QDir().mkpath(QFileInfo(path).path()));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(kDivisionFile);
    file.close();

    m_root = std::make_unique<QTreeWidgetItem>(QStringList {QStringLiteral("根")});
    auto *folder = new QTreeWidgetItem(m_root.get(), QStringList {folderText});
    folder->setData(0, SearchTagRole, tag);
    // This extra level makes the tagged folder the template's grandparent, so the tag has to be
    // looked for further up than the direct parent.
    auto *group = new QTreeWidgetItem(folder, QStringList {QStringLiteral("分组")});
    auto *templateItem = new QTreeWidgetItem(group, QStringList {QStringLiteral("模板")});
    templateItem->setData(0, TemplateIdRole, QStringLiteral("tpl"));
    templateItem->setData(0, IsTableRole, false);
    auto *table = new QTreeWidgetItem(templateItem, QStringList {QStringLiteral("表")});
    table->setData(0, TemplateIdRole, QStringLiteral("tpl"));
    // The template item has the same template id, so this flag is the difference between the two.
    table->setData(0, IsTableRole, true);
    m_items.insert(QStringLiteral("tpl-node"), templateItem);
    m_items.insert(QStringLiteral("t1"), table);
    m_project->projectData()->setProjectTreeItems(&m_items);
}

// The workbook is loaded before the controller is created and initialised on it. Returning the
// Table moves its owning pointers but not the objects, so the controller's pointer to the control
// stays good.
Table tst_CllPopups::openWithProject(const QByteArray &configBytes)
{
    Table t;
    t.control = std::make_unique<QAxWidget>(QString::fromLatin1(CellControl::ClassId));
    t.cell()->setWorkbook(workbook(8, 8, 1));
    t.controller = std::make_unique<YDKCllWidget>(
        m_project.get(), QStringLiteral("t1"), t.control.get(), configBytes, QStringLiteral("表"));
    t.controller->init();
    return t;
}

// The text is the division number, the sub-division's place in its list counted from one, and the
// sequence in three digits. Index 2 under 01 thus gives 03, and 7 gives 007. Parts not chosen stay
// empty but keep their hyphens, and the sequence box holds 150 down to 99.
void tst_CllPopups::numberText_data()
{
    QTest::addColumn<QString>("division"); // empty: none chosen
    QTest::addColumn<int>("subdivision"); // index in its box, -1 for none
    QTest::addColumn<int>("sequence");
    QTest::addColumn<QString>("text");
    QTest::newRow("division, sub-division, 7") << "01地基与基础" << 2 << 7 << "01-03-007";
    QTest::newRow("nothing chosen") << "" << -1 << 1 << "--001";
    QTest::newRow("99 is the top") << "02主体结构" << 0 << 150 << "02-01-099";
}

void tst_CllPopups::numberText()
{
    QFETCH(QString, division);
    QFETCH(int, subdivision);
    QFETCH(int, sequence);
    QFETCH(QString, text);
    makeProject(5, QStringLiteral("SGCL"), QStringLiteral("P"));
    Table t = openWithProject(popupConfig(1));
    int runs = 0;
    // Stands in for running the dialog: fills the widget, presses OK through its slot and returns
    // 1 as the accepted result. The division goes first, since the sub-division index refers to
    // the list that belongs to it.
    YDKCllWidget::setNumberDialogRunner([&](YDKDialog *, YDKExcelNumWidget *widget) {
        ++runs;
        if (!division.isEmpty())
            widget->divisionBox()->setCurrentText(division);
        widget->subdivisionBox()->setCurrentIndex(subdivision);
        widget->sequenceBox()->setValue(sequence);
        widget->onOkBtnClick();
        return 1;
    });
    emit t.control->MouseDClick(5, 3);
    // The signal is handled before emit returns, so the run count and the cell can be checked
    // right away.
    QCOMPARE(runs, 1);
    QCOMPARE(t.text(5, 3), text);
    // The write also sets the cell's number format, to the same value as a picked date does in
    // dateText().
    QCOMPARE(t.at(5, 3).format.numType, 7);
}

// The field needs both region 31 and an ancestor tagged exactly SGCL. The second row fails on the
// tag, the third on the region, and both then write the number without its prefix part.
void tst_CllPopups::prefixField_data()
{
    QTest::addColumn<int>("region");
    QTest::addColumn<QString>("tag");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<QString>("text");
    QTest::newRow("region 31, SGCL ancestor") << 31 << "SGCL" << true << "01-03-P-007";
    QTest::newRow("region 31, other tag") << 31 << "SGCLX" << false << "01-03-007";
    QTest::newRow("other region, SGCL ancestor") << 11 << "SGCL" << false << "01-03-007";
}

void tst_CllPopups::prefixField()
{
    QFETCH(int, region);
    QFETCH(QString, tag);
    QFETCH(bool, shown);
    QFETCH(QString, text);
    makeProject(region, tag, QStringLiteral("P"));
    Table t = openWithProject(popupConfig(1));
    YDKCllWidget::setNumberDialogRunner([&](YDKDialog *, YDKExcelNumWidget *widget) {
        // A failing QCOMPARE leaves through a bare return, which a lambda returning int does not
        // allow; the inner void lambda takes it.
        [&] {
            // The dialog is never shown here, so isVisible() would be false in every row.
            // isHidden() tells whether the field itself was hidden.
            QCOMPARE(!widget->prefixField()->isHidden(), shown);
            QCOMPARE(widget->width(), shown ? 560 : 480);
        }();
        widget->divisionBox()->setCurrentText(QStringLiteral("01地基与基础"));
        widget->subdivisionBox()->setCurrentIndex(2);
        widget->sequenceBox()->setValue(7);
        // The P in the expected text comes from the folder's text given to makeProject(), whatever
        // stands in this field.
        widget->prefixField()->setText(QStringLiteral("typed")); // not used
        widget->onOkBtnClick();
        return 1;
    });
    emit t.control->MouseDClick(5, 3);
    QCOMPARE(t.text(5, 3), text);
}

// A number cell wins over a date cell at the same place, unless its type is 0: then the calendar
// opens instead. Each click opens one pop-up at most.
void tst_CllPopups::whatOpens_data()
{
    QTest::addColumn<int>("numberType");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("dialogs");
    QTest::addColumn<int>("calendars");
    QTest::newRow("number and date cell: numbering only") << 1 << 5 << 3 << 1 << 0;
    QTest::newRow("type-0 number cell that is a date cell") << 0 << 5 << 3 << 0 << 1;
    QTest::newRow("date cell") << 1 << 2 << 4 << 0 << 1;
    QTest::newRow("plain cell") << 1 << 3 << 3 << 0 << 0;
    // The date cell (2, 4) and the number cell (5, 3) are merged blocks, as form fields are.
    QTest::newRow("inside the merged date cell") << 1 << 4 << 4 << 0 << 1;
    // Column 6 is the second half of the block that starts at (5, 3), so the click counts as one
    // on the number cell. The next row clicks one row below the date block and must open nothing.
    QTest::newRow("inside the merged number cell") << 1 << 6 << 3 << 1 << 0;
    QTest::newRow("beside the merged date cell") << 1 << 4 << 5 << 0 << 0;
}

void tst_CllPopups::whatOpens()
{
    QFETCH(int, numberType);
    QFETCH(int, column);
    QFETCH(int, row);
    QFETCH(int, dialogs);
    QFETCH(int, calendars);
    CellWorkbook book = workbook(8, 8, 1);
    // The ranges are left, top, right, bottom: columns 2 to 4 of row 4, and columns 5 to 6 of row
    // 3.
    book.sheets[0].merges << CellRange {2, 4, 4, 4} << CellRange {5, 3, 6, 3};
    Table t = openTable(book, popupConfig(numberType));
    int runs = 0;
    // Counts the run, then answers 0 as if cancelled, so that nothing is written.
    YDKCllWidget::setNumberDialogRunner([&](YDKDialog *, YDKExcelNumWidget *) { return ++runs, 0; });
    // The user's double click: the program's handler answers whether it took it, and the
    // control opens its own editor only where nothing else opened.
    const bool edits = t.cell()->userDoubleClick(column, row);
    QCOMPARE(runs, dialogs);
    QCOMPARE(openCalendars().size(), calendars);
    // The control's own editor may open only when neither count is expected. A date cell gives 0 +
    // 1, so edits must be false; the plain cell gives 0 + 0, so it must be true.
    QCOMPARE(edits, dialogs + calendars == 0);
}

void tst_CllPopups::cancelWritesNothing()
{
    Table t = openTable(workbook(8, 8, 1), popupConfig(1));
    // The dialog is not executed; its cancel slot sets the result, which is handed back just as
    // exec() would return it.
    YDKCllWidget::setNumberDialogRunner([&](YDKDialog *dialog, YDKExcelNumWidget *widget) {
        widget->onCancelBtnClick();
        return dialog->result();
    });
    emit t.control->MouseDClick(5, 3);
    QCOMPARE(t.text(5, 3), QString());
}

void tst_CllPopups::numberDialogConfirmsOnReturn()
{
    makeProject(5, QStringLiteral("SGCL"), QStringLiteral("P"));
    Table t = openWithProject(popupConfig(1));
    // Queued before the double click, because the emit below blocks until the dialog closes. The
    // timer fires in the dialog's own event loop, where it is the active modal widget.
    QTimer::singleShot(0, [] {
        QWidget *dialog = QApplication::activeModalWidget();
        QVERIFY(dialog);
        QTimer::singleShot(10000, dialog, [dialog] { dialog->close(); }); // fails, never hangs
        auto *sequence = dialog->findChild<QSpinBox *>();
        QVERIFY(sequence);
        // The sequence starts at 1, so six steps up make 7. No division or sub-division is chosen,
        // hence "--007".
        for (int i = 1; i < 7; ++i)
            QTest::keyClick(sequence, Qt::Key_Up);
        QTest::keyClick(sequence, Qt::Key_Return);
    });
    emit t.control->MouseDClick(5, 3); // the real dialog, run modally
    QCOMPARE(t.text(5, 3), QStringLiteral("--007"));
}

// Picking a division also selects its first sub-division, so the mouse rows, which pick just
// division 02, expect 02-01. In the key rows Down moves on from that first entry to the second,
// giving 01-02. Esc must leave the cell empty despite the picks.
void tst_CllPopups::numberDialogKeysAfterItsLists_data()
{
    QTest::addColumn<QString>("road"); // how the lists are used
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("text"); // the number cell afterwards
    QTest::newRow("Return after a mouse pick") << "mouse" << int(Qt::Key_Return) << "02-01-001";
    QTest::newRow("Enter after a mouse pick") << "mouse" << int(Qt::Key_Enter) << "02-01-001";
    QTest::newRow("Esc after a mouse pick") << "mouse" << int(Qt::Key_Escape) << "";
    QTest::newRow("Return after picks by keys in both lists") << "keys" << int(Qt::Key_Return) << "01-02-001";
    QTest::newRow("Esc after picks by keys in both lists") << "keys" << int(Qt::Key_Escape) << "";
}

// The dialog run modally, its lists used as a person uses them (the mouse on the division list's
// arrow and item; F4, Down and Return on both lists), then Return or Esc pressed where the focus
// was left: the dialog answers at once.
void tst_CllPopups::numberDialogKeysAfterItsLists()
{
    QFETCH(QString, road);
    QFETCH(int, key);
    QFETCH(QString, text);
    makeProject(5, QStringLiteral("SGCL"), QStringLiteral("P"));
    Table t = openWithProject(popupConfig(1));
    // Stays false if a check inside the timer's lambda fails, since that only leaves the lambda.
    // The QVERIFY2 at the end then fails the test as well.
    bool answered = false;
    QString picked;
    QTimer::singleShot(0, [&] {
        QWidget *dialog = QApplication::activeModalWidget();
        QVERIFY(dialog);
        QTimer::singleShot(10000, dialog, [dialog] { dialog->close(); }); // fails, never hangs
        auto *widget = dialog->findChild<YDKExcelNumWidget *>();
        QVERIFY(widget);
        YDKCustomComboBox *division = widget->divisionBox();
        YDKCustomComboBox *subdivision = widget->subdivisionBox();
        // The box used last, to which the final key is sent: the division box after the mouse, the
        // sub-division box after the keys.
        QWidget *last = division;
        if (road == QLatin1String("mouse")) {
            // Six pixels in from the right edge is on the arrow. The list may take some event loop
            // turns to appear, so its visibility is polled.
            QTest::mouseClick(division, Qt::LeftButton, {}, QPoint(division->width() - 6, division->height() / 2));
            QTRY_VERIFY_WITH_TIMEOUT(division->view()->isVisible(), 10000);
            QAbstractItemView *list = division->view();
            // Looked up by text, so the test does not depend on where the item stands in the list;
            // -1 means it is not there.
            const int row = division->findText(QStringLiteral("02主体结构"));
            QVERIFY(row >= 0);
            const QPoint item = list->visualRect(list->model()->index(row, 0)).center();
            // The list follows the pointer.
            QMouseEvent move(QEvent::MouseMove, item, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
            // visualRect() gives viewport coordinates, so both the move and the click go to the
            // viewport rather than to the view.
            QApplication::sendEvent(list->viewport(), &move);
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, item);
            QTRY_VERIFY_WITH_TIMEOUT(!division->view()->isVisible(), 10000);
        } else {
            // Division before sub-division, since the second list belongs to the division picked
            // in the first.
            for (YDKCustomComboBox *box : {division, subdivision}) {
                box->setFocus(Qt::TabFocusReason);
                QTest::keyClick(box, Qt::Key_F4);
                QTRY_VERIFY_WITH_TIMEOUT(box->view()->isVisible(), 10000);
                QTest::keyClick(box->view(), Qt::Key_Down);
                QTest::keyClick(box->view(), Qt::Key_Return);
                // The list must be gone before the next step, so that the following keys meet the
                // box and not an open list.
                QTRY_VERIFY_WITH_TIMEOUT(!box->view()->isVisible(), 10000);
                last = box;
            }
        }
        // Used just for the failure message below.
        picked = division->currentText() + QLatin1Char('/') + subdivision->currentText();
        QTest::keyClick(last, Qt::Key(key));
        // Read straight after the key, without waiting: one key press has to close the dialog, not
        // merely a list or the focus.
        answered = !dialog->isVisible();
    });
    emit t.control->MouseDClick(5, 3); // the real dialog, run modally
    QVERIFY2(answered, qPrintable(QStringLiteral("the dialog stays open after %1").arg(picked)));
    QCOMPARE(t.text(5, 3), text);
}

void tst_CllPopups::calendarKeys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("picks");
    QTest::newRow("Return picks the focused date") << int(Qt::Key_Return) << true;
    QTest::newRow("Enter picks the focused date") << int(Qt::Key_Enter) << true;
    QTest::newRow("Space picks, no typed-date entry") << int(Qt::Key_Space) << true;
    QTest::newRow("Esc closes, writing nothing") << int(Qt::Key_Escape) << false;
}

// Moves one day on from the calendar's initial date with the keyboard, then confirms or cancels.
void tst_CllPopups::calendarKeys()
{
    QFETCH(int, key);
    QFETCH(bool, picks);
    Table t = openTable(workbook(8, 8, 1), popupConfig(1));
    // Text to recognise afterwards: Esc must leave it as it is, and a pick must replace it.
    t.setText(2, 4, 0, QStringLiteral("年月日"));
    t.control->dynamicCall("MoveToCell(int, int)", 2, 4);
    emit t.control->MouseDClick(2, 4);
    const QList<YDKDateWidget *> calendars = openCalendars();
    QCOMPARE(calendars.size(), 1);
    // Becomes null when the calendar is deleted, which the last check waits for.
    QPointer<YDKDateWidget> calendar = calendars.first();
    auto *grid = calendar->findChild<QTableView *>();
    QVERIFY(grid);
    // Read from the calendar instead of assuming today. addDays() also carries over month ends:
    // from 31 January the expected text has 2月 and 1日, without leading zeros.
    const QDate start = calendar->selectedDate();
    QTest::keyClick(grid, Qt::Key_Right); // the next day
    QTest::keyClick(grid, Qt::Key(key));
    const QDate next = start.addDays(1);
    QCOMPARE(t.text(2, 4),
        picks ? QStringLiteral(" %1年 %2月 %3日").arg(next.year()).arg(next.month()).arg(next.day())
              : QStringLiteral("年月日"));
    QTRY_VERIFY_WITH_TIMEOUT(!calendar, 10000); // closed and deleted
}

// Text that has 年 and a later 日, with any 月 between them, counts as a date: everything up to and
// including 日 is replaced and the rest kept, so " 签字" survives. A missing 月 does no harm. When the
// parts are absent or out of order, the new date is put in front of the old text: "月年" becomes the
// date followed by "月年".
void tst_CllPopups::dateText_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    const QString jan5 = QStringLiteral(" 2021年 1月 5日");
    QTest::newRow("empty") << "" << jan5;
    QTest::newRow("bare 年月日") << "年月日" << jan5;
    QTest::newRow("re-date keeps the tail") << " 2019年 12月 31日 签字" << jan5 + QStringLiteral(" 签字");
    QTest::newRow("unpadded date") << "2020年3月4日" << jan5;
    QTest::newRow("month missing") << "2020年 4日" << jan5;
    QTest::newRow("text without parts") << "见附件" << QStringLiteral(" 2021年 1月 5日见附件");
    QTest::newRow("月 before 年: no parts") << "月年" << jan5 + QStringLiteral("月年");
    QTest::newRow("日 before 月: no parts") << "2020年日月" << jan5 + QStringLiteral("2020年日月");
}

void tst_CllPopups::dateText()
{
    QFETCH(QString, before);
    QFETCH(QString, after);
    Table t = openTable(workbook(8, 8, 1), popupConfig(1));
    t.setText(2, 4, 0, before);
    t.control->dynamicCall("MoveToCell(int, int)", 2, 4);
    emit t.control->MouseDClick(2, 4);
    const QList<YDKDateWidget *> calendars = openCalendars();
    QCOMPARE(calendars.size(), 1);
    QPointer<YDKDateWidget> calendar = calendars.first();
    // Emits the pick directly with a fixed date, so the expected text does not depend on the
    // current day.
    emit calendar->clicked(QDate(2021, 1, 5));
    QCOMPARE(t.text(2, 4), after);
    QCOMPARE(t.at(2, 4).format.numType, 7);
    // The deletion comes through the event loop, so it is polled for rather than checked at once.
    QTRY_VERIFY_WITH_TIMEOUT(!calendar, 10000); // closed and deleted
}

void tst_CllPopups::calendarBesideTheCell_data()
{
    // Where the table's window stands on the screen, as fractions of the free room.
    QTest::addColumn<QPointF>("at");
    QTest::newRow("top left") << QPointF(0, 0);
    QTest::newRow("middle") << QPointF(0.5, 0.5);
    QTest::newRow("bottom: above the cell") << QPointF(0.2, 1);
    QTest::newRow("right edge") << QPointF(1, 0.3);
    QTest::newRow("bottom right corner") << QPointF(1, 1);
}

// Puts the table's window at several places on the screen and checks that the calendar lies fully
// on the screen, directly above or below the cell, and shares some width with it.
void tst_CllPopups::calendarBesideTheCell()
{
    QFETCH(QPointF, at);
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    Table t = openTable(workbook(8, 8, 1), popupConfig(1));
    QWidget *window = t.control.get();
    window->resize(300, 200);
    // The free room is the screen's available size less the window's. With 1920 pixels available
    // and a window 300 wide, 0.5 gives 810 from the left and 1 gives 1620, flush with the right
    // edge.
    window->move(available.x() + int((available.width() - window->width()) * at.x()),
        available.y() + int((available.height() - window->height()) * at.y()));
    window->show();
    // Global positions are compared below, so the window has to be on the screen first.
    QVERIFY(QTest::qWaitForWindowExposed(window, 10000));

    emit t.control->MouseDClick(2, 4);
    const QList<YDKDateWidget *> calendars = openCalendars();
    QCOMPARE(calendars.size(), 1);
    // Entries 2 to 5 are output slots: dynamicCall() writes the cell's left, top, right and bottom
    // back into this list, in the control's coordinates.
    QList<QVariant> args {2, 4, 0, 0, 0, 0, true, true};
    QVERIFY(t.control->dynamicCall("GetCellRect(int,int,int&,int&,int&,int&,bool,bool)", args).toInt() >= 0);
    const QPoint cellTopLeft = window->mapToGlobal(QPoint(args.at(2).toInt(), args.at(3).toInt()));
    // The control's right and bottom lie one past the cell, whereas QRect built from two points
    // includes its second point. A right edge of 120 therefore becomes 119.
    const QRect cell(cellTopLeft, window->mapToGlobal(QPoint(args.at(4).toInt(), args.at(5).toInt())) - QPoint(1, 1));
    const QRect popup(calendars.first()->pos(), calendars.first()->size());
    QVERIFY2(available.contains(popup), qPrintable(QStringLiteral("calendar off the screen")));
    // QRect::bottom() is the last row inside, so touching means a difference of one. For a cell on
    // rows 100 to 119 the calendar starts at 120 or ends at 99.
    const bool below = popup.top() == cell.bottom() + 1;
    const bool above = popup.bottom() == cell.top() - 1;
    QVERIFY2(below || above, qPrintable(QStringLiteral("calendar not against the cell")));
    // Near the right edge the calendar may be shifted sideways to fit, so only an overlap with the
    // cell's columns is required, not equal left edges.
    QVERIFY(popup.left() <= cell.right() && popup.right() >= cell.left());
}

QTEST_MAIN(tst_CllPopups)
#include "tst_cllpopups.moc"
