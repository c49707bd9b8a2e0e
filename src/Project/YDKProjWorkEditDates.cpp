// The editor's two date fields as the user left them, and whether the edited work differs from
// the stored one beside its tables and position: what decides that a save sends the work.
#include "YDKProjWorkEdit.h"

#include "RVNDateTimeEditEx.h"
#include "YDKMessageBox.h"
#include "YDKUtils.h"

namespace {

// The date-time a date field shows: its text as Return would read it, the value's time of day
// kept; invalid when the text names no date ("2025-13-45"). Typed text that is not yet in the
// field's exact format ("2025-7-15") has not become the value, so the value alone would be
// the date the field showed before.
QDateTime shownDateTime(const RVNDateTimeEditEx *edit)
{
    const QString text = edit->normalizeTypedText(edit->text());
    if (text == edit->locale().toString(edit->dateTime(), edit->displayFormat()))
        return edit->dateTime();
    const QDate date = QDate::fromString(text, edit->displayFormat());
    return date.isValid() ? QDateTime(date, edit->dateTime().time()) : QDateTime();
}

} // namespace

bool YDKProjWorkEdit::readDates(QDateTime &start, QDateTime &end)
{
    const std::pair<RVNDateTimeEditEx *, QString> fields[]
        = {{m_startDateEdit, QStringLiteral("开始时间")}, {m_endDateEdit, QStringLiteral("结束时间")}};
    for (const auto &field : fields) {
        if (shownDateTime(field.first).isValid())
            continue;
        // Saved, the work would keep the date the field showed before, which it no longer shows.
        YDKMessageBox::showInfo(
            QStringLiteral("%1“%2”不是有效的日期，请重新输入").arg(field.second, field.first->text().trimmed()), this);
        field.first->setFocus();
        return false;
    }
    start = shownDateTime(m_startDateEdit);
    end = shownDateTime(m_endDateEdit);
    if (end.date() < start.date()) {
        YDKMessageBox::showInfo(QStringLiteral("结束时间应比开始时间晚"), this);
        m_endDateEdit->setFocus();
        return false;
    }
    return true;
}

bool YDKProjWorkEdit::differsFromSource() const
{
    // The service keeps no division as "null", which the save writes as 自定义.
    const auto division = [](const QString &text) {
        return text.isEmpty() || text.compare(QLatin1String("null"), Qt::CaseInsensitive) == 0 ? kTextCustom : text;
    };
    // The fields show dates only: the time of day is no change of the user's.
    return division(m_work.Division) != division(m_sourceWork.Division)
        || m_work.SubDivision != m_sourceWork.SubDivision || m_work.BreakDown != m_sourceWork.BreakDown
        || m_work.create_date.date() != m_sourceWork.create_date.date()
        || m_work.end_date.date() != m_sourceWork.end_date.date();
}
