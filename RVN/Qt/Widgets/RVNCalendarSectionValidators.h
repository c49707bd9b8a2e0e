// The day, month and year fields of the calendar's typed date entry. Each takes the keys typed
// while it is the current field, keeps the value they give, and answers where typing goes next.
#pragma once

#include <QDate>
#include <QLocale>
#include <QString>

class RVNCalendarDateSectionValidator
{
public:
    enum Section { NextSection = 0, ThisSection = 1, PrevSection = 2 };

    virtual ~RVNCalendarDateSectionValidator();
    // Handles one key; the answer says whether typing stays in this field or moves on.
    virtual Section processKey(int key) = 0;
    // date with this field's value put in, the day kept within its month.
    virtual QDate applyToDate(const QDate &date) const = 0;
    // Starts typing over date's value: nothing typed yet.
    virtual void startFrom(const QDate &date) = 0;
    // The field as it shows in a date that is not being typed, for a format letter repeated
    // repeat times.
    virtual QString displayText(const QDate &date, int repeat) const = 0;
    // The field being typed, rich text: all bold before the first digit, then the typed digits.
    virtual QString editText() const = 0;

    QLocale locale;

protected:
    // value zero-padded to width, with its last typed digits (all when none) in bold.
    static QString markTyped(int value, int width, int typed);
};

// A field of one or two digits from 1 to maximum, shared by the day and the month.
class RVNCalendarNumberValidator : public RVNCalendarDateSectionValidator
{
public:
    Section processKey(int key) override;
    QString editText() const override;

protected:
    explicit RVNCalendarNumberValidator(int maximum);
    int value() const { return m_value; }
    void restart(int value);

private:
    const int m_maximum;
    int m_typed = 0; // digits typed since the field was entered
    int m_value = 1;
    int m_startValue = 1;
};

// Up to two digits, at most 31; Up and Down wrap between 31 and 1.
class RVNCalendarDayValidator : public RVNCalendarNumberValidator
{
public:
    RVNCalendarDayValidator();
    QDate applyToDate(const QDate &date) const override;
    void startFrom(const QDate &date) override;
    QString displayText(const QDate &date, int repeat) const override;
};

// Up to two digits, at most 12; Up and Down wrap between 12 and 1.
class RVNCalendarMonthValidator : public RVNCalendarNumberValidator
{
public:
    RVNCalendarMonthValidator();
    QDate applyToDate(const QDate &date) const override;
    void startFrom(const QDate &date) override;
    QString displayText(const QDate &date, int repeat) const override;
};

// Four digits, typed in from the right over the year's own; Up and Down step by one year.
class RVNCalendarYearValidator : public RVNCalendarDateSectionValidator
{
public:
    Section processKey(int key) override;
    QDate applyToDate(const QDate &date) const override;
    void startFrom(const QDate &date) override;
    QString displayText(const QDate &date, int repeat) const override;
    QString editText() const override;

private:
    int m_typed = 0; // digits typed since the field was entered
    int m_year = 2000;
    int m_startYear = 2000;
};
