// Parser of the calendar's typed date entry: reads a date format into day, month and year
// sections and applies every typed key to the current date.
#pragma once

#include "RVNCalendarSectionValidators.h"

#include <QStringList>
#include <QVector>

class QKeyEvent;

class RVNCalendarDateValidator
{
public:
    RVNCalendarDateValidator();

    void handleKeyEvent(QKeyEvent *event);
    // The typed text as shown: separators and sections, the current one highlighted.
    QString currentText() const;
    QDate currentDate() const { return m_currentDate; }
    void setFormat(const QString &format);
    void setInitialDate(const QDate &date);
    void setLocale(const QLocale &locale);

private:
    struct Section
    {
        RVNCalendarDateSectionValidator *validator;
        int repeat;
    };
    void toNextSection();
    void toPreviousSection();
    void applyToDate();

    QStringList m_separators;
    QVector<Section> m_sections;
    RVNCalendarYearValidator m_yearValidator;
    RVNCalendarMonthValidator m_monthValidator;
    RVNCalendarDayValidator m_dayValidator;
    int m_current = -1;
    QDate m_initialDate;
    QDate m_currentDate;
    RVNCalendarDateSectionValidator::Section m_lastSectionMove = RVNCalendarDateSectionValidator::ThisSection;
};
