// What a journey's hands and eyes do in the program's windows: answer the windows that open,
// type as an input method does, click ribbon commands, open and close tables, type into cells;
// and read back what a person would check: sheet texts, table files, printed PDFs.
#pragma once

#include "JourneyBoxes.h"

#include <QPoint>
#include <QString>
#include <QStringList>

#include <functional>

class QAbstractButton;
class QAxWidget;
class QComboBox;
class QLineEdit;
class QTreeView;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;
class YDKConstructionLogDlg;
class YDKFindWidget;
class YDKMainWindow;
class YDKProject;

namespace journey {

// Clicks the widget as a person does: through its window, at `at` in the widget (its centre
// when null). False, with the reason written out, when the widget is hidden or disabled, its
// window is not shown or another window is modal, or another widget covers that point.
bool click(QWidget *widget, QPoint at = QPoint(), Qt::MouseButton button = Qt::LeftButton);
// Makes the widget's window the active one, as a click into it does, and runs everything pending
// (due timers, the view following paper's row heights): the screen a person aims at.
void bringForward(QWidget *widget);
// Two quick clicks at the same point, as above.
bool doubleClick(QWidget *widget, QPoint at = QPoint());

// Opens a menu with `open` (a click that shows it) and chooses its entry of that text with a
// click; false, with the reason written out, when no menu with such an enabled entry shows.
bool chooseMenuEntry(const std::function<bool()> &open, const QString &entry);
// The same for the widget's context menu, opened with a right click at `at`.
bool chooseFromContextMenu(QWidget *widget, QPoint at, const QString &entry);

// Chooses the entry at `path` (top level first) in the tree as a person does: a double click
// opens a closed parent, a click chooses the last; false, with the reason written out, when an
// entry is missing or cannot be clicked.
bool chooseInTree(QTreeView *tree, const QStringList &path);
// The visible sub-item buttons ("breakdown") below root, by the whole name each stands for (its
// tool tip), in their order.
QList<QAbstractButton *> subItemButtons(QWidget *root);

// The shown, enabled button below root whose text, blanks around it left out, is `text`; null
// when there is none.
QAbstractButton *visibleButton(QWidget *root, const QString &text);
// The visible line edits below root, top to bottom (a find text above its replacement).
QList<QLineEdit *> visibleLineEditsTopDown(QWidget *root);

// Opens the combo box's list with a click on its arrow and clicks the entry of that text; false,
// with the reason written out, when the list does not show or offers no such entry.
bool chooseInComboBox(QComboBox *box, const QString &text);

// Types text as a person with an input method does: the method commits the finished text.
void typeText(QWidget *widget, const QString &text);
// Names the table in the new-table window (modal) as a person does: its first visible name cell
// edited in place, the name typed and confirmed with Enter; true when the cell holds the name.
bool nameNewTable(QWidget *modal, const QString &name);
// Types text key by key into whatever has the keyboard focus, as a keyboard delivers each
// character (a key press carrying it, then the release).
void typeKeys(const QString &text);
// Presses the key on whatever has the keyboard focus; false, written out, when nothing has it.
bool pressKey(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

// Clicks the button of the window's action with this text, as a person clicks it on the ribbon,
// choosing its ribbon page first when another page is shown; false, with the reason written
// out, when no visible, enabled button carries such an action.
bool clickAction(QWidget *window, const QString &text);

// Opens 查找替换 from the ribbon and chooses 工程内容, the project's contents; the find window, or
// null, with the reason written out, when it does not show within 10 s or offers no such choice.
YDKFindWidget *openContentSearch(QWidget *window);

// Every non-empty text of the control's first sheet.
QStringList sheetTexts(QAxWidget *control);

QAxWidget *visibleControl(QWidget *parent);

QTreeWidgetItem *tableItemOf(QTreeWidget *tree, const QString &templateId);

// Opens the construction log with the ribbon's "施工日志" as a person does and waits until its
// sheet shows; the log's window, or null.
YDKConstructionLogDlg *openConstructionLog(YDKMainWindow *window);
// Leaves the construction log with its 返回 button and waits for the project page, laid out;
// false when it does not show.
bool leaveConstructionLog(YDKMainWindow *window, YDKConstructionLogDlg *log);

// Opens the first project the backstage's project page lists (the demo project, for the demo
// user) with a double click on its row; false when its page does not show.
bool openListedProject(YDKMainWindow *window);

// Opens the table made from the template as a person does, with a double click on its tree
// item; the control of its tab, or null.
QAxWidget *openTable(YDKMainWindow *window, const QString &templateId);

// The first empty cell of the shown sheet a person may type into, as (column, row); (-1, -1)
// when there is none. Skips the cells before `after` (in rows, then columns).
QPoint emptyPlainCell(QAxWidget *control, QPoint after = QPoint(-1, 0));

// Clicks an empty cell a person may type into (after `after`, in rows then columns), types the
// text as an input method commits it and ends with Enter; the cell, or (-1, -1) when no cell took
// the text. A click that lands on another cell (one merged over it) moves on to the next.
QPoint typeIntoEmptyCell(QAxWidget *control, const QString &text, QPoint after = QPoint(-1, 0));

// Closes the current table with its tab's close button.
bool closeCurrentTab(YDKMainWindow *window);

// The texts of every sheet of the table's file, read as the program reads a closed table.
QStringList fileTexts(YDKProject *project, const QString &tableId);

QStringList pdfFiles(const QString &folder);
// Prints to the PDF folder by press (a person's click on a 打印), answering its "打印设置"
// window with 打印 (after `fill`, as a person sets it up) and the one box that names the
// folder: the files the print added, in name order; empty when a step failed or no file came.
QStringList printedPdfs(
    const QString &folder, const std::function<bool()> &press, const std::function<void(QWidget *)> &fill = nullptr);

// The text of a PDF in the order it was drawn (a cell's lines together), without white space:
// a cell's text wraps anywhere.
QString pdfText(const QString &path);
// The names of the fonts a PDF embeds (subset prefixes removed), sorted, each once.
QStringList pdfFonts(const QString &path);

} // namespace journey
