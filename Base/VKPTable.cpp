/*
 * Forwards table calls to the engine interface and wraps the records it returns.
 */
#include "VKPTable.h"

#include "VKPEngineUtils.h"

IVKPTable *VKPTable::checked() const
{
    // E_POINTER makes checkEngineResult() throw, so callers can dereference the result directly.
    if (!m_table)
        checkEngineResult(E_POINTER);
    return m_table.get();
}

int VKPTable::recordCount() const
{
    int count = 0;
    checkEngineResult(checked()->RecordCount(&count));
    return count;
}

VKPRecord VKPTable::record(int index) const
{
    ComPtr<IVKPRecord> record;
    checkEngineResult(checked()->RecordAt(index, record.put()));
    return VKPRecord(record);
}

VKPRecord VKPTable::newRecord() const
{
    ComPtr<IVKPRecord> record;
    checkEngineResult(checked()->NewRecord(record.put()));
    return VKPRecord(record);
}

void VKPTable::append(const VKPRecord &record)
{
    // The same engine record is handed over, not a copy of its fields.
    checkEngineResult(checked()->AppendRecord(record.get()));
}
