// Parser of the calendar's typed date entry: splits a date format into day, month and year
// fields with the literal text between them, and applies every typed key to the date.
#pragma once

#include "RVNCalendarSectionValidators.h"

#include <QVector>

class QKeyEvent;

class RVNCalendarDateValidator
{
public:
    RVNCalendarDateValidator();

    // Hands the key to the current field; the date follows at once.
    void handleKeyEvent(QKeyEvent *event);
    // The date as typed so far, rich text: the literal text and every field, the current one
    // marked (see RVNCalendarDateSectionValidator::editText).
    QString currentText() const;
    QDate currentDate() const { return m_date; }
    // "d", "M" and "y" runs (at most four letters each) become fields; text in single quotes
    // and every other character is literal.
    void setFormat(const QString &format);
    // Starts typing over date.
    void setInitialDate(const QDate &date);
    // Gives the day and month names.
    void setLocale(const QLocale &locale);

private:
    struct Field
    {
        QString textBefore; // literal text between the previous field and this one
        RVNCalendarDateSectionValidator *section;
        int repeat;
    };
    RVNCalendarDateSectionValidator *sectionFor(QChar letter);
    void moveBy(int step);

    QVector<Field> m_fields;
    QString m_textAfter; // literal text after the last field
    RVNCalendarYearValidator m_year;
    RVNCalendarMonthValidator m_month;
    RVNCalendarDayValidator m_day;
    int m_current = 0;
    QDate m_date;
    // How the last key left its field: Backspace right after a completed field returns to it.
    RVNCalendarDateSectionValidator::Section m_lastMove = RVNCalendarDateSectionValidator::ThisSection;
};
