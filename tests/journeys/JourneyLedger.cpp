/*
 * Drives the test ledger window with clicks and typed text, and reads the outcome back from its
 * widgets and model. openLedger yields the tab widget that showMaterial and addLedgerEntry work
 * on; showMaterial selects the tab an entry goes into and yields the view that choosePageMode,
 * checkLedgerRow and makeLedgerSummary take. addLedgerEntry and makeLedgerSummary lead into a
 * modal window, so both set up a ModalStep before their click, and its callback acts inside that
 * window. Where a function returns a text, an empty one means success.
 */
#include "JourneyLedger.h"

#include "JourneyCells.h"
#include "JourneyHands.h"
#include "JourneyWorld.h"
#include "NHLFTestAccount.h"
#include "RVNDateTimeEditEx.h"
#include "YDKMainWindow.h"
#include "YDKServerManager.h"
#include "YDKTestAccountEdit.h"
#include "YDKTestAccountEmptyAttontionWidget.h"
#include "YDKTestAccountModel.h"
#include "YDKTestAccountTabWidget.h"
#include "YDKTestAccountView.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QtTest>

#include <functional>

namespace journey {

namespace {

// The field a form row labels, as a person finds it next to its label.
QWidget *fieldOf(QWidget *root, const QString &label)
{
    // The label must match exactly, its colon included. Hidden fields are passed over, so a field
    // of an editor step that is not on show counts as absent. A row that spans both columns has no
    // label item, hence the null checks.
    for (QFormLayout *form : root->findChildren<QFormLayout *>()) {
        for (int row = 0; row < form->rowCount(); ++row) {
            QLayoutItem *labelItem = form->itemAt(row, QFormLayout::LabelRole);
            QLayoutItem *fieldItem = form->itemAt(row, QFormLayout::FieldRole);
            auto *shown = labelItem ? qobject_cast<QLabel *>(labelItem->widget()) : nullptr;
            if (shown && fieldItem && fieldItem->widget() && fieldItem->widget()->isVisible() && shown->text() == label)
                return fieldItem->widget();
        }
    }
    return nullptr;
}

// Works on a line edit or on the line edit inside an editable combo box. A missing field, a fixed
// combo box and any other widget all end as a null edit and give false. The text is compared after
// typing, so one that a validator or a length limit cut short also fails.
bool typeInto(QWidget *root, const QString &label, const QString &text)
{
    QWidget *field = fieldOf(root, label);
    if (auto *box = qobject_cast<QComboBox *>(field))
        field = box->isEditable() ? box->lineEdit() : nullptr;
    auto *edit = qobject_cast<QLineEdit *>(field);
    if (!edit || edit->isReadOnly() || !edit->isEnabled())
        return false;
    edit->selectAll();
    typeText(edit, text);
    return edit->text() == text;
}

// Runs inside the modal window, which the ModalStep's condition has already found to hold the
// editor. The order matters, because typeInto finds only visible fields: the step buttons have to
// bring up the completion fields before those are typed. The first failure returns at once and
// leaves the window open for addLedgerEntry to close.
QString fillEditor(QWidget *modal, const LedgerEntryInput &entry)
{
    auto *editor = modal->findChild<YDKTestAccountEdit *>();
    const auto step = [modal](const QString &text) { return click(visibleButton(modal, text)); };
    // Basic information: the fields a person must fill; the choices keep their first items.
    if (!typeInto(editor, QStringLiteral("代表部位:"), entry.part)
        || !typeInto(editor, QStringLiteral("试件编号:"), entry.specimenNo)
        || !typeInto(editor, QStringLiteral("代表数量:"), entry.quantity))
        return QStringLiteral("the basic step takes no typed text");
    // A null date skips the calendar and leaves the date the editor already shows.
    if (entry.makeDate.isValid()
        && !pickFieldDate(
            qobject_cast<RVNDateTimeEditEx *>(fieldOf(editor, QStringLiteral("制作日期:"))), entry.makeDate))
        return QStringLiteral("the making date's calendar did not take a click");
    JourneyWorld::shoot(modal, QStringLiteral("j5-ledger-entry"));
    // The || clicks the buttons strictly in this order and stops at the first that fails.
    if (!step(QStringLiteral("送养护")) || !step(QStringLiteral("养护完成")) || !step(QStringLiteral("送检完成")))
        return QStringLiteral("a step button is missing");
    if (!typeInto(editor, QStringLiteral("强度代表值:"), entry.strengthValue)
        || !typeInto(editor, QStringLiteral("报告编号:"), entry.reportNo)
        || !typeInto(editor, QStringLiteral("实际抗压强度(MPa):"), entry.actualStrength))
        return QStringLiteral("the completion step takes no typed text");
    if (!step(QStringLiteral("确定")))
        return QStringLiteral("the editor has no 确定");
    return QString();
}

} // namespace

YDKTestAccountTabWidget *openLedger(YDKMainWindow *window)
{
    if (!clickAction(window, QStringLiteral("试验台账")))
        return nullptr;
    QDeadlineTimer deadline(10000);
    // The subwindow is asked for again on every pass, since it may not exist yet just after the
    // click; qWait lets the events that build and show it run.
    while (!deadline.hasExpired()) {
        QMdiSubWindow *sub = window->testAccountSubWindow();
        auto *ledger = sub ? sub->findChild<YDKTestAccountTabWidget *>() : nullptr;
        if (ledger && ledger->isVisible())
            return ledger;
        QTest::qWait(20);
    }
    return nullptr;
}

YDKTestAccountView *showMaterial(YDKTestAccountTabWidget *ledger, const QString &material)
{
    // Any text other than "混凝土" selects tab 0, so "砂浆" gives 0 and so would a misspelt name.
    // addLedgerEntry relies on the same numbering.
    const int tab = material == QStringLiteral("混凝土") ? 1 : 0;
    QTabBar *bar = ledger->tabWidget()->tabBar();
    if (!click(bar, bar->tabRect(tab).center()))
        return nullptr;
    if (ledger->tabWidget()->currentIndex() != tab)
        return nullptr;
    return (tab == 1 ? ledger->concretePage() : ledger->mortarPage())->view();
}

bool choosePageMode(YDKTestAccountView *view, const QString &toolName)
{
    NHLFTestAccount *page = nullptr;
    // Climbs from the view to its nearest NHLFTestAccount ancestor, whose button group holds the
    // mode buttons.
    for (QWidget *up = view->parentWidget(); up && !page; up = up->parentWidget())
        page = qobject_cast<NHLFTestAccount *>(up);
    QAbstractButton *tool = nullptr;
    for (QAbstractButton *button : page ? page->buttonGroup()->buttons() : QList<QAbstractButton *>())
        tool = button->objectName() == toolName ? button : tool;
    if (!click(tool))
        return false;
    // The group's button ids double as page mode numbers, so the view has to report the id of the
    // clicked button.
    return view->pageMode() == page->buttonGroup()->id(tool);
}

QString addLedgerEntry(YDKTestAccountTabWidget *ledger, const LedgerEntryInput &entry)
{
    const int tab = ledger->tabWidget()->currentIndex();
    YDKTestAccountEmptyAttontionWidget *hint = tab == 1 ? ledger->concreteHint() : ledger->mortarHint();
    NHLFTestAccount *page = tab == 1 ? ledger->concretePage() : ledger->mortarPage();
    // An empty ledger offers its one button (a picture of "新建台账"); a filled one its toolbar.
    QPushButton *create = nullptr;
    if (hint->isVisible()) {
        // Without an early exit, the last visible button is the one kept.
        for (QPushButton *button : hint->findChildren<QPushButton *>())
            create = button->isVisible() ? button : create;
    } else {
        create = page->view()->button(QStringLiteral("addNewTest"));
    }
    if (!create || !create->isVisible())
        return QStringLiteral("no button to create an entry with");
    // Set up before the click, because the modal window may run its own event loop inside it and
    // the code after the click would then come too late to fill the editor. Capturing entry by
    // reference is enough, as the step ends with this call.
    ModalStep editor([](QWidget *modal) { return modal->findChild<YDKTestAccountEdit *>() != nullptr; },
        [&entry](QWidget *modal) { return fillEditor(modal, entry); });
    if (!click(create))
        return QStringLiteral("the button to create an entry with cannot be clicked");
    QDeadlineTimer deadline(20000);
    while (!editor.done() && !deadline.hasExpired())
        QTest::qWait(20);
    // taken() tells a window that was found but not finished from one that never appeared.
    if (!editor.done())
        return editor.taken() ? QStringLiteral("the entry editor's steps did not end")
                              : QStringLiteral("the entry editor did not open");
    if (!editor.error().isEmpty()) {
        // A failed step leaves the editor open; closing it keeps it from blocking whatever the
        // journey does next.
        if (QWidget *modal = QApplication::activeModalWidget())
            modal->close();
        return editor.error();
    }
    // The wait for closing shares the 20 seconds of the steps: if they took 15, 5 remain.
    while (QApplication::activeModalWidget() && !deadline.hasExpired())
        QTest::qWait(20);
    return QApplication::activeModalWidget() ? QStringLiteral("the entry editor stays open") : QString();
}

int ledgerRow(const QAbstractItemModel *ledger, const QString &specimenNo)
{
    // The search begins at row 1, so row 0 is never matched. A null model gives -1, and of several
    // equal specimen numbers the first row wins.
    for (int row = 1; ledger && row < ledger->rowCount(); ++row) {
        if (ledger->index(row, SpecimenNo).data().toString() == specimenNo)
            return row;
    }
    return -1;
}

bool checkLedgerRow(YDKTestAccountView *view, int row)
{
    QTableView *table = view->tableView();
    const QModelIndex box = table->model()->index(row, Check);
    // Scrolling comes first, because visualRect is in viewport coordinates and a cell out of sight
    // would put the click outside the viewport.
    table->scrollTo(box);
    if (!click(table->viewport(), table->visualRect(box).center()))
        return false;
    return box.data(Selected).toInt() == 1;
}

QString makeLedgerSummary(YDKTestAccountView *view, const QString &name)
{
    QPushButton *count = view->button(QStringLiteral("countTest"));
    if (!count || !count->isVisible())
        return QStringLiteral("the ledger shows no summary button");
    ModalStep preview([](QWidget *modal) { return modal->objectName() == QLatin1String("YDKCountDisplay"); },
        [&name](QWidget *modal) {
            QLineEdit *edit = nullptr;
            // The last visible line edit is taken as the name field.
            for (QLineEdit *candidate : modal->findChildren<QLineEdit *>())
                edit = candidate->isVisible() ? candidate : edit;
            if (!edit)
                return QStringLiteral("the preview has no name field");
            typeText(edit, name);
            JourneyWorld::shoot(modal, QStringLiteral("j5-ledger-summary"));
            QAbstractButton *ok = visibleButton(modal, QStringLiteral("确定"));
            if (!ok)
                return QStringLiteral("the preview has no 确定");
            click(ok);
            return QString();
        });
    if (!click(count))
        return QStringLiteral("the summary button cannot be clicked");
    // The preview's loop runs inside the click; its table is asked for once it has closed.
    QDeadlineTimer deadline(20000);
    // done() stays false if no window with the expected object name was handled, which is reported
    // apart from an error inside the preview.
    while (!preview.done() && !deadline.hasExpired())
        QTest::qWait(20);
    return preview.done() ? preview.error() : QStringLiteral("no summary preview opened");
}

} // namespace journey
