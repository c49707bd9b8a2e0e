/*
 * Turns keystrokes into a day, month or year and fits the result into a date. startFrom loads the
 * field's number from a date, processKey edits that number digit by digit or in steps and answers
 * which field gets the next key, and applyToDate puts it into a date. The number in progress may
 * be out of range, such as a 0 typed first, so applyToDate clamps it. The starting number is kept
 * beside it, which lets Backspace undo the typing.
 */
#include "RVNCalendarSectionValidators.h"

namespace {

// Pads on the left, so 7 at width 2 gives 07; a number longer than width is not cut.
QString zeroPadded(int number, int width)
{
    return QStringLiteral("%1").arg(number, width, 10, QLatin1Char('0'));
}

// Relies on the codes from Qt::Key_0 to Qt::Key_9 being consecutive; -1 stands for a key that is
// no digit.
int digitOf(int key)
{
    return key >= Qt::Key_0 && key <= Qt::Key_9 ? key - Qt::Key_0 : -1;
}

// Ten to the power of digits: 1 for 0, 100 for 2. Division and remainder by it split a year into
// its typed places and those above.
int placeValue(int digits)
{
    int value = 1;
    while (digits-- > 0)
        value *= 10;
    return value;
}

} // namespace

RVNCalendarDateSectionValidator::~RVNCalendarDateSectionValidator() = default;

// The split counts from the right: value 5 at width 2 with one typed digit leaves the 0 plain and
// makes the 5 bold.
QString RVNCalendarDateSectionValidator::markTyped(int value, int width, int typed)
{
    const QString text = zeroPadded(value, width);
    const int plain = typed > 0 ? text.length() - typed : 0;
    return text.left(plain) + QLatin1String("<b>") + text.mid(plain) + QLatin1String("</b>");
}

// --- day and month ---------------------------------------------------------------------------

RVNCalendarNumberValidator::RVNCalendarNumberValidator(int maximum)
    : m_maximum(maximum)
{
}

// Both numbers are set together, because m_startValue is what Backspace returns to once the typed
// digits are gone.
void RVNCalendarNumberValidator::restart(int value)
{
    m_value = value;
    m_startValue = value;
    m_typed = 0;
}

// After each digit the number is cut to the maximum: for the month, 4 and then 5 make 45, which
// becomes 12. A typed 0 is let through, since it may begin 05; applyToDate raises a remaining 0 to
// 1.
RVNCalendarDateSectionValidator::Section RVNCalendarNumberValidator::processKey(int key)
{
    const int digit = digitOf(key);
    if (digit >= 0) {
        // A first digit starts the number, a second completes it and moves on.
        m_value = qMin(m_typed == 0 ? digit : m_value * 10 + digit, m_maximum);
        if (++m_typed < 2)
            return ThisSection;
        m_typed = 0;
        return NextSection;
    }
    switch (key) {
    case Qt::Key_Up:
        m_value = m_value < m_maximum ? m_value + 1 : 1;
        // With the count cleared, the next digit starts a new number instead of extending the
        // stepped one.
        m_typed = 0;
        return ThisSection;
    case Qt::Key_Down:
        m_value = m_value > 1 ? m_value - 1 : m_maximum;
        m_typed = 0;
        return ThisSection;
    case Qt::Key_Left:
    case Qt::Key_Right: m_typed = 0; return ThisSection;
    case Qt::Key_Back:
    case Qt::Key_Backspace:
        // With nothing typed the shown number counts as typed, so its last digit goes. Taking
        // back the only typed digit restores the number and returns to the field before.
        m_typed = (m_typed > 0 ? m_typed : 2) - 1;
        if (m_typed == 0) {
            m_value = m_startValue;
            return PrevSection;
        }
        // 25 with nothing typed becomes 2 with one digit typed, so a following 7 gives 27.
        m_value /= 10;
        return ThisSection;
    default: return ThisSection;
    }
}

QString RVNCalendarNumberValidator::editText() const
{
    return markTyped(m_value, 2, m_typed);
}

RVNCalendarDayValidator::RVNCalendarDayValidator()
    : RVNCalendarNumberValidator(31)
{
}

// The typed day can exceed the month's length: 31 applied to a date in April gives 30. The field
// itself keeps 31, so applied to a date in May it gives 31 again.
QDate RVNCalendarDayValidator::applyToDate(const QDate &date) const
{
    const int day = qBound(1, value(), 31);
    return QDate(date.year(), date.month(), qMin(day, date.daysInMonth()));
}

void RVNCalendarDayValidator::startFrom(const QDate &date)
{
    restart(date.day());
}

QString RVNCalendarDayValidator::displayText(const QDate &date, int repeat) const
{
    switch (repeat) {
    case 0:
    case 1: return QString::number(date.day());
    case 2: return zeroPadded(date.day(), 2);
    case 3: return locale.dayName(date.dayOfWeek(), QLocale::ShortFormat);
    default: return locale.dayName(date.dayOfWeek(), QLocale::LongFormat);
    }
}

RVNCalendarMonthValidator::RVNCalendarMonthValidator()
    : RVNCalendarNumberValidator(12)
{
}

QDate RVNCalendarMonthValidator::applyToDate(const QDate &date) const
{
    const int month = qBound(1, value(), 12);
    // The length is taken from the month's first day, because the date's own day may not exist
    // there and would make the QDate invalid. 31 January with month 2 becomes 28 or 29 February.
    const int length = QDate(date.year(), month, 1).daysInMonth();
    return QDate(date.year(), month, qMin(date.day(), length));
}

void RVNCalendarMonthValidator::startFrom(const QDate &date)
{
    restart(date.month());
}

QString RVNCalendarMonthValidator::displayText(const QDate &date, int repeat) const
{
    switch (repeat) {
    case 0:
    case 1: return QString::number(date.month());
    case 2: return zeroPadded(date.month(), 2);
    case 3: return locale.monthName(date.month(), QLocale::ShortFormat);
    default: return locale.monthName(date.month(), QLocale::LongFormat);
    }
}

// --- year ------------------------------------------------------------------------------------

RVNCalendarDateSectionValidator::Section RVNCalendarYearValidator::processKey(int key)
{
    const int digit = digitOf(key);
    if (digit >= 0) {
        // The digits typed so far move one place left and the new one comes in at the right;
        // the places above them keep the year's own digits.
        const int typedPart = placeValue(m_typed);
        const int keptPart = placeValue(m_typed + 1);
        // Typing 1995 over 2024 passes through 2021, 2019 and 2199 before it reaches 1995.
        m_year = m_year / keptPart * keptPart + m_year % typedPart * 10 + digit;
        if (++m_typed < 4)
            return ThisSection;
        m_typed = 0;
        return NextSection;
    }
    switch (key) {
    case Qt::Key_Up:
        ++m_year;
        m_typed = 0;
        return ThisSection;
    case Qt::Key_Down:
        // The year can drop below 1 here; applyToDate raises it to 1 for the date.
        --m_year;
        m_typed = 0;
        return ThisSection;
    case Qt::Key_Left:
    case Qt::Key_Right: m_typed = 0; return ThisSection;
    case Qt::Key_Back:
    case Qt::Key_Backspace: {
        // With nothing typed all four digits count as typed. The last typed digit goes, the
        // others move back right, and the place they free takes the starting year's digit.
        m_typed = (m_typed > 0 ? m_typed : 4) - 1;
        const int typedPart = placeValue(m_typed);
        // With 1 and 9 typed over 2024 the year is 2019; Backspace makes typedPart 10 and gives
        // 2020 + 1 = 2021. When the only typed digit goes, typedPart is 1 and the whole starting
        // year is back.
        m_year = m_startYear / typedPart * typedPart + m_year % (typedPart * 10) / 10;
        return m_typed == 0 ? PrevSection : ThisSection;
    }
    default: return ThisSection;
    }
}

// QDate has no year 0, hence the lower bound. 29 February becomes 28 February in a year that is
// not a leap year.
QDate RVNCalendarYearValidator::applyToDate(const QDate &date) const
{
    const int year = qMax(1, m_year);
    const int length = QDate(year, date.month(), 1).daysInMonth();
    return QDate(year, date.month(), qMin(date.day(), length));
}

void RVNCalendarYearValidator::startFrom(const QDate &date)
{
    m_year = date.year();
    m_startYear = m_year;
    m_typed = 0;
}

// Fewer than four letters show the last two digits, so 2005 gives 05.
QString RVNCalendarYearValidator::displayText(const QDate &date, int repeat) const
{
    return repeat >= 4 ? QString::number(date.year()) : zeroPadded(date.year() % 100, 2);
}

QString RVNCalendarYearValidator::editText() const
{
    return markTyped(m_year, 4, m_typed);
}
