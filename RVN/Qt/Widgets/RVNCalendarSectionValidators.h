// The day, month and year sections of the calendar's typed date entry. Each takes the keys
// typed while it is current and answers which section comes next.
#pragma once

#include <QDate>
#include <QLocale>
#include <QString>

class RVNCalendarDateSectionValidator
{
public:
    enum Section { NextSection = 0, ThisSection = 1, PrevSection = 2 };

    virtual ~RVNCalendarDateSectionValidator();
    virtual Section processKey(int key) = 0;
    virtual QDate applyToDate(const QDate &date) const = 0;
    // Starts typing from date's value.
    virtual void startFrom(const QDate &date) = 0;
    // The section as it shows in a date that is not being typed.
    virtual QString displayText(const QDate &date, int repeat) const = 0;
    // The section being typed, with the typed digits in bold (all bold before the first).
    virtual QString editText() const = 0;

    QLocale locale;

protected:
    static QString highlight(const QString &text, int typed);
};

// Up to two digits, capped at 31; Up and Down wrap between 31 and 1.
class RVNCalendarDayValidator : public RVNCalendarDateSectionValidator
{
public:
    Section processKey(int key) override;
    QDate applyToDate(const QDate &date) const override;
    void startFrom(const QDate &date) override;
    QString displayText(const QDate &date, int repeat) const override;
    QString editText() const override;

private:
    int m_pos = 0;
    int m_day = 1;
    int m_oldDay = 1;
};

// Up to two digits, capped at 12; Up and Down wrap between 12 and 1.
class RVNCalendarMonthValidator : public RVNCalendarDateSectionValidator
{
public:
    Section processKey(int key) override;
    QDate applyToDate(const QDate &date) const override;
    void startFrom(const QDate &date) override;
    QString displayText(const QDate &date, int repeat) const override;
    QString editText() const override;

private:
    int m_pos = 0;
    int m_month = 1;
    int m_oldMonth = 1;
};

// Four digits replaced one by one; Up and Down step by one year.
class RVNCalendarYearValidator : public RVNCalendarDateSectionValidator
{
public:
    Section processKey(int key) override;
    QDate applyToDate(const QDate &date) const override;
    void startFrom(const QDate &date) override;
    QString displayText(const QDate &date, int repeat) const override;
    QString editText() const override;

private:
    int m_pos = 0;
    int m_year = 2000;
    int m_oldYear = 2000;
};
