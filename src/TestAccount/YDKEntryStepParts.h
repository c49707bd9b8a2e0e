// Pieces the four pages of the ledger entry editor share: their labels, date fields and step
// buttons, and reading and writing a row's cells with the display role.
#pragma once

#include <QString>
#include <QVariant>

class QAbstractItemModel;
class QComboBox;
class QLabel;
class QPushButton;
class QWidget;
class RVNDateTimeEditEx;

namespace YDKEntryStep {

QLabel *label(const QString &text, QWidget *parent);
// Today, shown "yyyy-MM-dd", with the calendar pop-up and a text that cannot be typed into.
RVNDateTimeEditEx *dateField(QWidget *parent);
QPushButton *stepButton(const QString &text, QWidget *parent);

QVariant cell(const QAbstractItemModel *model, int row, int column, int role = Qt::DisplayRole);
void setCell(QAbstractItemModel *model, int row, int column, const QVariant &value);
// A text that does not read as a date leaves the field as it is.
void loadDate(RVNDateTimeEditEx *field, const QString &text);
// Shows a text in an editable box, listed or not.
void loadChoice(QComboBox *box, const QString &text);

} // namespace YDKEntryStep
