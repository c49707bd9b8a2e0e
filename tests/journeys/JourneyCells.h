// What a person does in one cell of a table beyond typing: pick a date from a date cell's
// calendar, pick an item from a cell's drop list, choose an entry of a ribbon button's menu; and
// the cells of a table file or of a whole sheet, to compare what came back with what was left.
#pragma once

#include <QDate>
#include <QMap>
#include <QPoint>
#include <QString>

class QAxWidget;
class QPushButton;
class RVNDateTimeEditEx;
class YDKProject;

namespace journey {

// Cell texts by place: "sheet/column/row" (numbers zero-padded, so the keys sort by place).
using CellTexts = QMap<QString, QString>;

// Every non-empty cell of one sheet of the control.
CellTexts sheetCells(QAxWidget *control, int sheet);

// Every non-empty cell of the control's current sheet.
CellTexts shownCells(QAxWidget *control);

// Every non-empty cell of every sheet of the table file at path, read as the program reads a
// closed table; empty when the program cannot read the file.
CellTexts fileCells(YDKProject *project, const QString &path);

// The places where two readings differ, with both texts, for a failure message.
QString differences(const CellTexts &got, const CellTexts &expected);

// Brings the cell into view and clicks it; true when it became the current cell.
bool clickCell(QAxWidget *control, QPoint cell);
// Clicks `from` and drags the mouse to `to`; true when the cells between are selected.
bool dragOverCells(QAxWidget *control, QPoint from, QPoint to);

// Clicks the cell, types the text as an input method commits it and ends with Enter; true when
// the cell then holds the text.
bool typeIntoCell(QAxWidget *control, QPoint cell, const QString &text);
// The same, typed key by key as a keyboard delivers the characters; the cell's text afterwards.
QString typeKeysIntoCell(QAxWidget *control, QPoint cell, const QString &text);

// Double-clicks the date cell and clicks the date in the calendar that opens; true once the
// calendar closed by itself.
bool pickDate(QAxWidget *control, QPoint cell, const QDate &date);

// Clicks the date field's calendar button and the date in the calendar that opens; true once
// the calendar closed by itself and the field shows the date.
bool pickFieldDate(RVNDateTimeEditEx *field, const QDate &date);

// The items of the cell's drop list (empty when it has none).
QStringList dropItems(QAxWidget *control, QPoint cell);

// Clicks the cell, then its drop button, then the item at index in the list that opens; true
// when the list opened and closed again.
bool pickDropItem(QAxWidget *control, QPoint cell, int index);

// Clicks the button and, in the menu it opens, the entry with that text; false when no menu
// opened or it had no such entry.
bool chooseFromMenu(QPushButton *button, const QString &entry);

} // namespace journey
