#include "RVNCalendarDateValidator.h"

#include <QKeyEvent>

RVNCalendarDateValidator::RVNCalendarDateValidator()
    : m_initialDate(QDate::currentDate())
    , m_currentDate(m_initialDate)
{
}

void RVNCalendarDateValidator::setLocale(const QLocale &locale)
{
    m_yearValidator.locale = locale;
    m_monthValidator.locale = locale;
    m_dayValidator.locale = locale;
}

void RVNCalendarDateValidator::setInitialDate(const QDate &date)
{
    m_yearValidator.startFrom(date);
    m_monthValidator.startFrom(date);
    m_dayValidator.startFrom(date);
    m_initialDate = date;
    m_currentDate = date;
    m_lastSectionMove = RVNCalendarDateSectionValidator::ThisSection;
}

QString RVNCalendarDateValidator::currentText() const
{
    QString text;
    for (int i = 0; i < m_separators.size(); ++i) {
        text += m_separators.at(i);
        if (i < m_sections.size()) {
            const Section &s = m_sections.at(i);
            text += i == m_current ? s.validator->editText() : s.validator->displayText(m_currentDate, s.repeat);
        }
    }
    return text;
}

void RVNCalendarDateValidator::setFormat(const QString &format)
{
    m_sections.clear();
    m_separators.clear();
    m_current = -1;

    QString separator;
    bool quoting = false;
    int pos = 0;
    while (pos < format.size()) {
        const QChar c = format.at(pos);
        int length = 1;
        if (c == QLatin1Char('\'')) {
            quoting = !quoting;
        } else if (quoting) {
            separator += c;
        } else {
            RVNCalendarDateSectionValidator *validator = nullptr;
            if (c == QLatin1Char('d'))
                validator = &m_dayValidator;
            else if (c == QLatin1Char('M'))
                validator = &m_monthValidator;
            else if (c == QLatin1Char('y'))
                validator = &m_yearValidator;
            if (validator) {
                while (pos + length < format.size() && format.at(pos + length) == c)
                    ++length;
                length = qMin(length, 4);
                m_sections.append({validator, length});
                m_separators.append(separator);
                separator.clear();
                if (m_current < 0)
                    m_current = 0;
            } else {
                separator += c;
            }
        }
        pos += length;
    }
    m_separators.append(separator);
}

void RVNCalendarDateValidator::applyToDate()
{
    m_currentDate = m_yearValidator.applyToDate(m_currentDate);
    m_currentDate = m_monthValidator.applyToDate(m_currentDate);
    m_currentDate = m_dayValidator.applyToDate(m_currentDate);
}

void RVNCalendarDateValidator::toNextSection()
{
    if (m_current >= 0)
        m_current = (m_current + 1) % m_sections.size();
}

void RVNCalendarDateValidator::toPreviousSection()
{
    if (m_current >= 0)
        m_current = (m_current + m_sections.size() - 1) % m_sections.size();
}

void RVNCalendarDateValidator::handleKeyEvent(QKeyEvent *event)
{
    if (m_current < 0)
        return;
    const int key = event->key();
    // Backspace right after a section was completed goes back into it.
    if (m_lastSectionMove == RVNCalendarDateSectionValidator::NextSection
        && (key == Qt::Key_Back || key == Qt::Key_Backspace))
        toPreviousSection();
    if (key == Qt::Key_Right)
        toNextSection();
    else if (key == Qt::Key_Left)
        toPreviousSection();

    m_lastSectionMove = m_sections.at(m_current).validator->processKey(key);
    applyToDate();
    if (m_lastSectionMove == RVNCalendarDateSectionValidator::NextSection)
        toNextSection();
    else if (m_lastSectionMove == RVNCalendarDateSectionValidator::PrevSection)
        toPreviousSection();
}
