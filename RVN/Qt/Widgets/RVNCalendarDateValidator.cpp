/*
 * Applies typed keys to a date, one field of the format at a time. setFormat cuts the format into
 * fields that point at the three section validators held here. handleKeyEvent gives a key to the
 * current field's section, rebuilds m_date through all three sections and then moves as the
 * section answered. Until a format with at least one field is set, keys have no effect.
 */
#include "RVNCalendarDateValidator.h"

#include <QKeyEvent>

RVNCalendarDateValidator::RVNCalendarDateValidator()
    : m_date(QDate::currentDate())
{
}

void RVNCalendarDateValidator::setLocale(const QLocale &locale)
{
    for (RVNCalendarDateSectionValidator *section :
        std::initializer_list<RVNCalendarDateSectionValidator *> {&m_year, &m_month, &m_day})
        section->locale = locale;
}

void RVNCalendarDateValidator::setInitialDate(const QDate &date)
{
    for (RVNCalendarDateSectionValidator *section :
        std::initializer_list<RVNCalendarDateSectionValidator *> {&m_year, &m_month, &m_day})
        section->startFrom(date);
    // m_current is left as it is; setFormat is what returns to the first field.
    m_date = date;
    m_lastMove = RVNCalendarDateSectionValidator::ThisSection;
}

RVNCalendarDateSectionValidator *RVNCalendarDateValidator::sectionFor(QChar letter)
{
    switch (letter.unicode()) {
    case 'd': return &m_day;
    case 'M': return &m_month;
    case 'y': return &m_year;
    default: return nullptr;
    }
}

void RVNCalendarDateValidator::setFormat(const QString &format)
{
    m_fields.clear();
    m_current = 0;
    QString literal;
    bool quoted = false;
    int i = 0;
    while (i < format.size()) {
        const QChar c = format.at(i);
        RVNCalendarDateSectionValidator *section = quoted ? nullptr : sectionFor(c);
        // The marks only switch the mode and are not copied, so two in a row add nothing.
        if (c == QLatin1Char('\'')) {
            quoted = !quoted;
            ++i;
        } else if (!section) {
            literal += c;
            ++i;
        } else {
            int run = 1;
            // A fifth equal letter starts a new field: "yyyyy" gives runs of 4 and 1. Both point
            // at the same section and so share its typed state.
            while (run < 4 && i + run < format.size() && format.at(i + run) == c)
                ++run;
            m_fields.append({literal, section, run});
            literal.clear();
            i += run;
        }
    }
    m_textAfter = literal;
}

QString RVNCalendarDateValidator::currentText() const
{
    QString text;
    for (int i = 0; i < m_fields.size(); ++i) {
        const Field &field = m_fields.at(i);
        text += field.textBefore;
        // Only the current field shows what is being typed; the others are rendered from m_date at
        // the width of their run.
        text += i == m_current ? field.section->editText() : field.section->displayText(m_date, field.repeat);
    }
    return text + m_textAfter;
}

void RVNCalendarDateValidator::moveBy(int step)
{
    const int count = m_fields.size();
    // Adding count keeps the sum from going negative: from field 0 of 3, a step of -1 gives (0 - 1
    // + 3) % 3 = 2. count must not be 0, which handleKeyEvent checks first.
    m_current = (m_current + step + count) % count;
}

void RVNCalendarDateValidator::handleKeyEvent(QKeyEvent *event)
{
    if (m_fields.isEmpty())
        return;
    const int key = event->key();
    const bool back = key == Qt::Key_Backspace || key == Qt::Key_Back;
    // A completed field has already handed over to the next one, so Backspace first steps back and
    // is then processed by the field it is meant to correct.
    if (back && m_lastMove == RVNCalendarDateSectionValidator::NextSection)
        moveBy(-1);
    else if (key == Qt::Key_Left)
        moveBy(-1);
    else if (key == Qt::Key_Right)
        moveBy(+1);

    // The key, arrows included, goes to the field reached by the move above.
    m_lastMove = m_fields.at(m_current).section->processKey(key);
    // Year first: the month and the day are then kept within that year and month.
    m_date = m_day.applyToDate(m_month.applyToDate(m_year.applyToDate(m_date)));
    if (m_lastMove == RVNCalendarDateSectionValidator::NextSection)
        moveBy(+1);
    else if (m_lastMove == RVNCalendarDateSectionValidator::PrevSection)
        moveBy(-1);
}
