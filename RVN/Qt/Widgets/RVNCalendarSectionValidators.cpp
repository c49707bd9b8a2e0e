#include "RVNCalendarSectionValidators.h"

namespace {

QString padded(int number, int width)
{
    return QStringLiteral("%1").arg(number, width, 10, QLatin1Char('0'));
}

int powerOfTen(int n)
{
    int p = 1;
    for (int i = 0; i < n; ++i)
        p *= 10;
    return p;
}

// Keys shared by day and month: move, step with wrap, backspace; digits are the caller's.
bool commonKey(
    int key, int &pos, int &value, int oldValue, int maximum, RVNCalendarDateSectionValidator::Section &answer)
{
    answer = RVNCalendarDateSectionValidator::ThisSection;
    switch (key) {
    case Qt::Key_Right:
    case Qt::Key_Left: pos = 0; return true;
    case Qt::Key_Up:
        pos = 0;
        value = value >= maximum ? 1 : value + 1;
        return true;
    case Qt::Key_Down:
        pos = 0;
        value = value <= 1 ? maximum : value - 1;
        return true;
    case Qt::Key_Back:
    case Qt::Key_Backspace:
        --pos;
        if (pos < 0)
            pos = 1;
        value = pos == 0 ? oldValue : value / 10;
        if (pos == 0)
            answer = RVNCalendarDateSectionValidator::PrevSection;
        return true;
    default: return false;
    }
}

RVNCalendarDateSectionValidator::Section twoDigits(int key, int &pos, int &value, int maximum)
{
    if (key < Qt::Key_0 || key > Qt::Key_9)
        return RVNCalendarDateSectionValidator::ThisSection;
    const int digit = key - Qt::Key_0;
    value = pos == 0 ? digit : value % 10 * 10 + digit;
    if (value > maximum)
        value = maximum;
    if (++pos > 1) {
        pos = 0;
        return RVNCalendarDateSectionValidator::NextSection;
    }
    return RVNCalendarDateSectionValidator::ThisSection;
}

} // namespace

RVNCalendarDateSectionValidator::~RVNCalendarDateSectionValidator() = default;

QString RVNCalendarDateSectionValidator::highlight(const QString &text, int typed)
{
    if (typed == 0)
        return QLatin1String("<b>") + text + QLatin1String("</b>");
    const int start = text.length() - typed;
    return text.left(start) + QLatin1String("<b>") + text.mid(start, typed) + QLatin1String("</b>");
}

RVNCalendarDateSectionValidator::Section RVNCalendarDayValidator::processKey(int key)
{
    Section answer;
    if (commonKey(key, m_pos, m_day, m_oldDay, 31, answer))
        return answer;
    return twoDigits(key, m_pos, m_day, 31);
}

QDate RVNCalendarDayValidator::applyToDate(const QDate &date) const
{
    const int day = qMin(qBound(1, m_day, 31), date.daysInMonth());
    return QDate(date.year(), date.month(), day);
}

void RVNCalendarDayValidator::startFrom(const QDate &date)
{
    m_day = m_oldDay = date.day();
    m_pos = 0;
}

QString RVNCalendarDayValidator::displayText(const QDate &date, int repeat) const
{
    if (repeat <= 1)
        return QString::number(date.day());
    if (repeat == 2)
        return padded(date.day(), 2);
    return locale.dayName(date.dayOfWeek(), repeat == 3 ? QLocale::ShortFormat : QLocale::LongFormat);
}

QString RVNCalendarDayValidator::editText() const
{
    return highlight(padded(m_day, 2), m_pos);
}

RVNCalendarDateSectionValidator::Section RVNCalendarMonthValidator::processKey(int key)
{
    Section answer;
    if (commonKey(key, m_pos, m_month, m_oldMonth, 12, answer))
        return answer;
    return twoDigits(key, m_pos, m_month, 12);
}

QDate RVNCalendarMonthValidator::applyToDate(const QDate &date) const
{
    const int month = qBound(1, m_month, 12);
    const int day = qMin(date.day(), QDate(date.year(), month, 1).daysInMonth());
    return QDate(date.year(), month, day);
}

void RVNCalendarMonthValidator::startFrom(const QDate &date)
{
    m_month = m_oldMonth = date.month();
    m_pos = 0;
}

QString RVNCalendarMonthValidator::displayText(const QDate &date, int repeat) const
{
    if (repeat <= 1)
        return QString::number(date.month());
    if (repeat == 2)
        return padded(date.month(), 2);
    return locale.monthName(date.month(), repeat == 3 ? QLocale::ShortFormat : QLocale::LongFormat);
}

QString RVNCalendarMonthValidator::editText() const
{
    return highlight(padded(m_month, 2), m_pos);
}

RVNCalendarDateSectionValidator::Section RVNCalendarYearValidator::processKey(int key)
{
    switch (key) {
    case Qt::Key_Right:
    case Qt::Key_Left: m_pos = 0; return ThisSection;
    case Qt::Key_Up:
        m_pos = 0;
        ++m_year;
        return ThisSection;
    case Qt::Key_Down:
        m_pos = 0;
        --m_year;
        return ThisSection;
    case Qt::Key_Back:
    case Qt::Key_Backspace: {
        --m_pos;
        if (m_pos < 0)
            m_pos = 3;
        const int p = powerOfTen(m_pos);
        m_year = m_oldYear / p * p + m_year % (p * 10) / 10;
        return m_pos == 0 ? PrevSection : ThisSection;
    }
    default: break;
    }
    if (key < Qt::Key_0 || key > Qt::Key_9)
        return ThisSection;
    const int p = powerOfTen(m_pos);
    m_year = m_year / (p * 10) * (p * 10) + m_year % p * 10 + (key - Qt::Key_0);
    if (++m_pos > 3) {
        m_pos = 0;
        return NextSection;
    }
    return ThisSection;
}

QDate RVNCalendarYearValidator::applyToDate(const QDate &date) const
{
    const int year = qMax(1, m_year);
    const int day = qMin(date.day(), QDate(year, date.month(), 1).daysInMonth());
    return QDate(year, date.month(), day);
}

void RVNCalendarYearValidator::startFrom(const QDate &date)
{
    m_year = m_oldYear = date.year();
    m_pos = 0;
}

QString RVNCalendarYearValidator::displayText(const QDate &date, int repeat) const
{
    if (repeat < 4)
        return padded(date.year() % 100, 2);
    return QString::number(date.year());
}

QString RVNCalendarYearValidator::editText() const
{
    return highlight(padded(m_year, 4), m_pos);
}
