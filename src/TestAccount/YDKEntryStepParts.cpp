/*
 * Builds small widgets in one common look and moves values between them and a model's cells. The
 * widgets belong to the parent passed in. Dates travel as "yyyy-MM-dd" text, the same format
 * dateField() displays, so what a page writes from a date field loadDate() can read back.
 */
#include "YDKEntryStepParts.h"

#include "RVNDateTimeEditEx.h"

#include <QAbstractItemModel>
#include <QComboBox>
#include <QDate>
#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace YDKEntryStep {

QLabel *label(const QString &text, QWidget *parent)
{
    auto *result = new QLabel(text, parent);
    QFont font(QStringLiteral("宋体"));
    font.setPointSize(10);
    font.setWeight(QFont::Normal);
    result->setFont(font);
    result->setStyleSheet(QStringLiteral("QLabel{color: #585858}"));
    return result;
}

RVNDateTimeEditEx *dateField(QWidget *parent)
{
    auto *field = new RVNDateTimeEditEx(QDateTime::currentDateTime(), parent);
    field->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    field->setHasPopup(true);
    // Dates are picked from the calendar, never typed.
    if (auto *text = field->findChild<QLineEdit *>())
        text->setReadOnly(true);
    return field;
}

QPushButton *stepButton(const QString &text, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setFixedSize(150, 33);
    // The checked look appears only if the caller makes the button checkable, which a QPushButton
    // is not by default.
    button->setStyleSheet(QStringLiteral(
        "QPushButton{color: rgb(58, 58, 58); border: 1px solid rgb(204, 204, 204); background: white;}"
        "QPushButton:hover{border: 1px solid rgb(119, 187, 225);}"
        "QPushButton:checked{border: 1px solid rgb(114, 163, 212); background: rgb(114, 163, 212); color: white;}"));
    return button;
}

QVariant cell(const QAbstractItemModel *model, int row, int column, int role)
{
    return model->data(model->index(row, column), role);
}

void setCell(QAbstractItemModel *model, int row, int column, const QVariant &value)
{
    // The role is named because setData() would otherwise use Qt::EditRole.
    model->setData(model->index(row, column), value, Qt::DisplayRole);
}

void loadDate(RVNDateTimeEditEx *field, const QString &text)
{
    // The whole text must match, so one with a time after the date is refused like an empty one.
    const QDate day = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
    if (day.isValid())
        field->setDate(day);
}

void loadChoice(QComboBox *box, const QString &text)
{
    // findText() looks for the exact text, so "c30" does not find "C30" and goes to the edit line
    // instead.
    const int at = box->findText(text);
    if (at >= 0)
        box->setCurrentIndex(at);
    else
        box->setEditText(text);
}

} // namespace YDKEntryStep
