/*
 * Keeps one table's records in order and hands them out by index. A new record is made by
 * NewRecord, filled by the caller and then added by AppendRecord, while records from a file are
 * wrapped in the constructor. The records given out are the stored objects themselves, so a change
 * made through them shows up in the next data() snapshot, which is what the model saves.
 */
#include "EngineTable.h"

namespace dataengine {

EngineTable::EngineTable(const TableData &data)
    : m_database(data.database)
    , m_name(data.name)
{
    for (const RecordData &r : data.records) {
        auto record = ComPtr<EngineRecord>::attach(new EngineRecord(r));
        // Marked like the appended ones, or a loaded record could be appended a second time.
        record->setInTable();
        m_records.append(record);
    }
}

HRESULT EngineTable::QueryInterface(REFIID riid, void **object)
{
    if (!object)
        return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IVKPTable) {
        *object = static_cast<IVKPTable *>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG EngineTable::Release()
{
    const ULONG left = m_refs.release();
    if (left == 0)
        delete this;
    return left;
}

HRESULT EngineTable::NewRecord(IVKPRecord **record)
{
    if (!record)
        return E_POINTER;
    *record = new EngineRecord;
    return S_OK;
}

HRESULT EngineTable::AppendRecord(IVKPRecord *record)
{
    // A null record or another implementation of IVKPRecord gives null here; the table needs
    // EngineRecord for its data() and its mark.
    auto *own = dynamic_cast<EngineRecord *>(record);
    if (!own)
        return fail(E_INVALIDARG, QStringLiteral("The record was not made by this engine."));
    if (own->inTable())
        return fail(E_INVALIDARG, QStringLiteral("The record already belongs to a table."));
    own->setInTable();
    m_records.append(ComPtr<EngineRecord>(own));
    return S_OK;
}

HRESULT EngineTable::RecordCount(int *count)
{
    if (!count)
        return E_POINTER;
    *count = m_records.size();
    return S_OK;
}

HRESULT EngineTable::RecordAt(int index, IVKPRecord **record)
{
    if (!record)
        return E_POINTER;
    *record = nullptr;
    // With 3 records the indexes 0 to 2 are valid; an empty table refuses every index.
    if (index < 0 || index >= m_records.size()) {
        return fail(E_INVALIDARG,
            QStringLiteral("Record index %1 is out of range (the table %2 holds %3 records).")
                .arg(index)
                .arg(m_name)
                .arg(m_records.size()));
    }
    *record = m_records[index].get();
    (*record)->AddRef();
    return S_OK;
}

TableData EngineTable::data() const
{
    TableData result;
    result.database = m_database;
    result.name = m_name;
    for (const ComPtr<EngineRecord> &r : m_records)
        result.records.append(r->data());
    return result;
}

} // namespace dataengine
