/*
 * Hands editing records, with the current user's name, to a callback held in one program-wide
 * slot.
 */
#include "YDKEditRecords.h"

#include "YDKUserSession.h"

namespace {
// Built on first use, so a writer can be registered at any point of start-up.
YDKEditRecords::Writer &writerSlot()
{
    static YDKEditRecords::Writer writer;
    return writer;
}
} // namespace

void YDKEditRecords::setWriter(const Writer &writer)
{
    writerSlot() = writer;
}

void YDKEditRecords::write(const QString &subAction)
{
    if (writerSlot())
        writerSlot()(YDKUserSession::current()->getUserName(), QStringLiteral("编辑表格"), subAction);
}

void YDKEditRecords::writeFunction(const QString &function)
{
    if (writerSlot())
        writerSlot()(YDKUserSession::current()->getUserName(), function, QString());
}
